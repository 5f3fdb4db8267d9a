// The integer and text views of a value, the real text, and the kind names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "ShareTestSupport.h"
#include "runtime/Share.h"

using namespace sharetest;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TConversion {
    const char* name;
    TData value;
    std::int32_t asInteger;
    std::string asText;
};

void ExpectConversions(const std::vector<TConversion>& cases) {
    for (const TConversion& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(DataToInteger(test.value), test.asInteger);
        EXPECT_EQ(DataToString(test.value).str(), test.asText);
    }
}

TEST(ShareConvert, Integers) {
    ExpectConversions({
        {"zero", IntegerValue(0), 0, "0"},
        {"negative", IntegerValue(-5), -5, "-5"},
        {"largest", IntegerValue(kMax), kMax, "2147483647"},
        {"smallest", IntegerValue(kMin), kMin, "-2147483648"},
    });
}

// A sign, then digits up to the first non-digit; nothing is skipped and
// overflow wraps in 32 bits. The text view is the text itself.
TEST(ShareConvert, Texts) {
    struct Case {
        std::string text;
        std::int32_t asInteger;
    };
    const std::vector<Case> cases = {
        {"12", 12},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"-0", 0},
        {"12abc", 12},
        {"5 ", 5},
        {"1 2", 1},
        {"  12", 0},
        {"\t5", 0},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"", 0},
        {"+-5", 0},
        {"--5", 0},
        {std::string("12\0"
                     "34",
                     5),
         12},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"2147483648", kMin},
        {"-2147483649", kMax},
        {"4294967296", 0},
        {"4294967297", 1},
        {"99999999999", 1215752191},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("\"" + test.text + "\"");
        TData value = StringValue(test.text);
        EXPECT_EQ(DataToInteger(value), test.asInteger);
        EXPECT_EQ(DataToString(value).str(), test.text);
    }
}

// Rounded to the nearest, ties to even, as a 64-bit integer of which the
// low 32 bits count; what has no 64-bit value is 0.
TEST(ShareConvert, Reals) {
    const double inf = std::numeric_limits<double>::infinity();
    ExpectConversions({
        {"0", RealValue(0), 0, "0"},
        {"-0", RealValue(-0.0), 0, "0"},
        {"3", RealValue(3), 3, "3"},
        {"100", RealValue(100), 100, "100"},
        {"0.5 ties to 0", RealValue(0.5), 0, "0.5"},
        {"1.5 ties to 2", RealValue(1.5), 2, "1.5"},
        {"2.5 ties to 2", RealValue(2.5), 2, "2.5"},
        {"3.5 ties to 4", RealValue(3.5), 4, "3.5"},
        {"-2.5 ties to -2", RealValue(-2.5), -2, "-2.5"},
        {"-3.5 ties to -4", RealValue(-3.5), -4, "-3.5"},
        {"2.6", RealValue(2.6), 3, "2.6"},
        {"-2.6", RealValue(-2.6), -3, "-2.6"},
        {"2.4999", RealValue(2.4999), 2, "2.4999"},
        {"0.1", RealValue(0.1), 0, "0.1"},
        {"123.456", RealValue(123.456), 123, "123.456"},
        {"0.000015", RealValue(0.000015), 0, "0.000015"},
        {"2^31", RealValue(2147483648.0), kMin, "2147483648"},
        {"-2^31 - 1", RealValue(-2147483649.0), kMax, "-2147483649"},
        {"2^32 + 1", RealValue(4294967297.0), 1, "4294967297"},
        {"1e15", RealValue(1e15), -1530494976, "1000000000000000"},
        {"tie above 2^32", RealValue(999999999999998.5), -1530494978, "999999999999998"},
        {"2^62 + 2^10", RealValue(4611686018427388928.0), 1024, "4611686018427390000"},
        {"largest below 2^63", RealValue(9223372036854774784.0), -1024, "9223372036854770000"},
        {"-2^62 - 2^10", RealValue(-4611686018427388928.0), -1024, "-4611686018427390000"},
        {"2^63", RealValue(9223372036854775808.0), 0, "9223372036854780000"},
        {"1e19", RealValue(1e19), 0, "10000000000000000000"},
        {"-1e19", RealValue(-1e19), 0, "-10000000000000000000"},
        {"nan", RealValue(std::nan("")), 0, "NaN"},
        {"inf", RealValue(inf), 0, "Inf"},
        {"-inf", RealValue(-inf), 0, "-Inf"},
    });
}

