// A stand-in for the system's `mbrola` program, with its command line, for the tests of the
// pipe renderer:
//
//   mbrola [-e] [-i] [-t T] [-f F] [-v V] DATABASE PHO_FILE OUTPUT_FILE
//
// Its database is a text file:
//
//   FAKE MBROLA DATABASE        first line
//   _ a k z                     the phonemes it knows, blank-separated (any later lines)
//
// Every phoneme line "p d [pos f0]..." gives d x T x 16 samples of value 100 x (the phoneme's
// place in the list, from 1) x V; an unknown phoneme is silence with -e and a fatal error
// without it; a line holding a CR is a fatal error, as is a duration that is not a number.
// "-" as PHO_FILE or OUTPUT_FILE is the standard stream; the output is raw 16-bit samples. -i
// prints "fake database" and the database's lines on the standard output first. With
// FAKE_MBROLA_LOG set, every run appends its arguments as one line to that file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Fatal(const std::string& message) {
    std::cerr << "Fatal error: " << message << std::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* log = std::getenv("FAKE_MBROLA_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << (i > 1 ? " " : "") << argv[i];
        out << "\n";
    }
    bool noError = false;
    bool info = false;
    double time = 1.0;
    double volume = 1.0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-e") {
            noError = true;
        } else if (arg == "-i") {
            info = true;
        } else if ((arg == "-t" || arg == "-f" || arg == "-v") && i + 1 < argc) {
            const double value = std::atof(argv[++i]);
            if (arg == "-t") time = value;
            if (arg == "-v") volume = value;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Fatal("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 3) return Fatal("usage: mbrola [options] DATABASE PHO_FILE OUTPUT_FILE");

    std::ifstream database(files[0]);
    std::string line;
    if (!std::getline(database, line) || line != "FAKE MBROLA DATABASE") {
        return Fatal("cannot open the database " + files[0]);
    }
    std::vector<std::string> phonemes;
    std::vector<std::string> lines;
    while (std::getline(database, line)) {
        lines.push_back(line);
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            phonemes.push_back(word);
    }
    if (info) {
        std::cout << "fake database\n";
        for (const std::string& l : lines)
            std::cout << l << "\n";
        std::cout.flush();
    }

    std::ifstream phoFile;
    if (files[1] != "-") {
        phoFile.open(files[1]);
        if (!phoFile) return Fatal("cannot open " + files[1]);
    }
    std::istream& pho = files[1] == "-" ? std::cin : phoFile;
    std::FILE* out = files[2] == "-" ? stdout : std::fopen(files[2].c_str(), "wb");
    if (out == nullptr) return Fatal("cannot write " + files[2]);

    int number = 0;
    while (std::getline(pho, line)) {
        ++number;
        if (line.find('\r') != std::string::npos)
            return Fatal("line " + std::to_string(number) + ": bad character");
        std::istringstream words(line);
        std::string phoneme;
        if (!(words >> phoneme) || phoneme[0] == ';' || phoneme == "#") continue;
        int duration = 0;
        if (!(words >> duration)) return Fatal("line " + std::to_string(number) + ": no duration");
        int place = 0;
        for (size_t i = 0; i < phonemes.size(); ++i) {
            if (phonemes[i] == phoneme) place = static_cast<int>(i) + 1;
        }
        if (place == 0 && !noError) {
            std::fflush(out);
            return Fatal("unknown phoneme " + phoneme);
        }
        const int16_t value = static_cast<int16_t>(100 * place * volume);
        const long count = static_cast<long>(duration * time * 16);
        for (long i = 0; i < count; ++i)
            std::fwrite(&value, sizeof value, 1, out);
    }
    std::fflush(out);
    if (out != stdout) std::fclose(out);
    return 0;
}
