// The object library's number <-> text conversions.
#pragma once

#include <cstdint>

#include "platform/AnsiString.h"

namespace kol {

// Decimal text, "-" in front of negative numbers, no padding.
AnsiString Int2Str(std::int32_t value);

// An optional first "-" or "+", then decimal digits up to the first
// character that is not a digit. Nothing is skipped: leading blanks, no
// digits or an empty text give 0. Overflow wraps around in 32 bits.
std::int32_t Str2Int(std::string_view text);

// The real as text with 15 significant digits and never an exponent:
// 0 gives "0"; 3 gives "3"; 0.000015 gives "0.000015"; 1e15 gives a 1 and
// fifteen zeros. Infinities give "Inf" and "-Inf", not-a-number gives "NaN".
AnsiString Double2Str(double value);

// The real rounded to the nearest integer, ties to even, as a 64-bit
// integer. NaN, the infinities and values outside the 64-bit range give 0.
std::int64_t RoundToInt64(double value);

}  // namespace kol
