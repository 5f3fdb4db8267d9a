// Paths and small helpers shared by the schema tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "schema/Schema.h"

namespace schematest {

inline const std::string SourceDir = ZELMO_SOURCE_DIR;
inline const std::string DataDir = SourceDir + "/tests/schema/data";

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The errors as the tool prints them, one a line, for readable failures.
inline std::string ErrorList(const TSchemaResult& result) {
    std::string out;
    for (const TSchemaError& error : result.Errors) out += FormatSchemaError("schema", error) + "\n";
    return out;
}

// The first line where two texts differ, for a failure worth reading.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t line = 1, start = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            auto rest = [&](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
            return "line " + std::to_string(line) + ":\n  " + rest(a) + "\n  " + rest(b);
        }
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    return a.size() == b.size() ? "none" : "one text ends at line " + std::to_string(line);
}

}  // namespace schematest
