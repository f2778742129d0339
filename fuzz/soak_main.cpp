// The soak: GAMES whole games (default 1 000) with random object lists, configurations and
// keys, each checked as it goes and at its end, and under AddressSanitizer checked for leaks
// after each game. Prints the findings as they come and the figures at the end; exits 1 when
// anything was found. A game is played again alone with 1 --seed S. --fixed DIR plays
// the KORVAL.INI and duplora.mem of DIR (a finding kept in fuzz/regressions/soak/) in every
// game, with random keys.
//
//   duplora_soak [GAMES] [--seed FIRST] [--drive DIR] [--fixed DIR]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/object_list.h"
#include "soak_game.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define SOAK_CHECKS_LEAKS 1
#endif

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// True when memory was lost since the last check (each lost block is reported once).
bool LeakedSinceLastCheck() {
#ifdef SOAK_CHECKS_LEAKS
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

long PeakMegabytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    long games = 1000;
    uint64_t first = 1;
    fuzz::SoakSetup setup;
    setup.voiceDrive = DUPLORA_DRIVE_DIR;
    std::string fixed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            first = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--drive" && i + 1 < argc) {
            setup.voiceDrive = argv[++i];
        } else if (arg == "--fixed" && i + 1 < argc) {
            fixed = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            games = std::strtol(arg.c_str(), nullptr, 10);
        } else {
            std::fprintf(
                stderr, "usage: duplora_soak [GAMES] [--seed FIRST] [--drive DIR] [--fixed DIR]\n");
            return 2;
        }
    }
    setup.shippedIni = ReadFile(setup.voiceDrive + "/WINDOWS/KORVAL.INI");
    setup.shippedWords = game::ReadObjectLines(ReadFile(setup.voiceDrive + "/tarvel/duplora.mem"));
    if (setup.shippedIni.empty() || setup.shippedWords.empty()) {
        std::fprintf(stderr, "duplora_soak: no drive folder at %s\n", setup.voiceDrive.c_str());
        return 2;
    }
    if (!fixed.empty()) {
        setup.fixedIni = ReadFile(fixed + "/KORVAL.INI");
        setup.fixedList = ReadFile(fixed + "/duplora.mem");
        if (setup.fixedIni.empty() || setup.fixedList.empty()) {
            std::fprintf(stderr, "duplora_soak: no KORVAL.INI and duplora.mem in %s\n",
                         fixed.c_str());
            return 2;
        }
    }

    long keys = 0;
    long paced = 0;
    long hurried = 0;
    long with_findings = 0;
    std::map<std::string, long> endings;
    for (long g = 0; g < games; ++g) {
        setup.seed = first + static_cast<uint64_t>(g);
        fuzz::SoakReport report = fuzz::PlaySoakGame(setup);
        if (LeakedSinceLastCheck()) report.findings.push_back("memory leaked (reported above)");
        keys += report.keys;
        paced += report.paced ? 1 : 0;
        hurried += report.hurried ? 1 : 0;
        ++endings[report.ending];
        if (report.findings.empty()) continue;
        ++with_findings;
        for (const std::string& finding : report.findings) {
            std::printf("game --seed %llu: %s\n", static_cast<unsigned long long>(report.seed),
                        finding.c_str());
        }
    }
    std::printf("games: %ld (%ld paced; %ld hurried by long speech)\n", games, paced, hurried);
    for (const auto& [ending, count] : endings)
        std::printf("  %s: %ld\n", ending.c_str(), count);
    std::printf("keys: %ld\n", keys);
    std::printf("games with findings: %ld\n", with_findings);
    std::printf("peak memory: %ld MB\n", PeakMegabytes());
    return with_findings == 0 ? 0 : 1;
}
