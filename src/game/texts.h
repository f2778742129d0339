// What the game writes and says, in Windows-1252 bytes (accented letters as escapes; a literal
// is split where the next letter would extend the escape).
#pragma once

#include <array>
#include <string_view>

namespace game::text {

inline constexpr std::string_view kTitle = "Duplora";
inline constexpr std::string_view kFirstLine = "Duplora - O jogo da mem\xf3ria";
// Split because 'e' is a hex digit: written as one literal, "\xf5es" would read as a single
// escape.
inline constexpr std::string_view kAskInstructions =
    "Deseja instru\xe7\xf5"
    "es?";
inline constexpr std::string_view kGenerating = "Gerando tabuleiro...";
inline constexpr std::string_view kReviewHelp =
    "Use as setas para conhecer o tabuleiro, ESC termina a revis\xe3o.";

inline constexpr std::string_view kChooseBoard = "Selecione um tabuleiro para o jogo:";
inline constexpr std::string_view kPress = "Tecle:";
// Entry k goes with menu key k, the key that ChooseBoard sends; each board has an even number of
// cards, so that every object can have its twin.
inline constexpr std::array<std::string_view, 3> kBoardMenu = {
    "1 para 4x4 - 16 pe\xe7"
    "as",
    "2 para 6x5 - 30 pe\xe7"
    "as",
    "3 para9x6 - 54 pe\xe7"
    "as",
};

inline constexpr std::string_view kListMissing = "N\xe3o achei o arquivo de objetos.";
// The limit of 250 is the same one the instructions give for the object list.
inline constexpr std::string_view kListTooLong =
    "O arquivo do \xedndice de palavras ultrapassou 250 palavras.";
inline constexpr std::string_view kListEmpty = "O arquivo do \xedndice de palavras est\xe1 vazio.";
inline constexpr std::string_view kListTooShort =
    "O arquivo do \xedndice de palavras tem poucas palavras para este tabuleiro.";
// This text and the next end in ": " so that the reason or the path can be appended to them.
inline constexpr std::string_view kListUnreadable = "N\xe3o consegui ler o arquivo de objetos: ";
inline constexpr std::string_view kSoundFolderMissing = "Pasta de sons n\xe3o encontrada: ";

// The score is written as prefix, number and suffix, for example "Voc\xea fez: 12 tentativas".
inline constexpr std::string_view kScorePrefix = "Voc\xea fez: ";
inline constexpr std::string_view kScoreSuffix = " tentativas";
inline constexpr std::string_view kThanks = "Obrigado por jogar o Duplora.";
inline constexpr std::string_view kEnd = "Fim do Duplora.";

// The instructions, one entry a line; an empty entry is an empty line written without speech.
inline constexpr std::array<std::string_view, 30> kInstructions = {
    "O jogo apresenta um tabuleiro com uma quantidade",
    "de linhas e colunas escolhidas por voc\xea.",
    "",
    "Cada coluna apresenta um objeto.",
    "",
    "O objetivo do jogo \xe9 formar pares de dois objetos",
    "iguais no tabuleiro, os quais d\xe9vem serem procurados pelo jogador",
    "",
    "Em todo o tabuleiro, sempre existir\xe3o dois objetos",
    "iguais,",
    "",
    "Usa-se as setas para percorrer o tabuleiro.",
    "",
    "Comandos durante o jogo:",
    "",
    "K - Informa coluna atual na linha.",
    "L - Informa a linha atual.",
    "Enter - Marca uma carta para compara\xe7\xe3o.",
    "Se Enter for usado em uma carta previamente marcada,",
    "ela ser\xe1 desmarcada.",
    "",
    "Ao gerar o tabuleiro, ele ser\xe1 apresentado jogador.",
    "",
    "Enter sempre \xe9 utilizado para marcar um bloco qualquer",
    "no tabuleiro e para marcar o bloco a ser comparado com o primeiro",
    "marcado.",
    "",
    "O jogo trabalha com um \xedndice de objetos, no arquivo",
    "C:\\tarvel\\duplora.mem. Este arquivo pode ser alterado pelo usu\xe1rio",
    "e pode receber at\xe9 250 objetos.",
};

}  // namespace game::text
