/*
 * Turns the [IREMATTS] keys and the registry into the engine's voice name and its five data-file
 * paths, then maps the server calls start, speak, busy, stop and close onto the TtsEngine. Speak,
 * busy and stop each post a server wake-up message to the console after the engine call. Busy also
 * checks the console for a waiting key and stops the engine when one is there. Close keeps polling
 * busy, with a 500 ms delay between polls, until it answers false; then it stops the engine and
 * closes it.
 */
#include "tts/galdor_driver.h"

#include <algorithm>

#include "platform/message.h"

namespace tts {
namespace {

// Factors past these would make durations or pitches zero or negative, which no voice can
// speak: a very high speed or a very low pitch stops at them.
constexpr double kFastestSpeedFactor = 0.05;
constexpr double kLowestPitchFactor = 0.1;

bool EndsWithSeparator(const std::string& dir) {
    return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

}  // namespace

GaldorConfig ConfigureGaldor(const std::function<std::string(std::string_view key)>& read_key,
                             const MbrolaRegistry& registry) {
    GaldorConfig config;
    config.voice = read_key("MBROLA_DB");
    config.dir = read_key("DIR");
    config.base = read_key("BASE");
    if (config.voice.empty()) config.voice = "br4";
    if (config.dir.empty()) {
        std::string database;
        // The registry names the br4 database file; the data files lie in its folder.
        if (registry.ReadRegistryString("HKEY_LOCAL_MACHINE",
                                        "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", database) &&
            database.size() > 3) {
            // Drops the database file name: "C:\mbrola\br4\br4" becomes "C:\mbrola\br4\". A value
            // of three characters or fewer would leave no folder at all, so it falls back to the
            // default instead.
            config.dir = database.substr(0, database.size() - 3);
        } else {
            config.dir = "\\tarvel\\irematts\\";
        }
    }
    if (config.base.empty()) config.base = "portug";
    // The separator is added only when it is missing, so "D:\leitor" becomes "D:\leitor\" and the
    // files join as "D:\leitor\br.pro".
    if (!EndsWithSeparator(config.dir)) config.dir += '\\';
    const std::string stem = config.dir + config.base;
    config.nrl = stem + ".nrl";
    config.exc = stem + ".exc";
    config.abr = stem + ".abr";
    config.pro = stem + ".pro";
    config.dfn = stem + ".dfn";
    return config;
}

bool GaldorDriver::GaldorStart(int, int speed, int pitch, std::string_view output_file) {
    engine_.TtsSetOutputFile(std::string(output_file));
    const bool started = engine_.TtsStart(config_.voice, config_.nrl, config_.exc, config_.abr,
                                          config_.pro, config_.dfn);
    // The factors are set even when TtsStart failed. For speed 3 and pitch 11: pitch factor 22 /
    // 11 = 2.0, duration factor 0.8 - 0.2 = 0.6. For speed 12 and pitch -11, both formulas give 0,
    // which the floors raise to 0.05 and 0.1.
    engine_.TtsSetFactors(std::max((pitch + 11) / 11.0, kLowestPitchFactor),
                          std::max(0.8 - speed / 15.0, kFastestSpeedFactor));
    return started;
}

void GaldorDriver::GaldorSpeak(std::string_view text) {
    engine_.TtsSpeak(text);
    Wake();
}

bool GaldorDriver::GaldorIsBusy() {
    bool busy = engine_.TtsIsBusy();
    // A key only stops the speech; it is left waiting in the console for whatever reads it next.
    if (console_.KeyWaiting()) {
        GaldorStop();
        busy = false;
    }
    Wake();
    return busy;
}

void GaldorDriver::GaldorStop() {
    engine_.TtsStop();
    Wake();
}

void GaldorDriver::GaldorClose() {
    // GaldorIsBusy stops the speech itself when a key is waiting, so a key also ends this wait.
    while (GaldorIsBusy())
        console_.DelayMs(500);
    GaldorStop();
    engine_.TtsClose();
}

void GaldorDriver::Wake() {
    console_.PostMessage(platform::Message{platform::MessageKind::Wake, platform::kWakeServer});
}

}  // namespace tts
