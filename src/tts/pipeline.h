// The engine's stages, from text to MBROLA lines, as a table of named stages over one
// structure, so that the first N of them can run alone and show what each made:
//
//   normalise   numbers, symbols, spelled words and abbreviations as words
//   tokens      words and punctuation marks with their key classes
//   patterns    an intonation pattern for each token
//   phonemes    the phoneme list: each word through the exceptions, stress and letter rules
//   pho         the MBROLA lines: durations, pitch points, bridged diphones
#pragma once

#include <string>
#include <string_view>

#include "tts/dictionaries.h"
#include "tts/letter_rules.h"
#include "tts/message_sink.h"
#include "tts/normaliser.h"
#include "tts/phoneme_lines.h"
#include "tts/prosody_config.h"
#include "tts/text_bytes.h"
#include "tts/transcriber.h"

namespace tts {

// The five data files' tables.
struct VoiceTables {
    LetterRules rules;
    ExceptionDictionary exceptions;
    AbbreviationTable abbreviations;
    ProsodyConfig prosody;
    DiphoneList diphones;
};

// The native paths of the five data files.
struct DataFiles {
    std::string nrl, exc, abr, pro, dfn;
};

// The five data files, in the order the engine loads them.
enum class DataFile { Rules, Exceptions, Abbreviations, Prosody, Diphones };

// Loads the five files in the engine's order (rules, exceptions, abbreviations, prosody,
// diphones). false at the first that fails, with the engine's text for it in `error`.
bool LoadVoiceTables(VoiceTables& tables, const DataFiles& files, const MessageSink& show,
                     std::string& error);
// Loads one file into its table and leaves the other four as they are: a tool that tries many
// versions of one file reads the others once. false, with the engine's text for the file in
// `error`, when it fails.
bool LoadVoiceTable(VoiceTables& tables, DataFile file, const std::string& native,
                    const MessageSink& show, std::string& error);

// One text on its way through the stages.
struct Utterance {
    std::string text;
    std::string normalised;
    Lines tokens;
    Lines patterns;
    Lines phonemes;
    Lines lines;
};

enum class Stage { Normalise, Tokens, Patterns, Phonemes, Pho };

class Pipeline {
  public:
    explicit Pipeline(const VoiceTables& tables)
        : tables_(tables),
          normaliser_(tables.abbreviations),
          transcriber_(tables.rules, tables.exceptions),
          lineBuilder_(tables.prosody, tables.diphones) {}

    // Runs the stages from the first through `last` on `utterance.text`.
    void Run(Utterance& utterance, Stage last, double speed_factor = 1.0,
             double pitch_factor = 1.0);
    // The stage of a name ("normalise", "tokens", "patterns", "phonemes", "pho"); false when
    // there is none.
    static bool FindStage(std::string_view name, Stage& stage);
    // The stage's output, one line an entry.
    static Lines Output(const Utterance& utterance, Stage stage);

    const Transcriber& transcriber() const { return transcriber_; }

  private:
    const VoiceTables& tables_;
    Normaliser normaliser_;
    Transcriber transcriber_;
    PhonemeLineBuilder lineBuilder_;
};

}  // namespace tts
