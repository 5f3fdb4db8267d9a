// ANSI code pages: Windows code page bytes to and from UTF-8.
#pragma once

#include <string>
#include <string_view>

// The layer's ANSI code page, used where Windows uses CP_ACP.
inline constexpr int AnsiCodePage = 1251;

// Decodes bytes of a Windows code page into UTF-8. Bytes that the code page
// leaves undefined become U+FFFD; an unknown code page decodes as Latin-1.
std::string CodePageToUtf8(std::string_view bytes, int codePage);

// Encodes UTF-8 into a Windows code page; characters the code page lacks
// become "?".
std::string Utf8ToCodePage(std::string_view utf8, int codePage);
