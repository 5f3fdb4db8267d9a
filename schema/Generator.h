// Writes a schema as the container unit a compiled program is built from:
// one class with a field per element, a constructor that creates the
// elements, writes their properties, initialises the window elements and
// fills the links, and a destructor that frees them in reverse order.
#pragma once

#include <cstddef>
#include <string>

#include "schema/Schema.h"

struct TGeneratedUnit {
    std::string Name;    // the files are Name.h and Name.cpp
    std::string Header;  // their text
    std::string Source;
    // Name_main.h for a build that names the files itself: the container's
    // class as TProgramContainer and its variable as ProgramContainer.
    std::string MainHeader;
};

// Above this many elements the constructor builds them from tables, one
// statement for each value and link being more than a compiler reads in
// good time; smaller units keep a statement for each.
inline constexpr std::size_t TableFormThreshold = 200;

// The schema must have read without errors. The files are named after the
// program (zeNAME) unless fileName is given.
TGeneratedUnit GenerateUnit(const TSchema& schema, const std::string& fileName = {});
