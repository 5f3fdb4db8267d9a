// Writes a schema as the container unit a compiled program is built from:
// one class with a field per element, a constructor that creates the
// elements, writes their properties, initialises the window elements and
// fills the links, and a destructor that frees them in reverse order.
#pragma once

#include <string>

#include "schema/Schema.h"

struct TGeneratedUnit {
    std::string Name;    // ze<Program>: the files are Name.h and Name.cpp
    std::string Header;  // their text
    std::string Source;
};

// The schema must have read without errors.
TGeneratedUnit GenerateUnit(const TSchema& schema);
