// Pitch marks for a recording of one steady pitch: in voiced sound one mark per glottal period,
// on the peak of the period's low-passed wave (where the pulse's first formant swings highest),
// so that the marks of one vowel fall on the same point of its wave in every diphone; in
// voiceless sound and silence the marks step on at the recording's period.
#pragma once

#include <span>
#include <vector>

#include "mbrola/diphone_voice.h"

namespace diphonekit {

struct MarkSettings {
    double least_correlation = 0.6;  // a period this like the next one is voiced
    float least_level = 0.01f;       // quieter sound is never voiced
};

// Marks for `samples` whose voiced parts have periods of about `period` samples.
std::vector<mbrola::PitchMark> MarkPeriods(std::span<const float> samples, double period,
                                           MarkSettings settings = {});

// espeak-ng's voice source runs on without a break while the sound stays voiced, its pulses one
// period apart from where voicing began: every voiced stretch has a grid of pulses.
struct PulseGrid {
    double first = 0;   // sample of the first pulse
    double period = 0;  // samples from one pulse to the next
};

// Moves every voiced mark onto the nearest pulse of its stretch's grid (the last grid that has
// begun by the mark), so that marks fall on the same point of the voice source in every
// recording, whatever the wave looks like there; a mark whose pulse is already taken is dropped.
void SnapToPulses(std::vector<mbrola::PitchMark>& marks, const std::vector<PulseGrid>& grids,
                  size_t size);

// The period in samples of the voiced sound in `samples`, between `shortest` and `longest`
// samples, by autocorrelation; 0 when it is not voiced.
double MeasurePeriod(std::span<const float> samples, int shortest, int longest);

}  // namespace diphonekit
