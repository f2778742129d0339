// The rule translator: Portuguese text (Windows-1252) to the phonetic string the diphone
// synthesizer speaks. Each word becomes a group "[...]"; within a rule-translated group the
// outputs of successive positions are joined with "/"; a spelled character is " /_" + the
// character; an upper-case vowel marks the stress. "casa" with a rule per letter: [ka/za] or,
// with no rules at all, [ /_C/ /_A/ /_S/ /_A].
#pragma once

#include <string>
#include <string_view>

#include "diphone/rule_tables.h"

namespace diphone {

std::string TranslateText(const RuleTables& tables, std::string_view text);

}  // namespace diphone
