// Writes a schema as the container unit a compiled program is built from:
// one class with a field per element, a constructor that creates the
// elements, writes their properties, initialises the window elements and
// fills the links, and a destructor that frees them in reverse order.
#pragma once

#include <cstddef>
#include <cstdint>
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

// How the constructor is written: a statement for each element, value and
// link, or tables that it walks (the same steps in the same order).
enum class TUnitForm : std::uint8_t {
    BySize,  // tables above TableFormThreshold elements, statements up to it
    Statements,
    Tables,
};

// One statement for each value and link of many elements is more than a
// compiler reads in good time (10 000 hubs take over 20 minutes at -O2); a
// unit of 200 still compiles in under two seconds that way.
inline constexpr std::size_t TableFormThreshold = 200;

// The schema must have read without errors. The files are named after the
// program (zeNAME) unless fileName is given.
TGeneratedUnit GenerateUnit(const TSchema& schema, const std::string& fileName = {},
                            TUnitForm form = TUnitForm::BySize);
