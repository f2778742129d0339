// The keyboard rules every backend shares, as a table: a key with its modifiers and the
// layout's character becomes key down / system key down, its character, and key up.
#include "platform/key_press.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/testing/case_name.h"

namespace platform {
namespace {

// "D" key down, "S" system key down, "U" key up, "u" system key up, a number the character.
std::string Show(const std::vector<Message>& messages) {
    std::string text;
    for (const Message& m : messages) {
        if (!text.empty()) text += ' ';
        switch (m.kind) {
            case MessageKind::KeyDown:
                text += 'D';
                break;
            case MessageKind::SysKeyDown:
                text += 'S';
                break;
            case MessageKind::KeyUp:
                text += 'U';
                break;
            case MessageKind::SysKeyUp:
                text += 'u';
                break;
            case MessageKind::Char:
                // A character shows as its decimal code, so "s" becomes 115 and AltGr's "/"
                // becomes 47.
                text += std::to_string(m.wparam);
                break;
            default:
                // Any other kind shows as "?", so an unexpected message makes the comparison fail
                // visibly.
                text += '?';
        }
    }
    return text;
}

// One row of the table. `typed` is what the layout would type, and `messages` is the expected Show
// output for the press and the release together.
struct RuleCase {
    const char* name;
    uint32_t key;
    uint8_t mods;
    std::optional<uint8_t> typed;
    const char* messages;
};

// The test is parameterised over RuleCase rows.
class KeyPressTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(KeyPressTest, PressAndReleaseGiveTheMessagesOfTheRules) {
    const RuleCase& c = GetParam();
    std::vector<Message> out;
    // The press and the release use the same key and modifiers, so one string checks both halves.
    AppendKeyDown(c.key, c.mods, c.typed, out);
    AppendKeyUp(c.key, c.mods, out);
    EXPECT_EQ(Show(out), c.messages);
    // Every message, the character included, must carry the row's modifiers unchanged.
    for (const Message& m : out)
        EXPECT_EQ(m.mods, c.mods);
}

constexpr uint8_t kCtrl = kModCtrl;
constexpr uint8_t kAlt = kModAlt;
constexpr uint8_t kShift = kModShift;
// The S key is 18 codes after A, so Ctrl+S types 19.
constexpr uint32_t kS = vk::kA + 18;

// AltLetter gives only "S u" although the layout has "s". CtrlShiftLetter gives 19 whatever the
// Shift. CtrlDigit and CtrlSpace drop their layout characters. AltItself goes down as a plain key
// but comes up as a system key, because its release has no Alt among the modifiers.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeyPressTest,
    ::testing::Values(RuleCase{"Letter", kS, 0, 's', "D 115 U"},
                      RuleCase{"ShiftLetter", kS, kShift, 'S', "D 83 U"},
                      RuleCase{"LetterWithoutLayoutCharacter", kS, 0, std::nullopt, "D U"},
                      RuleCase{"AltLetter", kS, kAlt, 's', "S u"},
                      RuleCase{"AltEnter", vk::kReturn, kAlt, std::nullopt, "S u"},
                      RuleCase{"F10", vk::kF10, 0, std::nullopt, "S u"},
                      RuleCase{"CtrlF10", vk::kF10, kCtrl, std::nullopt, "D U"},
                      RuleCase{"CtrlLetter", kS, kCtrl, 's', "D 19 U"},
                      RuleCase{"CtrlShiftLetter", kS, kCtrl | kShift, 'S', "D 19 U"},
                      RuleCase{"CtrlDigit", vk::k0 + 1, kCtrl, '1', "D U"},
                      RuleCase{"CtrlSpace", vk::kSpace, kCtrl, ' ', "D U"},
                      RuleCase{"AltGrLetter", kS, kCtrl | kAlt, '/', "D 47 U"},
                      RuleCase{"AltGrWithoutCharacter", kS, kCtrl | kAlt, std::nullopt, "D U"},
                      RuleCase{"Enter", vk::kReturn, 0, std::nullopt, "D 13 U"},
                      RuleCase{"CtrlEnter", vk::kReturn, kCtrl, std::nullopt, "D 13 U"},
                      RuleCase{"CtrlBackspace", vk::kBack, kCtrl, std::nullopt, "D 8 U"},
                      RuleCase{"Esc", vk::kEscape, 0, std::nullopt, "D 27 U"},
                      RuleCase{"ShiftTab", vk::kTab, kShift, std::nullopt, "D 9 U"},
                      RuleCase{"Arrow", vk::kUp, kCtrl, std::nullopt, "D U"},
                      RuleCase{"AltItself", vk::kMenu, 0, std::nullopt, "D u"}),
    testing::CaseName<RuleCase>);

// Only the modifiers decide. With none, with Shift, or with Ctrl+Alt the character comes through;
// with Alt alone or Ctrl alone it is dropped.
TEST(TypedText, AltAloneAndCtrlAloneTypeNothing) {
    for (const auto& [mods, typed] : {std::pair<uint8_t, bool>{0, true},
                                      {kShift, true},
                                      {kAlt, false},
                                      {kCtrl, false},
                                      {kCtrl | kAlt, true}}) {
        std::vector<Message> out;
        // A byte above 127 checks that the rule does not depend on the character's value.
        AppendTypedText(0xE7, mods, out);
        EXPECT_EQ(out.size(), typed ? 1u : 0u) << int{mods};
    }
}

}  // namespace
}  // namespace platform
