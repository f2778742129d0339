/*
 * Spells numbers as Portuguese words from fixed tables that Tables builds once, on first use,
 * converted to Windows-1252. SpellGroup spells three digits. SpellCardinal pads the magnitude to
 * fifteen digits and spells it as five such groups with scale words, joined with one "e" before
 * the last group spoken. SpellOrdinal builds ordinals below 2000 place by place and otherwise
 * falls back to SpellCardinal.
 */
#include "tts/number_words.h"

#include <array>
#include <cstdio>

#include "tts/text_bytes.h"

namespace tts {
namespace {

// The tables as the engine's texts, Windows-1252.
struct Words {
    // These arrays are indexed by digit. Tens 0 and 1 are empty because a tens digit of 1 reads
    // from teens, and hundreds 1 is "cento", with exactly 100 handled apart.
    std::array<std::string, 10> units, teens, tens, hundreds;
    std::array<std::string, 10> ordinalUnits, ordinalTens, ordinalHundreds;
    // These are indexed by group, from trillions down to units. The units group has no scale word,
    // and "mil" is the same in both.
    std::array<std::string, 5> singular, plural;
    std::string thousandth;
};

const Words& Tables() {
    static const Words words = [] {
        Words w;
        const char* units[] = {"zero",  "um",   "dois", "três", "quatro",
                               "cinco", "seis", "sete", "oito", "nove"};
        const char* teens[] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                               "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
        const char* tens[] = {"",          "",         "vinte",   "trinta",  "quarenta",
                              "cinqüenta", "sessenta", "setenta", "oitenta", "noventa"};
        const char* hundreds[] = {
            "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
            "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
        const char* ordinalUnits[] = {"",       "primeiro", "segundo", "terceiro", "quarto",
                                      "quinto", "sexto",    "sétimo",  "oitavo",   "nono"};
        const char* ordinalTens[] = {"",           "décimo",       "vigésimo",
                                     "trigésimo",  "quadragésimo", "quinquagésimo",
                                     "sexagésimo", "septuagésimo", "octagésimo",
                                     "nonagésimo"};
        const char* ordinalHundreds[] = {"",
                                         "centésimo",
                                         "ducentésimo",
                                         "tricentésimo",
                                         "quadrigentésimo",
                                         "quingentésimo",
                                         "seiscentésimo",
                                         "septigentésimo",
                                         "octigentésimo",
                                         "nongentésimo"};
        const char* singular[] = {"trilhão ", "bilhão ", "milhão ", "mil ", ""};
        const char* plural[] = {"trilhões ", "bilhões ", "milhões ", "mil ", ""};
        for (int i = 0; i < 10; ++i) {
            w.units[i] = Cp1252(units[i]);
            w.teens[i] = Cp1252(teens[i]);
            w.tens[i] = Cp1252(tens[i]);
            w.hundreds[i] = Cp1252(hundreds[i]);
            w.ordinalUnits[i] = Cp1252(ordinalUnits[i]);
            w.ordinalTens[i] = Cp1252(ordinalTens[i]);
            w.ordinalHundreds[i] = Cp1252(ordinalHundreds[i]);
        }
        for (int i = 0; i < 5; ++i) {
            w.singular[i] = Cp1252(singular[i]);
            w.plural[i] = Cp1252(plural[i]);
        }
        w.thousandth = Cp1252("milésimo");
        return w;
    }();
    return words;
}

constexpr int64_t kLimit = 1000000000000000;  // 10^15: cardinals keep their last 15 digits

}  // namespace

const std::string& UnitWord(int digit) {
    // The digit must be 0 to 9, since it indexes the table unchecked.
    return Tables().units[static_cast<size_t>(digit)];
}

std::string SpellGroup(std::string_view digits) {
    // Anything but three digit characters gives an empty string.
    if (digits.size() != 3) return {};
    if (digits == "000") return {};
    if (digits == "100") return Cp1252("cem");
    const Words& w = Tables();
    const int h = digits[0] - '0';
    const int t = digits[1] - '0';
    const int u = digits[2] - '0';
    if (h < 0 || h > 9 || t < 0 || t > 9 || u < 0 || u > 9) return {};
    std::string text;
    // For example, "121" gives "cento" + " e ", then "vinte" + " e ", then "um". In "110", the
    // tens digit 1 ends the group with teens[0], "dez".
    if (h != 0) {
        text += w.hundreds[h];
        if (t == 0 && u == 0) return text;
        text += " e ";
    }
    if (t == 1) return text + w.teens[u];
    if (t != 0) {
        text += w.tens[t];
        if (u == 0) return text;
        text += " e ";
    }
    if (u > 0) text += w.units[u];
    return text;
}

std::string SpellCardinal(int64_t value) {
    if (value == 0) return Tables().units[0];
    const Words& w = Tables();
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    magnitude %= static_cast<uint64_t>(kLimit);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%015llu", static_cast<unsigned long long>(magnitude));
    std::string groups[5];
    int lastNonEmpty = -1;
    for (int i = 0; i < 5; ++i) {
        const std::string_view group(digits + 3 * i, 3);
        groups[i] = SpellGroup(group);
        // Each nonzero group but the last takes its scale word, singular only for "001". For 1550,
        // "001" and "550" give "um mil " and "quinhentos e cinqüenta".
        if (group != "000" && !w.singular[i].empty()) {
            groups[i] += " " + (group == "001" ? w.singular[i] : w.plural[i]);
        }
        if (!groups[i].empty()) lastNonEmpty = i;
    }
    std::string text;
    bool earlier = false;
    for (int i = 0; i < 5; ++i) {
        // "e" goes only before the last spoken group, and only after an earlier one. 1550 joins to
        // "um mil e quinhentos e cinqüenta", and 1200000 to "um milhão e duzentos mil ".
        if (i == lastNonEmpty && earlier) text += "e ";
        text += groups[i];
        if (!groups[i].empty()) earlier = true;
    }
    // A leading "um" is dropped before "mil" but kept before "milhão" and "milhões", so 1550 ends
    // as "mil e quinhentos e cinqüenta".
    if (text.rfind("um mil", 0) == 0 && text.rfind("um milh", 0) != 0) text.erase(0, 3);
    return text;
}

std::string SpellOrdinal(std::string_view gender, int64_t value) {
    if (value >= 2000 || value < 0) return SpellCardinal(value);
    if (value == 0) return Tables().units[0];
    const Words& w = Tables();
    const int digits[4] = {static_cast<int>(value % 10), static_cast<int>(value / 10 % 10),
                           static_cast<int>(value / 100 % 10), static_cast<int>(value / 1000 % 10)};
    const std::array<std::string, 10>* tables[3] = {&w.ordinalUnits, &w.ordinalTens,
                                                    &w.ordinalHundreds};
    std::string text;
    for (int place = 0; place < 4; ++place) {
        // Skipping zero places also keeps the empty table entries out, so word.back() always has a
        // byte.
        if (digits[place] == 0) continue;
        std::string word = place < 3 ? (*tables[place])[digits[place]] : w.thousandth;
        // Every ordinal table word ends in "o", so replacing the last byte gives the feminine.
        if (gender == "f") word.back() = 'a';
        // Prepending as the places rise puts the highest place first, and Trim removes the
        // trailing blank. 21 gives "vigésimo primeiro".
        text = word + " " + text;
    }
    return std::string(Trim(text));
}

}  // namespace tts
