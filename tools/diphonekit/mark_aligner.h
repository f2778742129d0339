// Bringing the pitch marks of one phoneme into line across diphones. Where two diphones meet in
// a phoneme, the renderer cross-fades their periods, which only sounds clean when both marks sit
// on the same point of the wave. Marks found on each recording alone mostly do, but a transition
// can pull them onto another peak of the period; each diphone's marks are therefore moved by the
// lag that best matches its edge periods to the phoneme's most typical period, the shift moving
// in a straight line from one edge to the other.
#pragma once

#include <string>
#include <vector>

#include "mbrola/diphone_voice.h"

namespace diphonekit {

struct MarkedDiphone {
    std::string left;
    std::string right;
    std::vector<float> samples;
    size_t border = 0;
    std::vector<mbrola::PitchMark> marks;
};

// Moves the marks of every diphone with a voiced edge; `period` is the recordings' period.
// Returns the largest shift made, in samples.
int AlignMarks(std::vector<MarkedDiphone>& diphones, double period);

}  // namespace diphonekit
