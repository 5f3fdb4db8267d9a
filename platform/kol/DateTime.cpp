/*
 * Builds the text in one pass over the picture, consuming a quoted run, a letter pair or a single
 * character at each step; case matters, so M is copied as it stands.
 */
#include "platform/kol/DateTime.h"

#include <string>

namespace kol {

namespace {

void AppendNumber(std::string& out, int value, bool twoDigits) {
    if (twoDigits && value < 10) out += '0';
    out += std::to_string(value);
}

}  // namespace

AnsiString Time2StrFmt(const AnsiString& format, const SYSTEMTIME& time) {
    std::string_view f = format.view();
    std::string out;
    for (std::size_t i = 0; i < f.size();) {
        char c = f[i];
        if (c == '\'') {
            std::size_t end = f.find('\'', i + 1);
            // An unclosed quote runs to the end of the picture; i then passes the size and ends
            // the loop.
            if (end == std::string_view::npos) end = f.size();
            out.append(f.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // Pairs are taken from the left: at nine o'clock HHH gives 09 and then 9.
        bool doubled = i + 1 < f.size() && f[i + 1] == c;
        std::size_t length = doubled ? 2 : 1;
        switch (c) {
        case 'H': AppendNumber(out, time.wHour, doubled); break;
        // Hours 0 and 12 both give 12, and 13 gives 1.
        case 'h': AppendNumber(out, time.wHour % 12 == 0 ? 12 : time.wHour % 12, doubled); break;
        case 'm': AppendNumber(out, time.wMinute, doubled); break;
        case 's': AppendNumber(out, time.wSecond, doubled); break;
        case 't':
            out += time.wHour < 12 ? 'A' : 'P';
            if (doubled) out += 'M';
            break;
        default:
            out += c;
            length = 1;
            break;
        }
        i += length;
    }
    return AnsiString(out);
}

}  // namespace kol
