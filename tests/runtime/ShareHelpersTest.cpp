// The helpers that elements share: font description and sizes, font style,
// search and replace, and the diagnostic text of values and types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ShareTestSupport.h"
#include "platform/Layer.h"
#include "platform/kol/Bitmap.h"
#include "platform/kol/Font.h"
#include "platform/kol/Stream.h"
#include "platform/win32/Gdi.h"
#include "runtime/Share.h"

using namespace sharetest;

namespace {

// ---- Fonts --------------------------------------------------------------------

TEST(ShareFont, FontRecKeepsTheFieldsInOrder) {
    // Four of the five arguments are plain numbers that convert into each other without a word, so
    // a swap would compile. The numbers within a row all differ, which makes a swap show.
    struct Case {
        const char* name;
        std::uint8_t size, style;
        std::uint32_t color;
        std::uint8_t charSet;
    };
    const Case cases[] = {
        {"Arial Black", 24, kol::fsBold, 0x00FFFF, 204},  // bold yellow, Cyrillic
        {"MS Sans Serif", 8, 0, 0x123456, 1},
        {"Tahoma", 255, 0x0F, 0xFF00000F, 0},  // a system colour
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        AnsiString name(test.name);
        TFontRec rec = FontRec(name, test.size, test.style, test.color, test.charSet);
        EXPECT_EQ(rec.Name.c_str(), name.c_str());  // shared, not copied
        EXPECT_EQ(rec.Size, test.size);
        EXPECT_EQ(rec.Style, test.style);
        EXPECT_EQ(rec.Color, test.color);
        EXPECT_EQ(rec.CharSet, test.charSet);
    }
}

// The resolution is read once per process, so this suite fixes it before
// any call and gives the decision back to the toolkit afterwards.
class ShareScreenResolution : public testing::Test {
protected:
    // A fixed 96 keeps the expected heights independent of the screen on which the tests run.
    void SetUp() override { SetScreenPixelsPerInch(96, 96); }
    void TearDown() override { SetScreenPixelsPerInch(-1, -1); }
};

// The expected heights fit -((points * 96 + 36) / 72) with division toward zero. For 8 points, 768
// + 36 = 804 gives 11, so -11; for -10 points, -960 + 36 = -924 gives -12, so 12. The added 36
// rounds positive sizes to the nearest pixel but pulls negative ones toward zero.
TEST_F(ShareScreenResolution, PointsToHeightAt96PixelsPerInch) {
    struct Case {
        std::int32_t points, height;
    };
    // In the last row the product is 2147483712, which wraps to -2147483584. With 36 added and
    // divided by 72 that gives -29826160, so the height comes out positive.
    const Case cases[] = {
        {24, -32},
        {10, -13},
        {8, -11},
        {1, -1},
        {72, -96},
        {255, -340},
        {0, 0},
        {-1, 0},
        {-10, 12},
        {-72, 95},
        // 22369622 * 96 leaves the 32-bit range and wraps.
        {22369622, 29826160},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.points);
        EXPECT_EQ(PointsToHeight(test.points), test.height);
    }
}

// The kept resolution is process-wide, so these run in fresh processes. A
// child reports the checks that failed as bits of its exit code.
TEST(ShareScreenResolutionDeathTest, AZeroResolutionIsAskedAgainAnyOtherIsKept) {
    // A resolution of 0 gives height 0 and is not kept, so the following 120 is taken: 12 points
    // become -20. From then on it stays, and the later 96 has no effect; otherwise 12 points would
    // give -16 and the child would exit with bits 4 and 8 set.
    EXPECT_EXIT(
        {
            int failures = 0;
            SetScreenPixelsPerInch(0, 0);
            if (PointsToHeight(12) != 0) failures |= 1;
            SetScreenPixelsPerInch(120, 120);
            if (PointsToHeight(12) != -20) failures |= 2;
            SetScreenPixelsPerInch(96, 96);
            if (PointsToHeight(12) != -20) failures |= 4;
            if (PointsToHeight(24) != -40) failures |= 8;
            std::_Exit(failures);
        },
        testing::ExitedWithCode(0), "");
}

