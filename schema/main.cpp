// zelmo-schema: checks a schema file, runs it, or writes its container unit.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/MainBlock.h"
#include "schema/Generator.h"
#include "schema/Runner.h"

namespace {

constexpr char Usage[] =
    "Usage: zelmo-schema check FILE\n"
    "       zelmo-schema run FILE [ARG...]\n"
    "       zelmo-schema generate FILE [-o DIR] [--depfile FILE]\n"
    "       zelmo-schema --help | --version\n"
    "\n"
    "A schema file (TOML) names a program's elements, their properties and their\n"
    "links.\n"
    "  check     reports every error as FILE:LINE:COLUMN: error: ...\n"
    "  run       builds the program from the file and runs it; ARG... are the\n"
    "            program's own arguments (\"/ih\" shows the information box)\n"
    "  generate  writes the program's container unit, zeNAME.h and zeNAME.cpp,\n"
    "            into DIR (the current directory by default); --depfile writes\n"
    "            the files it was made from, for the build\n"
    "Exit status: 0 on success, 2 for bad usage or a schema with errors.\n";

int BadUsage(const std::string& message) {
    std::cerr << "zelmo-schema: " << message << "\n" << Usage;
    return 2;
}

// Reads the file; prints its errors (the first 50) and returns false when
// there are any.
bool Load(const std::string& file, TSchemaResult& result) {
    result = ReadSchemaFile(file);
    const auto& errors = result.Errors;
    for (std::size_t i = 0; i < errors.size() && i < MaxReportedErrors; ++i)
        std::cerr << FormatSchemaError(file, errors[i]) << "\n";
    if (errors.size() > MaxReportedErrors)
        std::cerr << file << ": " << errors.size() - MaxReportedErrors << " more errors not shown\n";
    return errors.empty();
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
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

int Generate(const std::vector<std::string>& args) {
    std::string file, dir = ".", depfile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--depfile") {
            if (i + 1 == args.size()) return BadUsage(args[i] + " needs a value");
            std::string& option = args[i] == "-o" ? dir : depfile;
            option = args[++i];
        } else if (args[i].starts_with("-") && args[i] != "-") {
            return BadUsage("unknown option " + args[i]);
        } else if (file.empty()) {
            file = args[i];
        } else {
            return BadUsage("generate takes one schema file");
        }
    }
    if (file.empty()) return BadUsage("generate needs a schema file");
    TSchemaResult result;
    if (!Load(file, result)) return 2;
    TGeneratedUnit unit = GenerateUnit(result.Schema);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path out = dir;
    std::filesystem::path header = out / (unit.Name + ".h"), source = out / (unit.Name + ".cpp");
    if (!WriteFile(header, unit.Header) || !WriteFile(source, unit.Source)) return 1;
    if (!depfile.empty()) {
        std::string rule = DepfilePath(source.string()) + " " + DepfilePath(header.string()) + ": " +
                           DepfilePath(std::filesystem::absolute(file).string());
        for (const TSchemaIcon& icon : result.Schema.Icons)
            for (const std::string& f : icon.Files) (rule += ' ') += DepfilePath(f);
        if (!WriteFile(depfile, rule + "\n")) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return BadUsage("no command");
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
        if (args.size() != 2) return BadUsage("check takes one schema file");
        TSchemaResult result;
        return Load(args[1], result) ? 0 : 2;
    }
    if (command == "generate") return Generate({args.begin() + 1, args.end()});
    if (command == "run") {
        if (args.size() < 2) return BadUsage("run needs a schema file");
        // Checked before anything starts: a bad schema opens no window and
        // touches no settings.
        static TSchemaResult result;
        if (!Load(args[1], result)) return 2;
        // The program sees its own arguments only: ParamStr(1) is the first
        // argument after the schema file.
        std::vector<char*> programArgs{argv[0]};
        for (int i = 3; i < argc; ++i) programArgs.push_back(argv[i]);
        programArgs.push_back(nullptr);
        PlatformStartup(static_cast<int>(programArgs.size() - 1), programArgs.data());
        WinVCL_Startup();
        zeSimpleForm_Startup();
        AddSchemaIcons(result.Schema);
        MainBlock(SchemaProgram, result.Schema);
    }
    return BadUsage("unknown command " + command);
}
