/*
 * Checks how a time of day becomes text under a picture string. One test walks a table of
 * pictures, times and expected texts; the other formats one time under several C locales and
 * expects the same text each time. Both take their times from a helper that fixes the date, so the
 * cases differ in the clock fields alone.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/kol/DateTime.h"

namespace {

SYSTEMTIME At(WORD hour, WORD minute, WORD second) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 9;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

TEST(TimeText, FollowsTheTimePicture) {
    struct Case {
        const char* picture;
        SYSTEMTIME time;
        const char* text;
    };
    const Case cases[] = {
        {"HH:mm:ss", At(9, 5, 7), "09:05:07"},
        {"HH:mm:ss", At(23, 59, 59), "23:59:59"},
        {"HH:mm:ss", At(0, 0, 0), "00:00:00"},
        {"H:m:s", At(9, 5, 7), "9:5:7"},
        {"hh:mm tt", At(13, 30, 0), "01:30 PM"},
        {"h t", At(0, 0, 0), "12 A"},
        {"h tt", At(12, 0, 0), "12 PM"},
        {"'HH at' HH", At(7, 0, 0), "HH at 07"},
        {"HH 'and the rest: mm", At(7, 0, 0), "07 and the rest: mm"},
        {"[ss]", At(1, 2, 3), "[03]"},
        {"", At(1, 2, 3), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kol::Time2StrFmt(c.picture, c.time).str(), c.text) << c.picture;
}

TEST(TimeText, IsTheSameInEveryLocale) {
    std::string before = kol::Time2StrFmt("HH:mm:ss tt", At(14, 3, 4)).str();
    // Copied into a string at once: later setlocale calls may overwrite the buffer behind the
    // returned pointer.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // Whatever locales the system has: the text must not change with them.
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8"}) {
        // Null means that the system lacks this locale, so it is skipped.
        if (!std::setlocale(LC_ALL, locale)) continue;
        EXPECT_EQ(kol::Time2StrFmt("HH:mm:ss tt", At(14, 3, 4)), before) << locale;
    }
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(before, "14:03:04 PM");
}

}  // namespace