// At 108 pixels per inch half a pixel is reached exactly, so the rounding
// term shows.
TEST(ShareScreenResolutionDeathTest, ExactHalvesShowTheRoundingTerm) {
    // One point is 1.5 pixels here: 108 + 36 = 144 gives exactly 2, so -2, and 3 points give 360 /
    // 72 = 5. For -1 the sum is -72, which gives 1 and not 2, so halves are not rounded away from
    // zero on both sides.
    EXPECT_EXIT(
        {
            int failures = 0;
            SetScreenPixelsPerInch(108, 108);
            if (PointsToHeight(1) != -2) failures |= 1;
            if (PointsToHeight(3) != -5) failures |= 2;
            if (PointsToHeight(-1) != 1) failures |= 4;
            std::_Exit(failures);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ShareFont, ApplyFontStyleSetsWeightAndStyleBits) {
    struct Case {
        const char* name;
        std::int32_t weight;
        std::uint8_t style;  // before, as bits
        std::uint8_t apply;
        std::int32_t expectedWeight;
    };
    // Boldness lives in the weight. Asking for bold lifts anything lighter to 700 and leaves 800
    // alone; a change to a style without bold sends 700 and 900 to 0, the default weight, but
    // keeps 300.
    const Case cases[] = {
        {"bold raises normal", 400, 0, kol::fsBold, 700},
        {"bold raises default", 0, 0, kol::fsBold, 700},
        {"bold keeps heavier", 800, kol::fsItalic, kol::fsBold, 800},
        {"not bold drops bold to default", 700, kol::fsBold, 0, 0},
        {"not bold drops heavier to default", 900, kol::fsBold, kol::fsItalic, 0},
        {"not bold keeps lighter", 300, kol::fsUnderline, 0, 300},
        {"italic", 400, 0, kol::fsItalic, 400},
        {"underline", 400, 0, kol::fsUnderline, 400},
        {"strike-out", 400, 0, kol::fsStrikeOut, 400},
        {"all but bold", 400, 0, kol::fsItalic | kol::fsUnderline | kol::fsStrikeOut, 400},
        {"clears what is not asked", 400, kol::fsItalic | kol::fsUnderline | kol::fsStrikeOut, 0, 400},
        {"everything", 100, 0, 0x0F, 700},
        // The same style again changes nothing, not even a heavier weight.
        {"unchanged bold italic", 750, kol::fsBold | kol::fsItalic, kol::fsBold | kol::fsItalic, 750},
        {"unchanged plain", 300, 0, 0, 300},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        kol::TFont font;
        font.FontName = "Tahoma";
        font.FontHeight = -13;
        // The bold bit in the style column is not written to the font anywhere; the weight of the
        // row has to agree with it.
        font.FontWeight = test.weight;
        font.FontItalic = test.style & kol::fsItalic;
        font.FontUnderline = test.style & kol::fsUnderline;
        font.FontStrikeOut = test.style & kol::fsStrikeOut;

        ApplyFontStyle(&font, test.apply);

        EXPECT_EQ(font.FontWeight, test.expectedWeight);
        EXPECT_EQ(font.FontItalic, (test.apply & kol::fsItalic) != 0);
        EXPECT_EQ(font.FontUnderline, (test.apply & kol::fsUnderline) != 0);
        EXPECT_EQ(font.FontStrikeOut, (test.apply & kol::fsStrikeOut) != 0);
        // Reading the style back as a whole also covers bold, which the three flags above leave
        // out.
        EXPECT_EQ(font.FontStyle(), test.apply);
        // The name and the height were set only to show here that a change of style does not touch
        // them.
        EXPECT_EQ(font.FontName, "Tahoma");
        EXPECT_EQ(font.FontHeight, -13);
    }
}

// ---- Search and replace ----------------------------------------------------------

TEST(ShareText, PosFromFindsTheFirstOccurrenceAtOrAfterStart) {
    // Positions count from 1, and 0 means not found. An empty substring is never found, whatever
    // the start.
    struct Case {
        // These are std::string and not C strings because some rows contain a NUL, at which a
        // character pointer would end.
        std::string sub, s;
        std::int32_t start, expected;
    };
    // In "abab" the last place where "ab" fits is 4 - 2 + 1 = 3, so a start of 4 finds nothing.
    // The largest 32-bit start makes sure that adding a length to it does not wrap round to a
    // valid position.
    const std::vector<Case> cases = {
        {"b", "abc", 1, 2},
        {"abc", "abc", 1, 1},
        {"x", "abc", 1, 0},
        {"abc", "ab", 1, 0},
        {"a", "", 1, 0},
        {"", "abc", 1, 0},
        {"", "abc", 2, 0},
        {"B", "abc", 1, 0},  // case matters
        {"ab", "abab", 2, 3},
        {"ab", "abab", 3, 3},
        {"ab", "abab", 4, 0},  // beyond the last place the substring fits
        {"c", "abc", 3, 3},
        {"c", "abc", 4, 0},
        {"b", "abc", 3, 0},
        {"c", "abc", std::numeric_limits<std::int32_t>::max(), 0},
        {"b", "abc", 0, 2},  // below 1 counts as 1
        {"b", "abc", -5, 2},
        // Bytes, not C strings: a NUL is an ordinary character.
        {std::string(1, '\0'), std::string("a\0b", 3), 1, 2},
        {"b", std::string("a\0b", 3), 1, 3},
        {"\xC0", "a\xE0\xC0", 2, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("\"" + test.sub + "\" in \"" + test.s + "\" from " + std::to_string(test.start));
        EXPECT_EQ(PosFrom(AnsiString(test.sub), AnsiString(test.s), test.start), test.expected);
    }
}

TEST(ShareText, ReplaceAllReplacesLeftToRightWithoutSearchingTheInsertedText) {
    struct Case {
        std::string s, sub, replacement, expected;
    };
    // In "aaaa" with "aa" to "a", the first step leaves "aaa" and the search resumes at position
    // 2, giving "aa"; starting over from the front would shrink it to "a". Likewise "%%dd" becomes
    // "%d", which is not searched again. An empty substring leaves the text as it is.
    const std::vector<Case> cases = {
        {"%data%data", "%data", "x", "xx"},
        {"%data%data", "%data", "%data%data", "%data%data%data%data"},
        {"a %data b %data", "%data", "12", "a 12 b 12"},
        {"a-b-c", "-", "", "abc"},
        {"x", "x", "", ""},
        {"aaaa", "aa", "b", "bb"},
        // The search resumes right after the inserted text.
        {"aaaa", "aa", "a", "aa"},
        {"%%dd", "%d", "", "%d"},
        {"abc", "", "x", "abc"},
        {"abc", "d", "x", "abc"},
        {"ABC", "b", "x", "ABC"},
        {"", "x", "y", ""},
        {std::string("a\0a", 3), std::string(1, '\0'), "-", "a-a"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("\"" + test.s + "\" \"" + test.sub + "\" -> \"" + test.replacement + "\"");
        AnsiString s(test.s);
        // Works in place on its first argument, so each row starts from a fresh string.
        ReplaceAll(s, AnsiString(test.sub), AnsiString(test.replacement));
        EXPECT_EQ(s.str(), test.expected);
    }
}

// Notes every position it is asked about and declines the chosen ones.
struct TFilter {
    std::vector<std::int32_t> declined;
    std::vector<std::int32_t> asked;
    // Returns true to let the replacement happen. The position is noted before the answer is
    // worked out, so declined places appear in the list as well.
    bool Accept(std::int32_t position) {
        asked.push_back(position);
        return std::find(declined.begin(), declined.end(), position) == declined.end();
    }
};

TEST(ShareText, ReplaceAllAsksTheFilterAtPositionsOfTheCurrentText) {
    struct Case {
        std::string s, sub, replacement;
        std::vector<std::int32_t> declined;
        std::string expected;
        std::vector<std::int32_t> asked;
    };
    // Positions refer to the text as already changed. In "xaxa" the first x becomes "yy", so the
    // second is asked about at 4 and not at 3; in "%d %d %d" the first replacement is one shorter,
    // which puts the others at 3 and 6.
    const std::vector<Case> cases = {
        // After a declined occurrence the search goes on one character later.
        {"aaa", "aa", "b", {1}, "ab", {1, 2}},     {"aaaa", "aa", "b", {1, 2, 3}, "aaaa", {1, 2, 3}},
        {"xaxa", "x", "yy", {}, "yyayya", {1, 4}}, {"%d %d %d", "%d", "X", {3}, "X %d X", {1, 3, 6}},
        {"abc", "", "x", {}, "abc", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("\"" + test.s + "\" \"" + test.sub + "\" -> \"" + test.replacement + "\"");
        // The method passed below is bound to this object's address, so the filter has to outlive
        // the call.
        TFilter filter{test.declined, {}};
        AnsiString s(test.s);
        ReplaceAll(s, AnsiString(test.sub), AnsiString(test.replacement), MethodOf<&TFilter::Accept>(&filter));
        EXPECT_EQ(s.str(), test.expected);
        // Checks the questions as well as the result: a place asked about twice could still leave
        // the right text. For the empty substring there must be no question at all.
        EXPECT_EQ(filter.asked, test.asked);
    }
}

// ---- Diagnostic text ---------------------------------------------------------------

// Stand-ins for the objects behind dkArray and dkMatrix. Each operation
// answers a different number, so that the wrong one shows.
struct TItems {
    std::int32_t count = 0;
    std::int32_t First() { return -1; }
    std::int32_t Second() { return -2; }
    std::int32_t Count() { return count; }
    std::int32_t Fourth() { return -4; }
};

// Rows and columns sit in the third and fourth place, while for an array the third place is the
// count.
struct TGrid {
    std::int32_t rows = 0, columns = 0;
    std::int32_t First() { return -1; }
    std::int32_t Second() { return -2; }
    std::int32_t Rows() { return rows; }
    std::int32_t Columns() { return columns; }
};

TEST(ShareDebugText, EachKindWithAText) {
    std::unique_ptr<kol::TStream> stream(kol::NewMemoryStream());
    const char bytes[10] = {};
    // Writing moves the position to 10. It is then set back to 4, so that size and position differ
    // and a swap of the two would show in the text.
    stream->Write(bytes, sizeof bytes);
    stream->SetPosition(4);
    std::unique_ptr<kol::TStream> emptyStream(kol::NewMemoryStream());
    std::unique_ptr<kol::TBitmap> bitmap(kol::NewBitmap(32, 16));
    std::unique_ptr<kol::TBitmap> emptyBitmap(kol::NewBitmap(0, 0));

    TItems items;
    items.count = 17;
    // The record is filled by place, not by name, so the order of these four methods decides which
    // one answers for the count.
    TInterfaceRec array{MethodOf<&TItems::First>(&items), MethodOf<&TItems::Second>(&items),
                        MethodOf<&TItems::Count>(&items), MethodOf<&TItems::Fourth>(&items)};
    TGrid grid;
    // Unequal numbers, because the text puts the columns first: 3 rows and 5 columns read "5x3".
    grid.rows = 3;
    grid.columns = 5;
    TInterfaceRec matrix{MethodOf<&TGrid::First>(&grid), MethodOf<&TGrid::Second>(&grid), MethodOf<&TGrid::Rows>(&grid),
                         MethodOf<&TGrid::Columns>(&grid)};
    TTypeRecord record{"Point", 2};
    TTypeDescriptor type{&record};

    // An object keeps its number in RealValue. It is printed without the forced decimal, so 3
    // gives "ID: 3" where a real gives "3.0".
    auto object = [](double id) {
        TData data = LoadedValue(dkObject);
        data.RealValue = id;
        return data;
    };
    struct Case {
        const char* name;
        TData value;
        std::string text;
    };
    // Reals get at least one decimal, no exponent and no sign on zero, and a quote inside a string
    // is not escaped. The values hold plain pointers to the objects above, which must therefore
    // outlive this table.
    const std::vector<Case> cases = {
        {"null", TData{}, "NULL"},
        {"null with slots", LoadedValue(dkNull), "NULL"},
        {"integer", IntegerValue(-5), "-5"},
        {"smallest integer", IntegerValue(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {"string", StringValue("abc"), "\"abc\""},
        {"empty string", StringValue(""), "\"\""},
        {"string with quote", StringValue("a\"b"), "\"a\"b\""},
        {"real 3", RealValue(3), "3.0"},
        {"real 0", RealValue(0), "0.0"},
        {"real -0", RealValue(-0.0), "0.0"},
        {"real 2.5", RealValue(2.5), "2.5"},
        {"real -2.5", RealValue(-2.5), "-2.5"},
        {"real 1e15", RealValue(1e15), "1000000000000000.0"},
        {"real 0.000015", RealValue(0.000015), "0.000015"},
        {"object 3", object(3), "ID: 3"},
        {"object 2.5", object(2.5), "ID: 2.5"},
        {"object 1e15", object(1e15), "ID: 1000000000000000"},
        {"break", LoadedValue(dkBreak), "BREAK"},
        {"stream", ReferenceValue(dkStream, stream.get()), "stSize=10, stPosition=4"},
        {"empty stream", ReferenceValue(dkStream, emptyStream.get()), "stSize=0, stPosition=0"},
        {"no stream", ReferenceValue(dkStream, nullptr), "noStream"},
        {"bitmap", ReferenceValue(dkBitmap, bitmap.get()), "bmpSize: 32x16"},
        {"empty bitmap", ReferenceValue(dkBitmap, emptyBitmap.get()), "bmpSize: 0x0"},
        {"no bitmap", ReferenceValue(dkBitmap, nullptr), "noBitmap"},
        {"array", ReferenceValue(dkArray, &array), "arrCount: 17"},
        {"matrix", ReferenceValue(dkMatrix, &matrix), "mtxSize: 5x3"},
        {"type", ReferenceValue(dkType, &type), "Name: \"Point\", Count: 2"},
        {"no type", ReferenceValue(dkType, nullptr), "noType"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(DataToDebugText(test.value).str(), test.text);
    }
}

// Every other kind byte, the flagged forms of the kinds above included.
TEST(ShareDebugText, OtherKindsGiveEmptyText) {
    const std::vector<int> withText = {dkNull,  dkInteger, dkString, dkReal,  dkStream, dkBitmap,
                                       dkArray, dkMatrix,  dkObject, dkBreak, dkType};
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would never end.
    for (int kind = 0; kind < 256; ++kind) {
        if (std::find(withText.begin(), withText.end(), kind) != withText.end()) continue;
        SCOPED_TRACE(kind);
        TData value = LoadedValue(static_cast<std::uint8_t>(kind));
        EXPECT_EQ(DataToDebugText(value).str(), "");
    }
}

TEST(ShareDebugText, TypeTextNamesTheTypeAndItsCount) {
    struct Case {
        const char* label;
        std::string name;
        // The full 16-bit range counts: 65535 must not come out as -1.
        std::uint16_t count;
        std::string text;
    };
    // Only a name of exactly one NUL stands for no type, and then the count is dropped too: 7 does
    // not appear. An empty name, two NULs or a NUL followed by more text still give the full
    // description.
    const std::vector<Case> cases = {
        {"plain", "Point", 2, "Name: \"Point\", Count: 2"},
        {"count is unsigned", "T", 65535, "Name: \"T\", Count: 65535"},
        {"empty name is a name", "", 0, "Name: \"\", Count: 0"},
        {"a lone NUL means no type", std::string(1, '\0'), 7, ""},
        {"two NULs are a name", std::string(2, '\0'), 1, "Name: \"" + std::string(2, '\0') + "\", Count: 1"},
        {"NUL then more is a name", std::string("\0x", 2), 1, "Name: \"" + std::string("\0x", 2) + "\", Count: 1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        TTypeRecord record{AnsiString(test.name), test.count};
        TTypeDescriptor type{&record};
        EXPECT_EQ(TypeToDebugText(&type).str(), test.text);
    }
}

}  // namespace
