// The names of every macro that the headers of a generated unit define,
// in every language mode a unit may be compiled in: an element of such a
// name would not compile. The build writes the table from the compiler.
#pragma once

#include <span>
#include <string_view>

// Sorted, for a binary search.
extern const std::span<const std::string_view> UnitMacroNames;
