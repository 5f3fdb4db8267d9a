#include "platform/kol/Params.h"

#include <string>

namespace kol {
namespace {

AnsiString commandLine;
// The program's name is no argument: it is kept as given and never parsed,
// so a name with a double quote in it, or an empty one, cannot change the
// arguments. They are parsed from a line that stands the program in with one
// plain word.
AnsiString programName;
AnsiString argumentLine;

bool IsSeparator(char c) { return c >= 1 && c <= 32; }

// Moves pos past separators and empty quote pairs standing alone.
void SkipSeparators(std::string_view line, std::size_t& pos) {
    for (;;) {
        while (pos < line.size() && IsSeparator(line[pos])) ++pos;
        bool emptyPair = pos + 1 < line.size() && line[pos] == '"' && line[pos + 1] == '"' &&
                         (pos + 2 == line.size() || IsSeparator(line[pos + 2]));
        if (!emptyPair) return;
        pos += 2;
    }
}

// Reads the argument at pos (after SkipSeparators) and moves pos past it.
std::string_view ReadArgument(std::string_view line, std::size_t& pos) {
    std::size_t start = pos;
    bool quoted = false;
    while (pos < line.size() && (quoted || !IsSeparator(line[pos]))) {
        if (line[pos] == '"') quoted = !quoted;
        ++pos;
    }
    std::string_view argument = line.substr(start, pos - start);
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        argument = argument.substr(1, argument.size() - 2);
    return argument;
}

}  // namespace

AnsiString JoinArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        std::string_view argument = argv[i] ? argv[i] : "";
        bool wrap = argument.empty();
        for (char c : argument) wrap = wrap || IsSeparator(c);
        if (i > 0) line += ' ';
        if (wrap) line += '"';
        line += argument;
        if (wrap) line += '"';
    }
    return AnsiString(line);
}

void SetArgumentVector(int argc, char** argv) {
    commandLine = JoinArguments(argc, argv);
    programName = argc > 0 && argv[0] ? argv[0] : "";
    std::string line = "program";
    if (argc > 1) (line += ' ') += JoinArguments(argc - 1, argv + 1).view();
    argumentLine = AnsiString(line);
}

AnsiString CmdLine() { return commandLine; }

AnsiString ParamStrOf(std::string_view line, int index) {
    if (index < 0) return {};
    std::size_t pos = 0;
    for (int i = 0;; ++i) {
        SkipSeparators(line, pos);
        if (pos >= line.size()) return {};
        std::string_view argument = ReadArgument(line, pos);
        if (i == index) return AnsiString(argument);
    }
}

int ParamCountOf(std::string_view line) {
    std::size_t pos = 0;
    int count = -1;  // the program itself is not counted
    for (;;) {
        SkipSeparators(line, pos);
        if (pos >= line.size()) return count < 0 ? 0 : count;
        ReadArgument(line, pos);
        ++count;
    }
}

AnsiString ParamStr(int index) { return index == 0 ? programName : ParamStrOf(argumentLine.view(), index); }
int ParamCount() { return ParamCountOf(argumentLine.view()); }

}  // namespace kol
