#include <gtest/gtest.h>

#include "platform/win32/CodePage.h"

TEST(CodePage, DecodesWindows1251) {
    EXPECT_EQ(CodePageToUtf8("\xD1\xE4\xE5\xEB\xE0\xED\xEE \xE2 Zelmo.", 1251), "Сделано в Zelmo.");
    EXPECT_EQ(CodePageToUtf8("plain", AnsiCodePage), "plain");
    EXPECT_EQ(CodePageToUtf8("", 1251), "");
}

TEST(CodePage, UndefinedBytesBecomeReplacementCharacters) {
    // 0x98 has no character in Windows-1251.
    EXPECT_EQ(CodePageToUtf8("a\x98" "b", 1251), "a\xEF\xBF\xBD" "b");
}

TEST(CodePage, UnknownCodePageDecodesAsLatin1) {
    EXPECT_EQ(CodePageToUtf8("\xE9", 99999), "é");
}
