// The object library's time text.
#pragma once

#include "platform/AnsiString.h"
#include "platform/win32/Kernel.h"

namespace kol {

// The time in a Windows time picture: H and HH the hour 0 to 23, h and hh
// 1 to 12, m and mm the minutes, s and ss the seconds, t and tt A or AM, P
// or PM; a doubled letter gives two digits. Text in single quotes and every
// other character stand as they are. The result never depends on the locale.
AnsiString Time2StrFmt(const AnsiString& format, const SYSTEMTIME& time);

}  // namespace kol
