// The rule translator: Portuguese text (Windows-1252) to the phonetic string the diphone
// synthesizer speaks.
//
// Phonetic string: each word is a group "[...]", groups follow each other directly. Within a
// rule-translated group the outputs of successive positions are joined with "/"; a spelled
// character is " /_" + the character, so a spelled word is a run of groups; an upper-case
// vowel marks the stressed vowel (it shows when the rule output starts at that vowel). With
// the rules (C)=k, (A)=a and (SA)=za and no others:
//
//   "casa, BR"  ->  [k/A/za][ /_,][ /_b][ /_r]
//   "casa" with no rules at all  ->  [ /_C/ /_A/ /_S/ /_A]
#pragma once

#include <string>
#include <string_view>

#include "diphone/rule_tables.h"

namespace diphone {

// The phonetic string of `text`; empty for an empty or blank text. Needs the rule and
// exception tables loaded; keeps no state of its own between calls.
std::string TranslateText(const RuleTables& tables, std::string_view text);

// The text as the word reader sees it: w and y beside a letter become u and i, an apostrophe
// after d is dropped, accented letters become the letter followed by its accent mark (' ` ^ ~
// and " for the diaeresis), "ç" becomes "ss", and control or unknown characters become a
// space, code 1 and a space.
std::string NormalizeText(std::string_view text);

}  // namespace diphone
