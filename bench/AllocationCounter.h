// Counts heap allocations in a benchmark program: every malloc, calloc,
// realloc, posix_memalign, aligned_alloc, memalign, valloc and pvalloc of
// the process, whoever calls it (operator new, Qt, the C library). Linking
// this replaces those functions with counting ones that forward to the C
// library's own.
#pragma once

#include <cstdint>

std::uint64_t Allocations();
