#include "diphonekit/carrier.h"

#include <algorithm>

namespace diphonekit {
namespace {

void Add(Carrier& c, const std::string& mnemonic, PhonemeKind kind) {
    c.phonemes.push_back(mnemonic);
    c.kinds.push_back(kind);
}

bool IsVoicedConsonant(const PhonemeEntry& e) {
    return e.kind == PhonemeKind::kVoiced;
}

}  // namespace

std::string Carrier::Text() const {
    std::string text;
    for (size_t i = 0; i < phonemes.size(); ++i) {
        if (i > 0) text += '|';
        if (std::find(stressed.begin(), stressed.end(), i) != stressed.end()) text += '\'';
        text += phonemes[i];
    }
    return text;
}

Carrier MakeCarrier(const PhonemeEntry& left, const PhonemeEntry& right) {
    Carrier c;
    // A consonant is spoken after "a", a vowel after "t": "t a X Y a", "a t X Y t a".
    if (left.kind != PhonemeKind::kPause) {
        if (left.IsVowelLike()) {
            Add(c, "a", PhonemeKind::kVowel);
            Add(c, "t", PhonemeKind::kStop);
        } else {
            Add(c, "t", PhonemeKind::kStop);
            Add(c, "a", PhonemeKind::kVowel);
        }
        c.left = c.phonemes.size();
        const bool voicing = !left.espeak_before_voiced.empty() && IsVoicedConsonant(right);
        const bool coda = !left.espeak_coda.empty() && !right.IsVowelLike();
        Add(c,
            voicing ? left.espeak_before_voiced
            : coda  ? left.espeak_coda
                    : left.espeak,
            left.kind);
    }
    if (right.kind != PhonemeKind::kPause) {
        c.right = c.phonemes.size();
        Add(c, right.espeak, right.kind);
        if (right.IsVowelLike()) Add(c, "t", PhonemeKind::kStop);
        Add(c, "a", PhonemeKind::kVowel);
    }
    // Without a vowel of its own, the diphone leans on the "a" after it, or on the one before
    // it when the word ends in the diphone.
    if (c.left && left.kind == PhonemeKind::kVowel) c.stressed.push_back(*c.left);
    if (c.right && right.kind == PhonemeKind::kVowel) c.stressed.push_back(*c.right);
    if (c.stressed.empty()) {
        c.stressed.push_back(c.right ? c.phonemes.size() - 1
                                     : *c.left - (left.IsVowelLike() ? 2 : 1));
    }
    return c;
}

}  // namespace diphonekit
