/*
 * Loads the voice's five tables and runs one text through the stages in their fixed order,
 * stopping after a chosen one. LoadVoiceTables empties the rules and diphones, then hands each
 * file to LoadVoiceTable, which calls that table's own loader and on failure writes the file's
 * message into error. Pipeline::Run fills the Utterance fields one stage at a time, each from the
 * field before it. FindStage turns a stage name into a Stage through kStages, and Output returns
 * the field a stage filled.
 */
#include "tts/pipeline.h"

#include "tts/tokeniser.h"

namespace tts {
namespace {

struct StageName {
    const char* name;
    Stage stage;
};

// FindStage compares these names exactly, with case; "pho" is the only name that differs from its
// enumerator.
constexpr StageName kStages[] = {
    {"normalise", Stage::Normalise}, {"tokens", Stage::Tokens}, {"patterns", Stage::Patterns},
    {"phonemes", Stage::Phonemes},   {"pho", Stage::Pho},
};

}  // namespace

bool LoadVoiceTables(VoiceTables& tables, const DataFiles& files, const MessageSink& show,
                     std::string& error) {
    // Emptied before any load, so if the chain stops before the diphone file, the list stays empty
    // rather than keeping a previous voice's diphones.
    tables.rules.ReleaseRules();
    tables.diphones.ReleaseDiphones();
    // The exceptions load even when the rules do not: both failures read the same.
    const bool rules = LoadVoiceTable(tables, DataFile::Rules, files.nrl, show, error);
    const bool exceptions = LoadVoiceTable(tables, DataFile::Exceptions, files.exc, show, error);
    // From here && stops at the first failure, so the later tables are not loaded and keep what
    // they held, and error holds the failing file's text.
    return rules && exceptions &&
           LoadVoiceTable(tables, DataFile::Abbreviations, files.abr, show, error) &&
           LoadVoiceTable(tables, DataFile::Prosody, files.pro, show, error) &&
           LoadVoiceTable(tables, DataFile::Diphones, files.dfn, show, error);
}

bool LoadVoiceTable(VoiceTables& tables, DataFile file, const std::string& native,
                    const MessageSink& show, std::string& error) {
    bool loaded = false;
    switch (file) {
        case DataFile::Rules:
            loaded = tables.rules.LoadRules(native);
            break;
        case DataFile::Exceptions:
            loaded = tables.exceptions.LoadExceptions(native, show);
            break;
        case DataFile::Abbreviations:
            loaded = tables.abbreviations.LoadAbbreviations(native, show);
            break;
        case DataFile::Prosody:
            loaded = tables.prosody.LoadProsody(native, show);
            break;
        case DataFile::Diphones:
            loaded = tables.diphones.LoadDiphones(native);
            break;
    }
    if (loaded) return true;
    // Rules and exceptions share one text, as do prosody and diphones, so the message alone does
    // not tell which of the pair failed.
    switch (file) {
        case DataFile::Rules:
        case DataFile::Exceptions:
            error = Cp1252("Erro na base de dados de português");
            break;
        case DataFile::Abbreviations:
            error = "Erro no arquivo de abreviaturas";
            break;
        case DataFile::Prosody:
        case DataFile::Diphones:
            error = Cp1252("Erro no arquivo de prosódia");
            break;
    }
    return false;
}

// When last stops early, the fields of later stages keep whatever an earlier Run left in them;
// with last == Tokens only normalised and tokens are rewritten.
void Pipeline::Run(Utterance& utterance, Stage last, double speed_factor, double pitch_factor) {
    utterance.normalised = normaliser_.NormaliseText(utterance.text);
    if (last == Stage::Normalise) return;
    utterance.tokens = Tokenise(utterance.normalised, tables_.prosody);
    if (last == Stage::Tokens) return;
    utterance.patterns = AssignPatterns(utterance.tokens, tables_.prosody);
    if (last == Stage::Patterns) return;
    utterance.phonemes = transcriber_.Transcribe(utterance.patterns);
    if (last == Stage::Phonemes) return;
    utterance.lines =
        lineBuilder_.BuildPhonemeLines(utterance.phonemes, speed_factor, pitch_factor);
}

// On no match, stage is left as it was.
bool Pipeline::FindStage(std::string_view name, Stage& stage) {
    for (const StageName& entry : kStages) {
        if (name == entry.name) {
            stage = entry.stage;
            return true;
        }
    }
    return false;
}

Lines Pipeline::Output(const Utterance& utterance, Stage stage) {
    switch (stage) {
        case Stage::Normalise:
            return {utterance.normalised};
        case Stage::Tokens:
            return utterance.tokens;
        case Stage::Patterns:
            return utterance.patterns;
        case Stage::Phonemes:
            return utterance.phonemes;
        case Stage::Pho:
            return utterance.lines;
    }
    return {};
}

}  // namespace tts
