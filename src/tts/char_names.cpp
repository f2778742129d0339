/*
 * Builds a 256-entry table of character names once, on the first call, from three lists each
 * passed through Cp1252, and hands out references into it. Bytes 32..126 take kPrintable in code
 * order, 161..191 take kSigns, and 192..220 take kAccented; 224..252 copy the slot 32 below, so a
 * small accented letter shares its capital's name. Every other slot stays an empty string. The
 * table is a function-local static, so a returned reference stays valid for the rest of the
 * program.
 */
#include "tts/char_names.h"

#include <array>
#include <cstdint>

#include "tts/text_bytes.h"

namespace tts {
namespace {

// 32..126, in code order.
constexpr const char* kPrintable[] = {
    "espaço", "exclamação", "aspas", "sustenido", "cifrão", "porcento", "é comercial", "apóstrofo",
    "abre parênteses", "fecha parênteses", "asterisco", "mais", "vírgula", "traço", "ponto",
    "barra", "zéro", "um", "dois", "três", "quatro", "cinco", "seis", "séte", "oito", "nóve",
    "dois pontos", "ponto e vírgula", "menor que", "igual", "maior que", "interrogação", "arrôba",
    // A..Z
    "a", "bê", " sê", " dê", "é", "éfe", "jê", "agá", "i", "jóta", "cá", "éle", "ême", "êne", "ó",
    "pê", "quê", "érre", "ésse", "tê", "u", "vê", "dábliu", "xis", "ípsilon", "zê", "abre colchete",
    "barra invertida", "fecha colchete", "circunflexo", "sublinhado", "crase",
    // a..z
    "a", "bê", " sê", " dê", "é", "éfe", "jê", "agá", "i", "jota", "cá", "éle", "ême", "ene", "ó",
    "pê", "quê", "érre", "ésse", "tê", "u", "vê", "dábliu", "xis", "ípsilon", "zê", "abre chave",
    "barra vertical", "fecha chave", "til"};

// 161..191 (¡ to ¿).
constexpr const char* kSigns[] = {"exclamação reversa",
                                  "centavos de dólar",
                                  "libras",
                                  "símbolo de moeda",
                                  "iene",
                                  "barra interrompida",
                                  "parágrafo",
                                  "trema",
                                  "copyright",
                                  "ordinal feminino",
                                  "Aspas esquerdas",
                                  "negação",
                                  "hífen",
                                  "Marca registrada",
                                  "mácron",
                                  "grau",
                                  "mais ou menos",
                                  "elevado ao quadrado",
                                  "elevado ao cubo",
                                  "acento agudo",
                                  "mi",
                                  "pi",
                                  "ponto no meio",
                                  "cedilha",
                                  "expoente um",
                                  "ordinal masculino",
                                  "aspas direitas",
                                  "um quarto",
                                  "um meio",
                                  "três quartos",
                                  "interrogação reversa"};

// 192..220 (À to Ü); 224..252 take the same names.
constexpr const char* kAccented[] = {
    "A grave",   "A agudo",    "A circunflexo", "A com til",     "A com trema",   "A bola",
    "A É",       "Cê cedilha", "É grave",       "É agudo",       "É circunflexo", "É com trema",
    "I grave",   "I agudo",    "I circunflexo", "I com trema",   "Dê cortado",    "N com til",
    "Ó grave",   "Ó agudo",    "Ó circunflexo", "Ó com til",     "Ó tremado",     "vezes",
    "Ó cortado", "U grave",    "U agudo",       "U circunflexo", "U com trema"};

// Each size is tied to its byte range: 95 = 126 - 32 + 1, 31 = 191 - 161 + 1 and 29 = 220 - 192 +
// 1. If an entry is added or dropped, the build fails here instead of shifting every later name
// onto the wrong byte.
static_assert(std::size(kPrintable) == 95);
static_assert(std::size(kSigns) == 31);
static_assert(std::size(kAccented) == 29);

// Slots that are never written keep a default empty string: 0..31, 127, 128..160, 221..223 and
// 253..255 (32 + 95 stops before 127, 192 + 29 before 221, 224 + 29 before 253).
std::array<std::string, 256> BuildNames() {
    std::array<std::string, 256> names;
    for (size_t i = 0; i < std::size(kPrintable); ++i)
        names[32 + i] = Cp1252(kPrintable[i]);
    for (size_t i = 0; i < std::size(kSigns); ++i)
        names[161 + i] = Cp1252(kSigns[i]);
    for (size_t i = 0; i < std::size(kAccented); ++i) {
        names[192 + i] = Cp1252(kAccented[i]);
        // Copies the capital's name at the same offset: 'à' (224) takes index 0, "A grave",
        // exactly as 'À' (192) does.
        names[224 + i] = names[192 + i];
    }
    return names;
}

}  // namespace

const std::string& CharName(char c) {
    // Built once, on the first call; the language makes the initialization of a function-local
    // static happen only once, even when threads race to it.
    static const std::array<std::string, 256> names = BuildNames();
    // Casting through uint8_t keeps bytes 128..255 in that range where char is signed, so the
    // index always lies in 0..255.
    return names[static_cast<uint8_t>(c)];
}

}  // namespace tts
