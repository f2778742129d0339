// Portuguese number words and their recorded files. A number is heard as one sound: its word
// files are joined into a 30 000-byte buffer that is played when full and at the end.
#include "speech/numbers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/data_file.h"
#include "speech/speech_layer.h"
#include "wave/wave_image.h"

namespace speech {
namespace {

constexpr size_t kBufferSamples = 30000;
constexpr size_t kHeader = wave::kWaveHeaderSize;
constexpr uint8_t kATilde = 0xE3;  // ã
constexpr uint8_t kOTilde = 0xF5;  // õ

constexpr std::array<const char*, 10> kUnits = {"zero",  "um",   "dois", "tres", "quatro",
                                                "cinco", "seis", "sete", "oito", "nove"};
constexpr std::array<const char*, 10> kTeens = {"dez",      "onze",    "doze",      "treze",
                                                "quatorze", "quinze",  "dezesseis", "dezessete",
                                                "dezoito",  "dezenove"};
constexpr std::array<const char*, 10> kTens = {"",         "",          "vinte",    "trinta",
                                               "quarenta", "cinquenta", "sessenta", "setenta",
                                               "oitenta",  "noventa"};
constexpr std::array<const char*, 10> kHundreds = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Scale words of groups 1 to 4 (trillions to thousands): singular, plural; each ends in a blank.
constexpr std::array<std::array<const char*, 2>, 4> kScales = {{
    {"trilh\xE3o ",
     "trilh\xF5"
     "es "},
    {"bilh\xE3o ",
     "bilh\xF5"
     "es "},
    {"milh\xE3o ",
     "milh\xF5"
     "es "},
    {"mil ", "mil "},
}};

std::string GroupWords(int h, int t, int u) {
    if (h == 0 && t == 0 && u == 0) return "";
    if (h == 1 && t == 0 && u == 0) return "cem";
    std::string words;
    if (h != 0) {
        words = kHundreds[h];
        if (t == 0 && u == 0) return words;
        words += " e ";
    }
    if (t == 1) return words + kTeens[u];
    if (t >= 2) {
        words += kTens[t];
        if (u == 0) return words;
        words += " e ";
    }
    if (u >= 1) words += kUnits[u];
    return words;
}

}  // namespace

std::string NumberWords(uint64_t n) {
    if (n == 0) return "zero";
    std::string digits = std::to_string(n);
    digits = std::string(15 - std::min<size_t>(15, digits.size()), '0') + digits;
    digits = digits.substr(digits.size() - 15);

    std::array<std::string, 5> texts;
    int last = -1;
    for (int g = 0; g < 5; ++g) {
        const int h = digits[g * 3] - '0';
        const int t = digits[g * 3 + 1] - '0';
        const int u = digits[g * 3 + 2] - '0';
        texts[g] = GroupWords(h, t, u);
        if (g < 4 && !texts[g].empty()) {
            const bool one = h == 0 && t == 0 && u == 1;
            texts[g] += std::string(" ") + kScales[g][one ? 0 : 1];
        }
        if (!texts[g].empty()) last = g;
    }
    std::string result;
    bool earlier = false;
    for (int g = 0; g <= last; ++g) {
        if (g == last && earlier) result += "e ";
        result += texts[g];
        if (!texts[g].empty()) earlier = true;
    }
    if (result.rfind("um mil", 0) == 0 && result.rfind("um milh", 0) != 0) result.erase(0, 3);
    return result;
}

std::string NumberWordFile(std::string_view word) {
    std::string plain(word);
    for (char& c : plain) {
        if (static_cast<uint8_t>(c) == kATilde) c = 'a';
        if (static_cast<uint8_t>(c) == kOTilde) c = 'o';
    }
    if (plain == "dezessete") plain = "dezeset";
    return ("_" + plain).substr(0, 8);
}

NumberSpeaker::NumberSpeaker(SpeechLayer& layer)
    : layer_(layer), buffer_(kHeader + kBufferSamples, '\0') {}

void NumberSpeaker::PlayBuffer() {
    if (length_ == 0) return;
    auto* image = reinterpret_cast<uint8_t*>(buffer_.data());
    wave::MakeWaveHeader(image, static_cast<uint32_t>(length_), 11025, 8, 1);
    layer_.PlayImageAndWait(image, kHeader + length_);
    while (layer_.SpeechBusy())
        layer_.WaitMessage();
    length_ = 0;
}

void NumberSpeaker::SpeakNumberWords(std::string_view words, bool feminine) {
    const std::string text = std::string(words) + " *";
    const size_t sentinel = text.size() - 1;
    const std::string folder = layer_.Database().LettersFolder();
    length_ = 0;
    size_t pos = 0;
    for (;;) {
        while (pos < sentinel && text[pos] == ' ')
            ++pos;
        if (pos >= sentinel) break;
        const size_t end = text.find(' ', pos);
        std::string name = NumberWordFile(text.substr(pos, end - pos));
        // Only a last word that ends the text itself takes the feminine form.
        if (feminine && end == sentinel - 1) {
            if (name == "_um") name = "_uma";
            if (name == "_dois") name = "_duas";
        }
        pos = end;
        AppendWordFile(folder + name + ".wav");
    }
    PlayBuffer();
}

void NumberSpeaker::AppendWordFile(const std::string& file) {
    // Only a regular file opens as a word: a folder of that name would give a size it never
    // delivers, splitting the number's sound for nothing.
    const platform::DataFile word = platform::OpenDataFile(layer_.Paths().ToNative(file));
    if (!word) return;
    std::FILE* f = word.get();
    // Word files: a 44-byte header, taken for granted, then 8-bit mono samples at 11 025 Hz.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        const size_t samples =
            size > static_cast<long>(kHeader) ? static_cast<size_t>(size) - kHeader : 0;
        if (length_ + samples > kBufferSamples) PlayBuffer();
        std::fseek(f, static_cast<long>(kHeader), SEEK_SET);
        // A word longer than the whole buffer is played on its own, piece by piece.
        size_t left = samples;
        while (left > 0) {
            const size_t room = kBufferSamples - length_;
            const size_t want = left < room ? left : room;
            const size_t got = std::fread(buffer_.data() + kHeader + length_, 1, want, f);
            length_ += got;
            left = got == want ? left - got : 0;
            if (left > 0) PlayBuffer();
        }
    }
}

void NumberSpeaker::SayTime() {
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    layer_.Console().GetClockTime(hour, minute, second, hundredths);
    SpeakNumberWords(NumberWords(hour), true);
    layer_.Sounds().PlaySound(hour == 0 || hour == 1 ? "_hora" : "_horas");
    if (minute != 0) {
        SpeakNumberWords(NumberWords(minute), false);
        layer_.Sounds().PlaySound(minute == 1 ? "_minuto" : "_minutos");
    }
}

}  // namespace speech
