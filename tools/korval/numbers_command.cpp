// numbers: the words the speech layer joins from recorded files for each number, exactly, a
// trailing blank included ("mil ").
#include <cstdint>
#include <ostream>

#include "command_line.h"
#include "commands.h"
#include "speech/numbers.h"

namespace korval {
namespace {

constexpr size_t kMostDigits = 15;  // the number words cover 0 to 10^15 - 1

// A decimal number of at most 15 significant digits, nothing else.
bool ParseNumber(const std::string& text, uint64_t& value) {
    if (text.empty()) return false;
    const size_t first = text.find_first_not_of('0');
    const size_t digits = first == std::string::npos ? 0 : text.size() - first;
    if (digits > kMostDigits) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

int NumbersCommand(const Arguments& args, Context& context) {
    std::vector<uint64_t> numbers;
    bool options_end = false;
    for (const std::string& arg : args) {
        // Like every command, numbers takes "--" as the end of options, though it has none.
        if (arg == "--" && !options_end) {
            options_end = true;
            continue;
        }
        uint64_t n = 0;
        if (!ParseNumber(arg, n)) {
            return Fail(context, "not a number from 0 to 999999999999999: " + arg, kExitUsage);
        }
        numbers.push_back(n);
    }
    if (numbers.empty()) return Fail(context, "numbers: give one or more numbers", kExitUsage);
    for (uint64_t n : numbers)
        context.out << TerminalText(speech::NumberWords(n)) << '\n';
    return kExitOk;
}

}  // namespace korval
