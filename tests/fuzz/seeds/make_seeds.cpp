// Writes the seed corpus of every fuzz target into <corpus>/<target>/<name>. The corpus in the
// repository was made with it:
//   build/fuzz/fuzzers/fuzz_make_seeds tests/fuzz/corpus .
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/seeds/seeds.h"

namespace {

using padlink::fuzz::Seeds;

// Stops at the first file that fails, leaving the ones already written in place. A file of the
// same name is replaced, but files with other names stay in the folder, so a renamed seed leaves
// its old file behind.
bool WriteSeeds(const std::filesystem::path& corpus, const char* target, const Seeds& seeds) {
    std::filesystem::path dir = corpus / target;
    // Makes missing parent folders too and accepts a folder that already exists; other errors are
    // thrown.
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(dir / name, std::ios::binary);
        out << bytes;
        // A stream that could not be opened fails this test as well, so opening needs no check of
        // its own.
        if (!out) return false;
    }
    std::printf("%-16s %zu seeds\n", target, seeds.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace padlink::fuzz;
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_DIR SOURCE_DIR\n");
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    const std::string source = argv[2];
    const RecordedSession session = RecordSession();
    // The chain short-circuits: after a failed target, the later ones are neither built nor
    // written. One recorded session feeds both report_dispatch and sim_firmware, so the two
    // corpora agree.
    bool ok = WriteSeeds(corpus, "settings", SettingsSeeds(source)) &&
              WriteSeeds(corpus, "report_dispatch", ReportDispatchSeeds(session)) &&
              WriteSeeds(corpus, "cal_record", CalRecordSeeds()) &&
              WriteSeeds(corpus, "calibration_run", CalibrationRunSeeds()) &&
              WriteSeeds(corpus, "startup", StartupSeeds()) &&
              WriteSeeds(corpus, "pen_script", PenScriptSeeds(RecordedPenScript())) &&
              WriteSeeds(corpus, "sim_firmware", SimFirmwareSeeds(session)) &&
              WriteSeeds(corpus, "ctl", CtlSeeds()) &&
              WriteSeeds(corpus, "cal_window", CalWindowSeeds());
    return ok ? 0 : 1;
}
