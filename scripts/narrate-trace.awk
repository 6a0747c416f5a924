# Tells what a padlink trace (--trace) shows, one short line per step that a person cares about:
# the start-up state by state, a calibration target by target, pointer events in screen pixels,
# the end. Reads the trace as it is written; every other line of the trace is passed over.
# Usage: padlink --simulate --trace /dev/fd/3 3>&1 >log 2>&1 | awk -f narrate-trace.awk

BEGIN {
    scrX = 0; scrY = 0          # screen size, from the reference grid's debug line
    partial = 0                 # a target line waits for its "captured"
    inCal = 0; calPending = 0   # a calibration run is in progress / was just requested
    targets = 0; target = 0     # targets of the run, and the current one
    cameraWrites = 0; configured = 0; connected = 0
    record = ""                 # first bytes of the stored calibration record
    refused = 0                 # the stored calibration was refused at start-up
    down = 0; moves = 0; px = 0; py = 0
}

# Says one line at the time of the trace line being read.
function say(text) {
    if (partial) { printf "\n"; partial = 0 }
    printf "%6.1f s  %s\n", ms / 1000, text
    fflush()
}

function hex(text,    i, c, n) {
    n = 0
    text = tolower(text)
    for (i = 1; i <= length(text); i++) {
        c = index("0123456789abcdef", substr(text, i, 1))
        if (c == 0) continue
        n = n * 16 + c - 1
    }
    return n
}

# An absolute pointer coordinate (0 to 65535) as a screen pixel, rounded as the desktop does.
function pixel(value, extent) {
    if (extent <= 0) return value
    return int((value * extent + 32767) / 65535)
}

function at(x, y) { return "(" x ", " y ")" }

function configuredOnce() {
    if (configured) return
    configured = 1
    if (cameraWrites > 0) say("state 4, Configured: camera set up (" cameraWrites " register writes)")
    else say("state 4, Configured: nothing to set up in the camera")
}

$1 !~ /^[0-9]+$/ { next }

{
    ms = $1
    kind = $2
    body = substr($0, length($1) + length($2) + 3)
}

kind == "debug" && body == "GlidexHID running stand alone!" {
    say("no companion program: the driver makes its own shared block (stand-alone)")
    next
}
kind == "debug" && body == "USB: Data file ok." {
    say("the companion's shared block is there: the driver uses it")
    next
}
kind == "msgbox" {
    sub(/\t/, ": ", body)
    say("message box \"" body "\"")
    next
}
kind == "debug" && body == "Connected!" {
    connected = 1
    say("state 2, Connected: sensor found and opened")
    next
}
kind == "debug" && body ~ /^Type= *[0-9a-f]+ +[0-9a-f]+$/ {
    sub(/^Type= */, "", body)
    split(body, tv, / +/)
    family = int(hex(tv[1]) / 16) >= 3 ? "Zeto" : "Mira"
    say("state 3, TypeChecked: sensor identified as type " tv[1] ", version " tv[2] \
        " (" family " family)")
    next
}
kind == "debug" && body ~ /^E4 read:/ {
    split(body, e4, / +/)
    say("E4 block read from the sensor (device code " e4[3] ")")
    next
}
kind == "debug" && body ~ /^-> / { cameraWrites++; next }
kind == "debug" && body ~ /^DownCal=/ {
    configuredOnce()
    rec = body
    sub(/^DownCal=[01], */, "", rec)
    sub(/ *\\n$/, "", rec)
    record = rec
    next
}
kind == "debug" && body ~ /^Calibration data channel seems incorrect/ {
    refused = 1
    if (record ~ /^6f 6f 6f 6f/) say("stored calibration refused: the sensor is blank (its record is all 6f)")
    else say("stored calibration refused: the record (" record " ...) is not valid")
    next
}
kind == "stdout" && body ~ /^Channel ok/ {
    say("stored calibration accepted: mapping tables built, sensing window set")
    next
}
kind == "debug" && body == "Stop running" {
    # A request that was waiting at start-up: the sequence stopped once configured.
    if (connected && !configured) configuredOnce()
    calPending = 1
    next
}
kind == "debug" && body ~ /^scrX=/ {
    split(body, s, /[= ,]+/)
    scrX = s[2] + 0; scrY = s[4] + 0
    next
}
kind == "debug" && body ~ /^CalcRefXY: / && calPending {
    split(body, g, /[=, ]+/)
    targets = g[3] * g[5]; target = 0
    calPending = 0; inCal = 1
    say("state 5, Calibrating: calibration requested, " g[5] " x " g[3] " targets")
    next
}
kind == "debug" && body == "Start calibration  ------------ " {
    say("calibration run: first a look for stray light with the whole window open")
    next
}
kind == "debug" && body == "Light present!, do Corvel_ES!" {
    say("stray light in view: the sensor's light handling runs first")
    next
}
kind == "circle" && $5 == "green" {
    target++
    if (partial) printf "\n"
    of = ""
    if (targets > 0) of = " of " targets
    printf "%6.1f s  target %d%s at %s ...", ms / 1000, target, of, at($3, $4)
    partial = 1; shownAt = ms
    fflush()
    next
}
kind == "circle" && $5 == "black" {
    if (partial) {
        printf " captured (%.1f s)\n", (ms - shownAt) / 1000
        partial = 0
        fflush()
    } else {
        say("target at " at($3, $4) " captured")
    }
    next
}
kind == "debug" && body ~ /^UpCal =/ {
    if (body ~ /=1$/) say("new calibration record stored in the sensor")
    else say("the sensor did not store the new record (it serves until the next start)")
    next
}
kind == "debug" && body == "SBD0 ------- " && inCal && target > 0 {
    say("mapping tables built; sending the sensing window")
    next
}
kind == "debug" && body == "System running ......" {
    if (inCal) say("state 9, Running: calibrated, pen strokes now drive the pointer")
    else if (refused) say("state 9, Running, uncalibrated: the pen cannot point until a calibration")
    else say("state 9, Running: pen strokes drive the pointer")
    inCal = 0
    next
}
kind == "mouse" {
    flags = hex(substr($3, 3))
    if (flags == 32769) {
        px = pixel($4, scrX); py = pixel($5, scrY)
        if (down) moves++
    } else if (flags == 2) {
        down = 1; moves = 0
        say("pointer: left button down at " at(px, py))
    } else if (flags == 4) {
        if (moves > 0) say("pointer: dragged to " at(px, py) " in " moves " moves")
        down = 0
        say("pointer: left button up at " at(px, py))
    } else if (flags == 8) {
        say("pointer: right button down at " at(px, py))
    } else if (flags == 16) {
        say("pointer: right button up at " at(px, py))
    }
    next
}
kind == "tone" && $3 == 300 && $4 == 300 {
    if (connected) say("the driver shuts down: the sensor is gone, or it was told to stop")
    else say("no sensor found")
    next
}
kind == "debug" && body ~ /^Data reading error/ {
    say("the sensor stopped answering: the driver ends")
    next
}
kind == "debug" && body == "GlidexHID Exit" {
    say("\"GlidexHID Exit\"")
    next
}
kind == "exit" {
    say("the driver ended, exit code " $3)
    next
}

END {
    if (partial) printf "\n"
    # A second padlink ends at once without a word: nothing at all was traced.
    if (NR == 0) print "padlink ended at once: is another padlink running? Only one runs at a time."
}
