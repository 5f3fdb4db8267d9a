// Win32 base types and constants of the platform layer.
//
// Handles are small integers from the layer's handle tables, so that a window
// or device-context handle fits the 32-bit integer of a link value and can
// travel between elements as an integer. 0 is never a valid handle.
#pragma once

#include <cstdint>

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;

using HANDLE = std::uint32_t;
using HWND = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HICON = HANDLE;
using HINSTANCE = HANDLE;
using HKEY = HANDLE;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Device capabilities.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Message boxes.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr int IDOK = 1;
