// The harnesses without libFuzzer: `fuzz_replay HARNESS [FILE|FOLDER]...` hands every file named,
// and every file inside each folder named (sorted by name), to harness HARNESS once. A crash, a
// sanitizer report or a broken check ends the run as a finding would; a folder that does not
// exist is skipped, so a harness without regressions yet still replays its seeds.
//
//   fuzz_replay object_list fuzz/regressions/object_list build/fuzz/seeds/object_list
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Each harness's entry points, renamed after it by the build (replay_harnesses.inc lists them).
#define HARNESS(name)                                                     \
    extern "C" int name##_TestOneInput(const uint8_t* data, size_t size); \
    extern "C" __attribute__((weak)) int name##_Initialize(int* argc, char*** argv);
#include "replay_harnesses.inc"
#undef HARNESS

namespace {

namespace fs = std::filesystem;

struct Harness {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv);
};

const Harness kHarnesses[] = {
#define HARNESS(name) {#name, name##_TestOneInput, name##_Initialize},
#include "replay_harnesses.inc"
#undef HARNESS
};

const Harness* FindHarness(const char* name) {
    for (const Harness& harness : kHarnesses) {
        if (std::strcmp(harness.name, name) == 0) return &harness;
    }
    return nullptr;
}

bool Replay(const Harness& harness, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // The input is announced first, so that a crash names it.
    std::fprintf(stderr, "%s\n", file.c_str());
    harness.testOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Harness* harness = argc > 1 ? FindHarness(argv[1]) : nullptr;
    if (harness == nullptr) {
        std::fprintf(stderr, "usage: fuzz_replay HARNESS [FILE|FOLDER]...\nharnesses:");
        for (const Harness& known : kHarnesses)
            std::fprintf(stderr, " %s", known.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (harness->initialize != nullptr) harness->initialize(&argc, &argv);
    int replayed = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(path, error)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                ok = Replay(*harness, file) && ok;
                ++replayed;
            }
        } else if (fs::exists(path, error)) {
            ok = Replay(*harness, path) && ok;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return ok ? 0 : 1;
}
