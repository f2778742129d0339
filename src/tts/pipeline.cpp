#include "tts/pipeline.h"

#include "tts/tokeniser.h"

namespace tts {
namespace {

struct StageName {
    const char* name;
    Stage stage;
};

constexpr StageName kStages[] = {
    {"normalise", Stage::Normalise}, {"tokens", Stage::Tokens}, {"patterns", Stage::Patterns},
    {"phonemes", Stage::Phonemes},   {"pho", Stage::Pho},
};

}  // namespace

bool LoadVoiceTables(VoiceTables& tables, const DataFiles& files, const MessageSink& show,
                     std::string& error) {
    tables.rules.ReleaseRules();
    tables.diphones.ReleaseDiphones();
    const bool rules = tables.rules.LoadRules(files.nrl);
    const bool exceptions = tables.exceptions.LoadExceptions(files.exc, show);
    if (!rules || !exceptions) {
        error = Cp1252("Erro na base de dados de português");
        return false;
    }
    if (!tables.abbreviations.LoadAbbreviations(files.abr, show)) {
        error = "Erro no arquivo de abreviaturas";
        return false;
    }
    if (!tables.prosody.LoadProsody(files.pro, show) || !tables.diphones.LoadDiphones(files.dfn)) {
        error = Cp1252("Erro no arquivo de prosódia");
        return false;
    }
    return true;
}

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
