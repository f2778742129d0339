// Where words are stressed, from their spelling alone.
#include "tts/stress.h"

#include <gtest/gtest.h>

#include "tts/testing/texts.h"

namespace tts {
namespace {

TEST(StressTest, PositionsFromSpelling) {
    // Each pair is a word and the 1-based position of its stressed letter, or 0 when there is
    // none. Upper case, accented letters and the empty string are included, and "y" alone also
    // gives 0.
    const std::pair<const char*, int> cases[] = {
        {"casa", 2},   {"casas", 2},     {"CASA", 2},   {"papel", 4},     {"café", 4},
        {"CAFÉ", 4},   {"falam", 2},     {"jardim", 5}, {"lingua", 2},    {"quase", 3},
        {"pai", 2},    {"mais", 2},      {"partiu", 5}, {"rainha", 2},    {"árvore", 1},
        {"ônibus", 1}, {"português", 8}, {"você", 4},   {"ação", 3},      {"órfã", 4},
        {"tatu", 4},   {"guaraná", 7},   {"bom", 2},    {"pegue", 2},     {"aquilo", 4},
        {"BH", 0},     {"s", 0},         {"", 0},       {"y", 0},         {"bem", 2},
        {"homem", 2},  {"cantar", 5},    {"fácil", 2},  {"cinqüenta", 6},
    };
    for (const auto& [word, position] : cases) {
        // Names the word in any failure, and the loop goes on past it.
        SCOPED_TRACE(word);
        EXPECT_EQ(StressPosition(testing::W(word)), position);
    }
}

}  // namespace
}  // namespace tts
