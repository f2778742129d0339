// The screen holds only what the game writes: each row is a run of the game's own texts (its
// prompts, the object list's words, numbers, the characters of keys it echoes), the first
// possibly the end of a text wrapped from the row above and the last possibly the start of one
// going on below.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace fuzz {

class ScreenCheck {
  public:
    // `words` are the object list's lines as the game holds them, `echoed` every character a
    // key of the player may type (Windows-1252).
    ScreenCheck(const std::vector<std::string>& words, std::string_view echoed);
    ScreenCheck(const ScreenCheck&) = delete;
    ScreenCheck& operator=(const ScreenCheck&) = delete;

    // Empty when `row` (Windows-1252, trailing blanks removed) is made of the game's texts;
    // otherwise why not.
    std::string CheckRow(std::string_view row) const;

  private:
    bool IsText(std::string_view piece) const;
    bool IsEndOfText(std::string_view piece) const;
    bool IsStartOfText(std::string_view piece) const;
    bool InsideText(std::string_view piece) const;

    std::vector<std::string> texts_;
    std::unordered_set<std::string_view> textSet_;  // views of texts_
    std::string echoed_;
};

}  // namespace fuzz
