/*
 * Turns the program's arguments into a single Request and supplies the texts answered for help,
 * version and an unknown argument. ParseArguments decides the request through RequestOf, and the
 * caller picks the matching text function.
 */
#include "app/command_line.h"

namespace app {

#ifndef DUPLORA_VERSION
// Without a version from the build, VersionText gives "Duplora 0\n".
#define DUPLORA_VERSION "0"
#endif

namespace {

// Only these exact spellings match: "--HELP" or "--help=1" are Unknown. Play never comes from
// here; it only comes from an empty argument list.
Request RequestOf(const std::string& option) {
    if (option == "--help" || option == "-h") return Request::Help;
    if (option == "--version") return Request::Version;
    return Request::Unknown;
}

}  // namespace

// Examples: {} gives Play; {"-h"} gives Help; {"--version", "x"} gives Unknown with "x"; {"x",
// "--help"} gives Unknown with "x". The argument kept is always the first one not accepted.
Arguments ParseArguments(const std::vector<std::string>& args) {
    if (args.empty()) return {};
    const Request first = RequestOf(args[0]);
    if (first == Request::Unknown) return {Request::Unknown, args[0]};
    if (args.size() > 1) return {Request::Unknown, args[1]};
    return {first, {}};
}

std::string HelpText() {
    return "Uso: duplora [--help | --version]\n"
           "\n"
           "Duplora, o jogo da mem\u00f3ria que fala. Ande pelas cartas com as setas, ou\u00e7a "
           "cada uma,\n"
           "marque duas com Enter e ache todos os pares. Qualquer tecla corta a fala.\n"
           "\n"
           "Teclas: as setas andam; Enter marca uma carta; K diz a coluna; L diz a linha;\n"
           "F8 diz a hora; ESC termina a revis\u00e3o e, no jogo, termina a partida.\n"
           "Na janela, Ctrl+Shift+F11 liga o teclado braille e Ctrl+Shift+F12 o desliga.\n"
           "\n"
           "O jogo abre numa janela quando h\u00e1 \u00e1rea de trabalho; sen\u00e3o, no "
           "terminal\n"
           "(de pelo menos 80 colunas e 25 linhas).\n"
           "\n"
           "Vari\u00e1veis de ambiente:\n"
           "  DUPLORA_FRONTEND=window    sempre na janela\n"
           "  DUPLORA_FRONTEND=terminal  sempre no terminal\n"
           "  KORVAL_DRIVE_C=PASTA       a pasta que faz o papel do disco C: do jogo\n"
           "\n"
           "Arquivos (com o jogo instalado, sem KORVAL_DRIVE_C):\n"
           "  ~/.local/share/duplora/drive/tarvel/duplora.mem   a lista de palavras\n"
           "  ~/.local/share/duplora/drive/WINDOWS/KORVAL.INI   a configura\u00e7\u00e3o: voz, "
           "velocidade, cores\n"
           "  ~/.local/state/duplora/duplora.log                o que o terminal n\u00e3o "
           "mostrou\n"
           "(~/.local/share e ~/.local/state, ou XDG_DATA_HOME e XDG_STATE_HOME quando "
           "definidas.)\n"
           "\n"
           "Op\u00e7\u00f5es:\n"
           "  -h, --help   mostra esta ajuda e termina\n"
           "  --version    mostra a vers\u00e3o e termina\n"
           "\n"
           "Mais em man duplora e no guia LEIAME.md.\n";
}

std::string VersionText() {
    return std::string("Duplora ") + DUPLORA_VERSION + "\n";
}

// The argument is inserted as given. A second line points to --help, and both lines end in a
// newline.
std::string UnknownArgumentText(const std::string& argument) {
    return "duplora: argumento desconhecido: " + argument +
           "\nUse duplora --help para ver o que o jogo aceita.\n";
}

}  // namespace app
