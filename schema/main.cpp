// zelmo-schema: checks a schema file, runs it, writes its container unit, or
// draws it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/MainBlock.h"
#include "schema/Draw.h"
#include "schema/Generator.h"
#include "schema/Runner.h"

namespace {

// Goes to standard output when asked for by --help, and to standard error after the message of
// BadUsage.
constexpr char Usage[] =
    "Usage: zelmo-schema check FILE\n"
    "       zelmo-schema run [--trace DEST] FILE [ARG...]\n"
    "       zelmo-schema generate FILE [-o DIR] [--unit-name NAME] [--depfile FILE]\n"
    "       zelmo-schema draw FILE [-o OUT]\n"
    "       zelmo-schema --help | --version\n"
    "\n"
    "A schema file (TOML) names a program's elements, their properties and their\n"
    "links.\n"
    "  check     reports every error as FILE:LINE:COLUMN: error: ..., and every\n"
    "            warning as FILE:LINE:COLUMN: warning: ... (a schema with warnings\n"
    "            only is good: every command takes it)\n"
    "  run       builds the program from the file and runs it; ARG... are the\n"
    "            program's own arguments (\"/ih\" shows the information box);\n"
    "            --trace writes every trace as a JSON line to DEST, a file or -\n"
    "            for standard output (as the environment variable ZELMO_TRACE)\n"
    "  generate  writes the program's container unit, zeNAME.h and zeNAME.cpp,\n"
    "            into DIR (the current directory by default); --unit-name names\n"
    "            them NAME.h and NAME.cpp instead, with NAME_main.h, which gives\n"
    "            the container the names TProgramContainer and ProgramContainer;\n"
    "            --depfile writes the files it was made from, for the build\n"
    "  draw      draws the elements and links as SVG, PNG or DOT, by OUT's\n"
    "            extension (.svg, .png, .dot); SVG on standard output without -o\n"
    "Exit status: 0 on success, 2 for bad usage or a schema with errors.\n";

// Returns the exit status itself, so that a caller can print the message and leave in one
// statement.
int BadUsage(const std::string& message) {
    std::cerr << "zelmo-schema: " << message << "\n" << Usage;
    return 2;
}

// Reads the file; prints its warnings and errors (the first 50 of each) in
// file order, and returns false when there are errors.
bool Load(const std::string& file, TSchemaResult& result) {
    result = ReadSchemaFile(file);
    const auto& errors = result.Errors;
    const auto& warnings = result.Warnings;
    std::size_t errorsShown = std::min(errors.size(), MaxReportedErrors);
    std::size_t warningsShown = std::min(warnings.size(), MaxReportedErrors);
    // Merges the two lists, which works because each is in file order already. Both are cut to
    // their limit first, so the loop ends at the shown counts and not at the sizes.
    for (std::size_t e = 0, w = 0; e < errorsShown || w < warningsShown;) {
        // The test for e == errorsShown comes before errors[e] is read, and lets the remaining
        // warnings through. The comparison is strict, so at equal positions the error goes first:
        // a warning at 3:2 precedes an error at 3:5, one at 3:5 follows it.
        bool warningFirst =
            w < warningsShown && (e == errorsShown || std::tie(warnings[w].Pos.Line, warnings[w].Pos.Column) <
                                                          std::tie(errors[e].Pos.Line, errors[e].Pos.Column));
        if (warningFirst)
            std::cerr << FormatSchemaWarning(file, warnings[w++]) << "\n";
        else
            std::cerr << FormatSchemaError(file, errors[e++]) << "\n";
    }
    if (warnings.size() > warningsShown)
        std::cerr << PrintableText(file) << ": " << warnings.size() - warningsShown << " more warnings not shown\n";
    if (errors.size() > errorsShown)
        std::cerr << PrintableText(file) << ": " << errors.size() - errorsShown << " more errors not shown\n";
    // Warnings alone still give true. After false the caller must not use result.Schema.
    return errors.empty();
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so a full disk may show in the stream's state only
    // now; a test before this line could miss it.
    out.close();
    if (!out) {
        std::cerr << "zelmo-schema: cannot write " << path.string() << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

// Make's rule syntax: blanks and # escaped with a backslash.
std::string DepfilePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// An option's name and the caller's variable that receives its value. The variable holds the
// default beforehand and keeps it when the option is not given.
struct TOption {
    const char* name;
    std::string* value;
};

// Reads a command's arguments: one schema file ("-" is one too) and the
// options given, each with a value. 0, or the exit code of bad usage, said.
int ReadFileArguments(const std::vector<std::string>& args, const std::string& command,
                      std::initializer_list<TOption> options, std::string& file) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Names match whole, so "--depfile=x" is not found here and ends as an unknown option.
        // Options may stand before or after the file, and the last of a repeated one wins.
        auto option = std::find_if(options.begin(), options.end(), [&](const TOption& o) { return args[i] == o.name; });
        if (option != options.end()) {
            // The next argument is taken as the value whatever it looks like: "-o --depfile" names
            // a directory "--depfile".
            if (i + 1 == args.size()) return BadUsage(args[i] + " needs a value");
            *option->value = args[++i];
        } else if (args[i].starts_with("-") && args[i] != "-") {
            return BadUsage("unknown option " + args[i]);
        } else if (file.empty()) {
            file = args[i];
        } else {
            return BadUsage(command + " takes one schema file");
        }
    }
    // An empty argument leaves file empty, so it counts as no file.
    return file.empty() ? BadUsage(command + " needs a schema file") : 0;
}

// Nothing is written until the arguments and the schema have passed, each of which fails with 2; a
// file that cannot be written gives 1.
int Generate(const std::vector<std::string>& args) {
    std::string file, dir = ".", depfile, unitName;
    if (int bad = ReadFileArguments(args, "generate",
                                    {{"-o", &dir}, {"--depfile", &depfile}, {"--unit-name", &unitName}}, file))
        return bad;
    // The name is joined to dir below, and a separator in it would put the files elsewhere. Empty
    // passes: it means that no name was given.
    if (unitName.find_first_of("/\\") != std::string::npos || unitName == "." || unitName == "..")
        return BadUsage("--unit-name takes a file name, not a path: " + unitName);
    TSchemaResult result;
    if (!Load(file, result)) return 2;
    TGeneratedUnit unit = GenerateUnit(result.Schema, unitName);
    std::error_code ec;
    // The error code keeps this call from throwing and is not looked at: if the directory cannot
    // be made, WriteFile fails on the first file and reports it.
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path out = dir;
    std::filesystem::path header = out / (unit.Name + ".h"), source = out / (unit.Name + ".cpp");
    std::filesystem::path mainHeader = out / (unit.Name + "_main.h");
    if (!WriteFile(header, unit.Header) || !WriteFile(source, unit.Source)) return 1;
    if (!unitName.empty() && !WriteFile(mainHeader, unit.MainHeader)) return 1;
    if (!depfile.empty()) {
        // One rule with the written files as targets. For "a.toml -o gen --unit-name U" run in /w
        // it reads "gen/U.cpp gen/U.h gen/U_main.h: /w/a.toml", then the icon files. Targets keep
        // the form of -o, while the prerequisites are absolute.
        std::string rule = DepfilePath(source.string()) + " " + DepfilePath(header.string());
        if (!unitName.empty()) rule += " " + DepfilePath(mainHeader.string());
        rule += ": " + DepfilePath(std::filesystem::absolute(file).string());
        for (const TSchemaIcon& icon : result.Schema.Icons)
            for (const std::string& f : icon.Files) (rule += ' ') += DepfilePath(f);
        if (!WriteFile(depfile, rule + "\n")) return 1;
    }
    return 0;
}

int Draw(const std::vector<std::string>& args) {
    std::string file, out;
    if (int bad = ReadFileArguments(args, "draw", {{"-o", &out}}, file)) return bad;
    std::optional<TPictureFormat> format = TPictureFormat::Svg;
    // PictureFormatOf gives no format for an empty name, so standard output must keep the default
    // set above.
    if (!out.empty()) format = PictureFormatOf(out);
    if (!format) return BadUsage("cannot tell the format of " + out + ": name it .svg, .png or .dot");
    // A bad schema leaves no picture behind, not even an empty file.
    TSchemaResult result;
    if (!Load(file, result)) return 2;
    TPicture picture = DrawSchema(result.Schema, *format);
    // The schema was good but could not be drawn, hence status 1 and not 2. OUT has not been
    // opened yet, so an older picture there stays.
    if (!picture.Error.empty()) {
        std::cerr << "zelmo-schema: cannot draw " << PrintableText(file) << ": " << picture.Error << "\n";
        return 1;
    }
    if (out.empty()) {
        std::cout.write(picture.Data.data(), static_cast<std::streamsize>(picture.Data.size()));
        // Flushed before the stream is tested, so that a failed write reaches the exit status.
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    return WriteFile(out, picture.Data) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return BadUsage("no command");
    // A reference into args: the erase under "run" starts after element 0 and so leaves it valid.
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << Usage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "zelmo-schema " ZELMO_VERSION "\n";
        return 0;
    }
    if (command == "check") {
        // The count includes the command itself. No options are read here, so a name that begins
        // with "-" is taken as the file.
        if (args.size() != 2) return BadUsage("check takes one schema file");
        TSchemaResult result;
        return Load(args[1], result) ? 0 : 2;
    }
    if (command == "generate") return Generate({args.begin() + 1, args.end()});
    if (command == "draw") return Draw({args.begin() + 1, args.end()});
    if (command == "run") {
        // args[i] is argv[i + 1]. In "run a.toml x" the file is argv[2]; in "run --trace t a.toml
        // x" it is argv[4], and the program's arguments start at argv[5].
        int first = 2;  // the schema file's place in argv
        // Looked for only right after "run"; a --trace behind the schema file belongs to the
        // program.
        if (args.size() > 1 && args[1] == "--trace") {
            if (args.size() < 3) return BadUsage("--trace needs a destination");
            // The last argument makes this replace a value inherited from the environment.
            setenv("ZELMO_TRACE", args[2].c_str(), 1);
            // Drops the option and its destination, so that args[1] is the schema file in both
            // forms.
            args.erase(args.begin() + 1, args.begin() + 3);
            first = 4;
        }
        if (args.size() < 2) return BadUsage("run needs a schema file");
        // Checked before anything starts: a bad schema opens no window and
        // touches no settings.
        static TSchemaResult result;
        if (!Load(args[1], result)) return 2;
        // The program sees its own arguments only: ParamStr(1) is the first
        // argument after the schema file.
        std::vector<char*> programArgs{argv[0]};
        for (int i = first + 1; i < argc; ++i) programArgs.push_back(argv[i]);
        // Ends the array as argv itself ends. The count passed on leaves this entry out, and the
        // vector outlives the call of MainBlock.
        programArgs.push_back(nullptr);
        PlatformStartup(static_cast<int>(programArgs.size() - 1), programArgs.data());
        WinVCL_Startup();
        zeSimpleForm_Startup();
        // Added before MainBlock builds the elements, whose properties may name these icons.
        AddSchemaIcons(result.Schema);
        // No return follows, so this branch counts on MainBlock to end the process; otherwise
        // control would reach the unknown command error below.
        MainBlock(SchemaProgram, result.Schema);
    }
    return BadUsage("unknown command " + command);
}
