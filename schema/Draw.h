// A schema as a picture: one box per element, one edge per link, laid out
// by Graphviz. Event links are solid from the output event to the input
// handler; data links are dashed from the value output to the data input
// that pulls from it, the way the data goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "schema/Schema.h"

enum class TPictureFormat : std::uint8_t { Svg, Png, Dot };

// The format an output file's extension names: .svg, .png, or .dot (.gv).
std::optional<TPictureFormat> PictureFormatOf(std::string_view path);

struct TPicture {
    std::string Data;   // the file's bytes
    std::string Error;  // set, and Data empty, when Graphviz could not draw it
};

// Draws a schema that read without errors. The same schema gives the same
// bytes every time. Dot is the graph before layout, for Graphviz's own tools.
TPicture DrawSchema(const TSchema& schema, TPictureFormat format);
