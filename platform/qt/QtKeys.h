// Keys as Windows numbers them. One table turns what the toolkit and the X
// server say of a key into the virtual-key code a Windows US keyboard sends
// for it; the characters follow Windows' translation of that code. Free of
// toolkit types, so that tests can read the table directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/Windows.h"

namespace qtbackend {

// What the toolkit says of a key event.
struct ToolkitKey {
    int key = 0;        // the toolkit's key code (a Qt::Key)
    int modifiers = 0;  // the toolkit's modifier bits, the keypad flag among them
    // The X key symbol of the key's unshifted level: what the key is, whatever
    // Shift makes it type. 0 where there is no X server to ask.
    std::uint32_t keysym = 0;
};

// The virtual-key code; 0 for a key a US keyboard does not have.
WORD VirtualKeyOf(const ToolkitKey& key);

// The characters of the WM_CHAR messages a key with that code makes, given
// the modifiers and the text the toolkit says it typed (in the program's
// code page); empty for a key that makes none.
std::string KeyCharacters(WORD virtualKey, int modifiers, std::string_view text);

}  // namespace qtbackend
