// Byte-level text helpers of the text-to-speech engine, whose texts are Windows-1252: the
// letter classes of its tokeniser, upper and lower case, trimming, and texts written in the
// sources as UTF-8 literals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tts {

// `letters`: A-Z, a-z and the accented letters À Á Â Ã Ç É Ê Ì Í Ñ Ó Ô Õ Ù Ú Ü in both cases.
bool IsLetter(char c);
// `consonants`: B C D F G H J K L M N P Q R S T V W X Y Z, Ç Ñ, in both cases.
bool IsConsonant(char c);
bool IsDigit(char c);
// The blank and the marks ! ( ) , . : ; ? that normalisation keeps and the phoneme stage turns
// into pauses.
bool IsPauseMark(char c);

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
char LowerByte(char c);
// Without blanks and control characters (bytes up to 32) at either end.
std::string_view Trim(std::string_view text);

using Lines = std::vector<std::string>;

// Reads the lines of a text file: LF or CR LF ends a line, a last line without an end counts.
// false when the file cannot be read (only a regular file opens).
bool ReadTextLines(const std::string& native, Lines& lines);

// The Windows-1252 form of a text written in the sources as UTF-8.
std::string Cp1252(std::string_view utf8);

}  // namespace tts
