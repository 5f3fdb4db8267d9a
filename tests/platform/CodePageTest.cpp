/*
 * Converts fixed strings between code page bytes and UTF-8 and compares the exact bytes, including
 * bytes or characters that one side cannot express.
 */
#include <gtest/gtest.h>

#include "platform/win32/CodePage.h"

TEST(CodePage, DecodesWindows1251) {
    EXPECT_EQ(CodePageToUtf8("\xD1\xE4\xE5\xEB\xE0\xED\xEE \xE2 Zelmo.", 1251), "Сделано в Zelmo.");
    EXPECT_EQ(CodePageToUtf8("plain", AnsiCodePage), "plain");
    EXPECT_EQ(CodePageToUtf8("", 1251), "");
}

// One undefined byte gives one U+FFFD, three bytes in UTF-8, and its neighbours survive. The
// literal is split because b would otherwise be read as part of the hex escape.
TEST(CodePage, UndefinedBytesBecomeReplacementCharacters) {
    // 0x98 has no character in Windows-1251.
    EXPECT_EQ(CodePageToUtf8("a\x98"
                             "b",
                             1251),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(CodePage, UnknownCodePageDecodesAsLatin1) { EXPECT_EQ(CodePageToUtf8("\xE9", 99999), "é"); }

// Both directions, on single-byte pages, the stateful Vietnamese page (whose
// converter holds back the last character) and a multi-byte page.
TEST(CodePage, ConvertsBothWaysWithNothingHeldBack) {
    struct Case {
        int codePage;
        const char* bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {1251, "\xD1\xE4\xE5\xEB\xE0\xED\xEE", "Сделано"},
        {1252, "caf\xE9", "café"},
        {1258, "abc", "abc"},
        {1258, "Vi\xEAt", "Viêt"},
        {1258, "\xE0", "à"},
        {932, "\x93\xFA\x96\x7B", "日本"},
        {932, "a\x93\xFA", "a日"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8);
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes);
    }
}

// An empty result would mean that the converter kept the byte back as a possible start of a longer
// sequence.
TEST(CodePage, EverySingleByteOfTheVietnamesePageDecodesToACharacter) {
    for (int b = 1; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        EXPECT_FALSE(CodePageToUtf8(byte, 1258).empty()) << "byte " << b;
    }
}

// Replacement goes by character, not by byte: 日 takes three bytes in UTF-8 but becomes a single
// question mark.
TEST(CodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCodePage("a日b", 1251), "a?b");
    EXPECT_EQ(Utf8ToCodePage("€", 1251), "\x88");
    EXPECT_EQ(Utf8ToCodePage("", 1251), "");
}
