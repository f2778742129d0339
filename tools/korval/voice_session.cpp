// The voice started over the virtual backend. A start-up that fails shows its lines and waits
// for Enter; on the virtual backend that wait has nothing left to come and ends the run.
#include "voice_session.h"

#include "command_line.h"

namespace korval {

// Adds the image's bytes past a 44-byte header to `samples`, so an image of 1044 bytes adds 1000
// and one of 44 bytes or fewer adds nothing.
void DiscardingSink::PlayImageAndWait(const uint8_t* /*image*/, size_t size) {
    if (size > 44) samples += size - 44;
}

VoiceSession::VoiceSession(std::map<char, std::string> drives)
    : program_(
          app::Backend{backend_.Host(), backend_.Window(), backend_.WaveOut(), backend_.Tones()},
          std::move(drives)) {}

bool VoiceSession::Start(std::string& error) {
    bool started = false;
    // `started` turns true only if StartSpeech returns into the lambda; a failed start waits for
    // Enter instead, which ends the run, so the check below also rejects a stalled run or an exit
    // code other than -1.
    const platform::virt::RunResult run = backend_.Run(
        [&] {
            program_.speech.StartSpeech(0, "");
            started = true;
        },
        false);
    if (!started || run.stalled || run.exitCode != -1) {
        // The failed start's messages are read back from the console screen; the fixed text covers
        // a run that left the screen blank.
        error = ScreenText(program_.console);
        if (error.empty()) error = "the voice did not start\n";
        return false;
    }
    // A voice that started can still carry a broken unit database, so the synthesizer's fault is
    // checked before reporting success.
    const std::string fault = program_.voice.Synthesizer().DatabaseFault();
    if (fault.empty()) return true;
    error = "the unit database is broken: " + TerminalText(fault) + "\n";
    return false;
}

bool VoiceSession::Speak(std::string_view text) {
    bool spoken = false;
    const platform::virt::RunResult run = backend_.Run(
        [&] {
            program_.speech.Speak(text);
            // Pumping console messages until the speech layer is idle keeps the whole utterance
            // inside this run, so DeviceBlocks holds all of it afterwards.
            while (program_.speech.SpeechBusy())
                program_.console.WaitMessage();
            spoken = true;
        },
        false);
    return spoken && !run.stalled && run.exitCode == -1;
}

const std::vector<platform::virt::PlayedBlock>& VoiceSession::DeviceBlocks() {
    return backend_.WaveOut().Blocks();
}

diphone::Synthesizer& VoiceSession::SilentSynthesizer() {
    // The binding stays after this returns, so all later synthesis in this session goes to
    // `discard_`.
    program_.voice.Bind(discard_);
    return program_.voice.Synthesizer();
}

std::string ScreenText(const console::Console& console) {
    const auto& chars = console.State().screenChars;
    std::string text;
    for (int row = 0; row < console::kRows; ++row) {
        std::string line(chars.data() + static_cast<size_t>(row) * console::kColumns,
                         console::kColumns);
        // The explicit length of 2 lets both space and NUL count as blanks; rows that are entirely
        // blank are skipped, even between rows of text.
        const size_t end = line.find_last_not_of(" \0", std::string::npos, 2);
        if (end == std::string::npos) continue;
        text += TerminalText(line.substr(0, end + 1)) + "\n";
    }
    return text;
}

}  // namespace korval
