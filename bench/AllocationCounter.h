// Counts heap allocations made through operator new in a benchmark program
// (linking this replaces the global operator new and delete).
#pragma once

#include <cstdint>

std::uint64_t Allocations();
