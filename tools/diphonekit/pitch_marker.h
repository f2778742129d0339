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

// The period in samples of the steadiest voiced stretch of `samples` between `shortest` and
// `longest` samples, by autocorrelation; 0 when nothing is voiced.
double MeasurePeriod(std::span<const float> samples, int shortest, int longest);

}  // namespace diphonekit
