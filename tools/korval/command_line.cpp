// Options, texts and paths shared by the commands.
#include "command_line.h"

#include "app/program.h"
#include "platform/data_file.h"
#include "platform/text_encoding.h"

namespace korval {

// Returns a copy of the value stored for `name`. The name keeps its leading dashes, as in
// "--rules". An option given with an empty value is present and yields an empty string.
std::optional<std::string> CommandLine::Option(const std::string& name) const {
    const auto found = options.find(name);
    if (found == options.end()) return std::nullopt;
    return found->second;
}

std::string CommandLine::Text() const {
    std::string joined;
    for (const std::string& argument : arguments) {
        if (!joined.empty()) joined += ' ';
        joined += argument;
    }
    // The joined text is converted in one call, so if any argument is not valid UTF-8, no argument
    // is converted and all of them pass through as bytes.
    return ProgramText(joined);
}

bool ParseCommandLine(const std::vector<std::string>& args, const std::set<std::string>& allowed,
                      CommandLine& line, std::string& error) {
    bool options_end = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", any text that does not start with "--", and everything after a bare "--" are
        // arguments, kept in their order.
        if (options_end || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            line.arguments.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        const size_t equals = arg.find('=');
        // With no '=' the name is the whole text; "--rules=a.rgr" gives the name "--rules" and the
        // value "a.rgr".
        const std::string name = arg.substr(0, equals);
        if (allowed.count(name) == 0) {
            error = "unknown option " + name;
            return false;
        }
        if (equals != std::string::npos) {
            line.options[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next entry is taken as the value even when it starts with "--". A repeated
            // option keeps its last value.
            line.options[name] = args[++i];
        } else {
            error = "option " + name + " needs a value";
            return false;
        }
    }
    return true;
}

std::string ProgramText(std::string_view text) {
    if (platform::IsValidUtf8(text)) return platform::Utf8ToCp1252(text);
    return std::string(text);
}

std::string TerminalText(std::string_view text) {
    return platform::Cp1252ToUtf8(text);
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    return platform::ReadDataFile(path, bytes);
}

platform::Paths GamePaths(std::map<char, std::string> drives) {
    platform::Paths paths(std::move(drives));
    paths.SetCurrentDirectory(app::StartFolder(paths));
    return paths;
}

}  // namespace korval
