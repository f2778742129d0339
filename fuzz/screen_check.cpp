// A row is cut, by trying every cut, into pieces that are each one of the game's texts, a
// number (columns, rows, the score), or an echoed key; the first piece may be the end of a
// text and the last the start of one, where the text wraps at column 80.
#include "screen_check.h"

#include <algorithm>
#include <array>

#include "game/texts.h"

namespace fuzz {
namespace {

constexpr size_t kRowLength = 80;

// What the console stores of a text: bytes below 32 are not stored (a bell sounds, line ends
// move the write position).
std::string Stored(std::string_view text) {
    std::string stored;
    for (const char c : text) {
        if (static_cast<uint8_t>(c) >= 32) stored += c;
    }
    return stored;
}

bool IsNumber(std::string_view piece) {
    return !piece.empty() && piece.size() <= 10 &&
           std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ScreenCheck::ScreenCheck(const std::vector<std::string>& words, std::string_view echoed)
    : echoed_(echoed) {
    namespace text = game::text;
    texts_ = {std::string(text::kFirstLine),   std::string(text::kAskInstructions),
              std::string(text::kGenerating),  std::string(text::kReviewHelp),
              std::string(text::kChooseBoard), std::string(text::kPress),
              std::string(text::kListMissing), std::string(text::kListTooLong),
              std::string(text::kListEmpty),   std::string(text::kListTooShort),
              std::string(text::kScorePrefix), std::string(text::kScoreSuffix),
              std::string(text::kThanks),      std::string(text::kEnd)};
    for (std::string_view line : text::kBoardMenu)
        texts_.emplace_back(line);
    for (std::string_view line : text::kInstructions)
        texts_.emplace_back(line);
    for (const std::string& word : words)
        texts_.push_back(Stored(word));
    std::erase_if(texts_, [](const std::string& t) { return t.empty(); });
    textSet_.insert(texts_.begin(), texts_.end());
}

bool ScreenCheck::IsText(std::string_view piece) const {
    return textSet_.count(piece) != 0;
}

bool ScreenCheck::IsEndOfText(std::string_view piece) const {
    return std::any_of(texts_.begin(), texts_.end(),
                       [piece](const std::string& t) { return t.ends_with(piece); });
}

bool ScreenCheck::IsStartOfText(std::string_view piece) const {
    return std::any_of(texts_.begin(), texts_.end(),
                       [piece](const std::string& t) { return t.starts_with(piece); });
}

bool ScreenCheck::InsideText(std::string_view piece) const {
    return std::any_of(texts_.begin(), texts_.end(), [piece](const std::string& t) {
        return t.find(piece) != std::string::npos;
    });
}

std::string ScreenCheck::CheckRow(std::string_view row) const {
    const size_t n = row.size();
    if (n > kRowLength) return "a row longer than the screen";
    if (n == 0 || InsideText(row)) return {};
    // reached[i]: the first i bytes are cut into pieces.
    std::array<bool, kRowLength + 1> reached{};
    reached[0] = true;
    for (size_t i = 0; i < n; ++i) {
        if (!reached[i]) continue;
        if (echoed_.find(row[i]) != std::string::npos) reached[i + 1] = true;
        for (size_t j = i + 1; j <= n; ++j) {
            const std::string_view piece = row.substr(i, j - i);
            if (IsText(piece) || IsNumber(piece) || (i == 0 && IsEndOfText(piece)) ||
                (j == n && IsStartOfText(piece))) {
                reached[j] = true;
            }
        }
    }
    if (reached[n]) return {};
    return "a row holds what the game never writes: \"" + std::string(row) + "\"";
}

}  // namespace fuzz
