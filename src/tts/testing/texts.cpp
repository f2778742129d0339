/*
 * Converts test texts between UTF-8 and Windows-1252 with the platform encoders, either one string
 * or every line of a list, keeping the lines in order.
 */
#include "tts/testing/texts.h"

#include "platform/text_encoding.h"

namespace tts::testing {

std::string U(std::string_view cp1252) {
    return platform::Cp1252ToUtf8(cp1252);
}

Lines W(const std::vector<std::string>& utf8) {
    Lines lines;
    for (const std::string& line : utf8)
        lines.push_back(W(line));
    return lines;
}

Lines U(const Lines& cp1252) {
    Lines lines;
    for (const std::string& line : cp1252)
        lines.push_back(U(line));
    return lines;
}

}  // namespace tts::testing
