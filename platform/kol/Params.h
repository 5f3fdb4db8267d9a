// The object library's command-line parameter reader.
//
// The process has an argument vector; the reader works on a Windows-style
// command line rebuilt from it: the arguments joined by one blank, an argument
// that is empty or contains a separator (a character with code 1 to 32)
// wrapped in double quotes. Parsing that line:
// - arguments are separated by runs of characters with codes 1 to 32;
// - a double-quoted stretch stays inside its argument, whatever it contains;
// - an argument of at least two characters that begins and ends with a double
//   quote loses those two quotes;
// - an empty pair of double quotes between arguments counts as a separator.
#pragma once

#include <string_view>

#include "platform/AnsiString.h"

namespace kol {

// Keeps the process arguments; called once at platform start-up.
void SetArgumentVector(int argc, char** argv);

// The command line rebuilt from the argument vector.
AnsiString CmdLine();
AnsiString JoinArguments(int argc, const char* const* argv);

// Argument index of the command line: 0 is the program, 1 the first
// argument. An index past the last argument gives the empty string.
AnsiString ParamStr(int index);
int ParamCount();

// The same on a given command line.
AnsiString ParamStrOf(std::string_view commandLine, int index);
int ParamCountOf(std::string_view commandLine);

}  // namespace kol
