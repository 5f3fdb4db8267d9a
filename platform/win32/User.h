// Message boxes.
#pragma once

#include "platform/win32/Windows.h"

// Shows a modal message box and returns the button that closed it. The text
// and caption are ANSI bytes in the layer's code page (Windows-1251). With
// MB_OK the box has the OK button only and returns IDOK.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
