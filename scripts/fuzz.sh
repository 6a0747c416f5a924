#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# the "fuzz" preset) and runs each one from its seed corpus in tests/fuzz/corpus for SECONDS
# (default 60), one after another. Reports per target the executions, the executions per second,
# libFuzzer's coverage figures (cov: code edges reached, ft: features) and any finding.
#
# A run's corpus grows in build/fuzz/runs/TARGET/corpus and is taken up again by the next run; a
# finding's input is kept in build/fuzz/runs/TARGET/ (replay it with build/fuzz/fuzzers/fuzz_TARGET
# FILE). A finding that tests/fuzz/known_findings.txt names is reported as known; any other makes
# the script exit with 1.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#        scripts/fuzz.sh --smoke    the test command's short run: every target's seeds, then a few
#                                   seconds of fuzzing from the seeds alone, with a fixed random
#                                   seed; its findings go to build/fuzz/smoke/TARGET/
set -euo pipefail
cd "$(dirname "$0")/.."

targets_all=(settings report_dispatch cal_record calibration_run startup pen_script sim_firmware
             ctl cal_window)
smoke=0
seconds=60
if [ "${1:-}" = "--smoke" ]; then
    smoke=1
    seconds=3
    shift
elif [ $# -gt 0 ]; then
    seconds=$1
    shift
fi
case "$seconds" in
    ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
targets=("${@:-${targets_all[@]}}")

scripts/install-deps.sh build test
echo "=== fuzz: configure and build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

known=tests/fuzz/known_findings.txt
fuzzers=build/fuzz/fuzzers

# The line of a run's log that says what was found: the target's own check, else the
# sanitizer's summary, else libFuzzer's own (a time-out, a leak, running out of memory).
finding_line() {
    grep -m1 -E '^padlink fuzz finding:' "$1" ||
        grep -m1 -E '^SUMMARY: ' "$1" ||
        grep -m1 -E '^==[0-9]+== ERROR: libFuzzer:' "$1" ||
        echo "the fuzzer failed (see $1)"
}

# Whether the known findings name this finding of this target.
is_known() {
    local target=$1 line=$2 name pattern
    [ -f "$known" ] || return 1
    while read -r name pattern; do
        case "$name" in ''|'#'*) continue ;; esac
        [ "$name" = "$target" ] && grep -qE -- "$pattern" <<<"$line" && return 0
    done <"$known"
    return 1
}

# A figure from the log: the final statistics, or the last coverage line.
stat() { grep -m1 "^stat::$2:" "$1" | awk '{print $2}'; }
coverage() { grep -oE "$2: [0-9]+" "$1" | tail -1 | awk '{print $2}'; }

failed=0
report=()
for target in "${targets[@]}"; do
    fuzzer=$fuzzers/fuzz_$target
    if [ ! -x "$fuzzer" ]; then
        echo "fuzz.sh: no fuzz target '$target' (${targets_all[*]})" >&2
        exit 2
    fi
    seeds=tests/fuzz/corpus/$target
    options=(-max_total_time="$seconds" -timeout=60 -print_final_stats=1)
    if [ $smoke -eq 1 ]; then
        out=build/fuzz/smoke/$target
        rm -rf "$out"
        mkdir -p "$out/corpus"
        options+=(-seed=1)
    else
        out=build/fuzz/runs/$target
        mkdir -p "$out/corpus"
    fi
    log=$out/log
    echo "=== fuzz: $target for $seconds s"
    status=0
    "$fuzzer" "${options[@]}" -artifact_prefix="$out/" "$out/corpus" "$seeds" >"$log" 2>&1 ||
        status=$?
    [ $smoke -eq 1 ] && rm -rf "$out/corpus"

    execs=$(stat "$log" number_of_executed_units)
    rate=$(stat "$log" average_exec_per_sec)
    result=clean
    artifact=$(ls -t "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* 2>/dev/null |
               head -1 || true)
    if [ $status -ne 0 ] || [ -n "$artifact" ]; then
        line=$(finding_line "$log")
        if is_known "$target" "$line"; then
            result="known finding: $line (input ${artifact:-none}, log $log)"
        else
            result="FINDING: $line (input ${artifact:-none}, log $log)"
            failed=1
        fi
    fi
    report+=("$(printf '%-16s %10s %8s %6s %7s  %s' "$target" "${execs:-?}" "${rate:-?}" \
                "$(coverage "$log" cov)" "$(coverage "$log" ft)" "$result")")
done

echo "=== fuzz: results"
printf '%-16s %10s %8s %6s %7s  %s\n' target executions exec/s cov ft result
printf '%s\n' "${report[@]}"
exit $failed
