// A schema file: one program's elements, their property values and their
// links, read from TOML and checked against the element classes'
// descriptions. A schema that reads without errors means exactly one
// container: the runner builds it, the generator writes it out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/ElementClass.h"

struct TSourcePos {
    std::uint32_t Line = 1;
    std::uint32_t Column = 1;
};

struct TSchemaError {
    TSourcePos Pos;
    std::string Message;
};

struct TSchemaElement {
    std::string Name;  // the container's field
    const TElementClass* Class = nullptr;
    std::vector<TPropValue> Values;  // one per property of the class, in its order
    TSourcePos Pos;
};

struct TSchemaLink {
    std::size_t From = 0;  // element of the link field
    const TLinkFieldInfo* Field = nullptr;
    std::uint16_t Index = 0;  // entry of an array of links
    std::size_t To = 0;       // element of the handler
    const THandlerInfo* Handler = nullptr;
    TSourcePos Pos;
};

// An icon group of the program's own: PNG images, one per size.
struct TSchemaIcon {
    std::string Name;
    std::vector<std::string> Files;                          // as found, absolute
    std::vector<std::shared_ptr<const std::string>> Images;  // their bytes, shared by the groups of a file
    std::vector<int> Sizes;
};

struct TSchema {
    std::string Program;  // container TClass<Program>, unit ze<Program>
    std::vector<TSchemaElement> Elements;
    std::vector<TSchemaLink> Links;
    std::vector<TSchemaIcon> Icons;
};

inline constexpr std::size_t MaxSchemaSize = 16u << 20;
inline constexpr std::size_t MaxReportedErrors = 50;
// The icon images a schema may embed, all groups together.
inline constexpr std::size_t MaxIconBytes = 16u << 20;

struct TSchemaResult {
    TSchema Schema;
    std::vector<TSchemaError> Errors;    // in file order; the schema means nothing unless empty
    std::vector<TSchemaError> Warnings;  // in file order; a schema with warnings only still means its container
};

// Reads and checks a schema's text. Icon files are looked up relative to
// baseDir.
TSchemaResult ReadSchema(std::string_view text, const std::string& baseDir);
// The same for a file, with its size and encoding checked first.
TSchemaResult ReadSchemaFile(const std::string& path);

// "FILE:LINE:COLUMN: error: MESSAGE", the file's name and the message as
// PrintableText.
std::string FormatSchemaError(const std::string& file, const TSchemaError& error);
// "FILE:LINE:COLUMN: warning: MESSAGE"
std::string FormatSchemaWarning(const std::string& file, const TSchemaError& warning);

// The text with its control characters (C0, DEL, C1) written as escapes,
// \n, \t, \x1b, \u{85}, and bytes that are not UTF-8 as \xff: it cannot
// move a terminal's cursor, recolour it or start a line. Other UTF-8 stays
// as it is.
std::string PrintableText(std::string_view text);

// The icon built into every program.
inline constexpr char BuiltInIcon[] = "ZELM";
