#include "platform/kol/Numbers.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kol {

AnsiString Int2Str(std::int32_t value) {
    char buffer[16];
    int n = std::snprintf(buffer, sizeof buffer, "%d", value);
    return AnsiString(buffer, static_cast<std::size_t>(n));
}

std::int32_t Str2Int(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Unsigned arithmetic wraps by definition; the result is taken modulo 2^32.
    std::uint32_t result = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        result = result * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative) result = 0u - result;
    return static_cast<std::int32_t>(result);
}

AnsiString Double2Str(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    if (value == 0) return "0";

    // Correctly rounded to 15 significant digits, and the same in every
    // locale: "d.dddddddddddddde+XX" whatever the user's decimal point.
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
    std::string digits;
    digits += scientific[0];
    digits.append(scientific.substr(2, 14));
    std::string_view exponent = scientific.substr(scientific.find('e') + 1);
    int e = 0;
    std::from_chars(exponent.data() + 1, exponent.data() + exponent.size(), e);
    if (exponent[0] == '-') e = -e;
    e += 1;  // digits before the point

    std::string text = value < 0 ? "-" : "";
    if (e >= 15) {
        text += digits;
        text.append(static_cast<std::size_t>(e - 15), '0');
        return AnsiString(text);
    }
    std::string fraction;
    if (e >= 1) {
        text += digits.substr(0, static_cast<std::size_t>(e));
        fraction = digits.substr(static_cast<std::size_t>(e));
    } else {
        text += "0";
        fraction.assign(static_cast<std::size_t>(-e), '0');
        fraction += digits;
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return AnsiString(text);
}

std::int64_t RoundToInt64(double value) {
    double rounded = std::nearbyint(value);  // ties to even in the default mode
    // Both bounds are exact doubles: -2^63 is in range, 2^63 is not.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) return 0;
    return static_cast<std::int64_t>(rounded);
}

}  // namespace kol
