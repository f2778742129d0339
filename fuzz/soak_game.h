// One game of the soak: a random object list and KORVAL.INI beside the real voice, the whole
// program on the virtual backend, and random keys of every kind until the game ends. What the
// game did is checked as it goes and at its end; a broken check is a finding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct SoakReport {
    uint64_t seed = 0;
    int exitCode = -1;
    int keys = 0;          // keys and other messages sent
    bool paced = false;    // every key waited for the program to be idle
    bool hurried = false;  // the program spoke so long that keys stopped waiting for it
    bool won = false;      // the win was announced
    std::string ending;    // how the game ended, for the figures
    std::vector<std::string> findings;  // each broken check, with what was seen
};

struct SoakSetup {
    uint64_t seed = 0;
    // The drive folder the build laid out: its voice and sounds are the game's.
    std::string voiceDrive;
    // The shipped KORVAL.INI and object words, the ground the random ones grow from.
    std::string shippedIni;
    std::vector<std::string> shippedWords;
    // A player's own KORVAL.INI and object list, played instead of random ones when not empty
    // (a finding kept as a regression).
    std::string fixedIni;
    std::string fixedList;
};

// Plays one whole game chosen by `setup.seed`; the same seed plays the same game.
SoakReport PlaySoakGame(const SoakSetup& setup);

}  // namespace fuzz