// The text of a real is the same whatever locale the toolkit switched to:
// one with a comma, and one whose decimal point takes two bytes. The locales
// are compiled into a directory of the test's own.
TEST(ShareConvert, RealTextIsTheSameInEveryLocale) {
    std::string dir = testing::TempDir() + "zelmo-locales-" + std::to_string(getpid());
    struct Case {
        const char* source;
        const char* name;
        const char* decimalPoint;
    };
    const Case cases[] = {{"de_DE", "de_DE.UTF-8", ","}, {"ps_AF", "ps_AF.UTF-8", "\xD9\xAB"}};
    setenv("LOCPATH", dir.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string make = "mkdir -p '" + dir + "' && localedef -i " + c.source + " -f UTF-8 '" + dir + "/" + c.name +
                           "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0) << "localedef could not make the locale (package locales)";
        ASSERT_NE(std::setlocale(LC_ALL, c.name), nullptr);
        ASSERT_STREQ(std::localeconv()->decimal_point, c.decimalPoint);  // the locale really is in force
        EXPECT_EQ(DataToString(RealValue(123.456)).str(), "123.456");
        EXPECT_EQ(DataToString(RealValue(-0.000015)).str(), "-0.000015");
        EXPECT_EQ(DataToString(RealValue(1e15)).str(), "1000000000000000");
        std::setlocale(LC_ALL, "C");
    }
    unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// Kinds without an integer or text view, whatever their slots hold; a kind
// that carries the redirect flag is one of them.
TEST(ShareConvert, OtherKindsGiveZeroAndEmpty) {
    for (int kind = 0; kind < 256; ++kind) {
        if (kind == dkInteger || kind == dkString || kind == dkReal) continue;
        SCOPED_TRACE(kind);
        TData value = LoadedValue(static_cast<std::uint8_t>(kind));
        value.RefValue = &value;
        EXPECT_EQ(DataToInteger(value), 0);
        EXPECT_EQ(DataToString(value).str(), "");
    }
}

// 15 significant digits, ties to even, never an exponent; trailing zeros
// of a fraction go, and the point with them.
TEST(ShareConvert, RealText) {
    struct Case {
        double value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {1e-7, "0.0000001"},
        {1e-20, "0.00000000000000000001"},
        {0.1234567890123456, "0.123456789012346"},
        {12345678901234.5, "12345678901234.5"},
        {1234567890123456.0, "1234567890123460"},
        {123456789012345678.0, "123456789012346000"},
        {1e20, "100000000000000000000"},
        // Rounding that carries into a new leading digit.
        {0.9999999999999996, "1"},
        {9.999999999999999e-05, "0.0001"},
        {99999999999999.95, "100000000000000"},
        // Exact ties at the sixteenth digit go to the even digit.
        {1000000000000005.0, "1000000000000000"},
        {1000000000000015.0, "1000000000000020"},
        {1000000000000025.0, "1000000000000020"},
        {-1000000000000005.0, "-1000000000000000"},
        {DBL_MAX, "179769313486232" + std::string(294, '0')},
        {-DBL_MIN, "-0." + std::string(307, '0') + "22250738585072"},
        {std::numeric_limits<double>::denorm_min(), "0." + std::string(323, '0') + "494065645841247"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(DataToString(RealValue(test.value)).str(), test.text);
    }
}

TEST(ShareConvert, AStringConvertsToTheSameSharedText) {
    TData value = StringValue("shared");
    AnsiString text = DataToString(value);
    EXPECT_EQ(text.c_str(), value.StrValue.c_str());
}

TEST(ShareConvert, KindNamesAreIndexedByKind) {
    struct Case {
        std::uint8_t kind;
        const char* name;
    };
    const Case cases[] = {
        {dkNull, "NULL"},     {dkInteger, "Integer"}, {dkString, "String"},   {dkData, "Data"},
        {dkCombo, "Combo"},   {dkStrList, "StrList"}, {dkIcon, "Icon"},       {dkReal, "Real"},
        {dkColor, "Color"},   {dkScript, "Script"},   {dkStream, "Stream"},   {dkBitmap, "Bitmap"},
        {dkWave, "Wave"},     {dkArray, "Array"},     {dkComboEx, "ComboEx"}, {dkFont, "Font"},
        {dkMatrix, "Matrix"}, {dkJpeg, "Jpeg"},       {dkMenu, "Menu"},       {dkCode, "Code"},
        {dkObject, "Object"}, {dkBreak, "Break"},     {dkType, "Type"},
    };
    static_assert(std::size(cases) == std::size(DataKindNames));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_NE(DataKindNames[test.kind], nullptr);
        EXPECT_STREQ(DataKindNames[test.kind], test.name);
    }
}

}  // namespace
