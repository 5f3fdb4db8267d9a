#include "platform/win32/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Converts with iconv; what cannot be converted is skipped and `replacement`
// stands in for it. From UTF-8 a whole multi-byte character is skipped.
std::string Convert(iconv_t cd, std::string_view bytes, const char* replacement, bool fromUtf8) {
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += replacement;
            // Skip the rest of a multi-byte sequence too.
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80 && fromUtf8);
        }
    }
    // A converter may hold back the last character (code page 1258 waits for
    // a combining mark that could follow it): flush it out.
    for (;;) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc != static_cast<std::size_t>(-1) || errno != E2BIG) break;
    }
    return out;
}

}  // namespace

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
    // Every code page a program of ours names keeps ASCII as it is, and most
    // texts are ASCII: they need no converter (texts of the debug window's
    // list change on every trace).
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return Latin1ToUtf8(bytes);
    // A byte the code page leaves undefined (0x98 in 1251) becomes U+FFFD.
    std::string out = Convert(cd, bytes, "\xEF\xBF\xBD", false);
    iconv_close(cd);
    return out;
}

std::string Utf8ToCodePage(std::string_view utf8, int codePage) {
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
    std::string out = Convert(cd, utf8, "?", true);
    iconv_close(cd);
    return out;
}
