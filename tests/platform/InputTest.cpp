// Keys, the wheel and the pointer as Windows delivers them: the key table of
// the toolkit backend, and the messages a window gets from the toolkit's
// events.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/qt/QtKeys.h"
#include "platform/qt/TestSupport.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Messages.h"

namespace {

// Plain ints, so that a combination such as Alt | Shift is an int too and fits the int modifiers
// fields of the tables; the toolkit's own enumerators would combine to a flags object.
constexpr int Shift = Qt::ShiftModifier;
constexpr int Ctrl = Qt::ControlModifier;
constexpr int Alt = Qt::AltModifier;
constexpr int Keypad = Qt::KeypadModifier;

// ---- The key table ----------------------------------------------------------------

struct KeyCase {
    // Printed when the row fails, since the loops over the tables give no other hint of which row
    // it was.
    const char* name;
    int key;
    int modifiers;
    std::uint32_t keysym;  // of the unshifted level; 0 without an X server
    // The virtual key expected; 0 means that the key has none.
    WORD code;
};

// What the toolkit reported under X for the keys of a US keyboard (the key
// symbol is the unshifted one), and what it reports without X.
const KeyCase KeyCases[] = {
    {"a", Qt::Key_A, 0, 'a', 'A'},
    {"a without X", Qt::Key_A, 0, 0, 'A'},
    {"Ctrl+z", Qt::Key_Z, Ctrl, 'z', 'Z'},
    {"7", Qt::Key_7, 0, '7', '7'},
    {"Shift+1", Qt::Key_Exclam, Shift, '1', '1'},
    {"Shift+1 without X", Qt::Key_Exclam, Shift, 0, '1'},
    {"Shift+9 without X", Qt::Key_ParenLeft, Shift, 0, '9'},
    {"Shift+2 without X", Qt::Key_At, Shift, 0, '2'},
    // A layout whose Shift+7 types a slash: the key is still the 7.
    {"Shift+7 typing /", Qt::Key_Slash, Shift, '7', '7'},
    {"'", Qt::Key_Apostrophe, 0, '\'', VK_OEM_7},
    {"Shift+'", Qt::Key_QuoteDbl, Shift, '\'', VK_OEM_7},
    {"Shift+' without X", Qt::Key_QuoteDbl, Shift, 0, VK_OEM_7},
    {".", Qt::Key_Period, 0, '.', VK_OEM_PERIOD},
    {"-", Qt::Key_Minus, 0, '-', VK_OEM_MINUS},
    {"Shift+- without X", Qt::Key_Underscore, Shift, 0, VK_OEM_MINUS},
    {",", Qt::Key_Comma, 0, ',', VK_OEM_COMMA},
    {"Shift+,", Qt::Key_Less, Shift, ',', VK_OEM_COMMA},
    {"Shift+, without X", Qt::Key_Less, Shift, 0, VK_OEM_COMMA},
    {"the 102nd key", Qt::Key_Less, 0, '<', VK_OEM_102},
    {"[", Qt::Key_BracketLeft, 0, '[', VK_OEM_4},
    {"]", Qt::Key_BracketRight, 0, ']', VK_OEM_6},
    {"\\", Qt::Key_Backslash, 0, '\\', VK_OEM_5},
    {"`", Qt::Key_QuoteLeft, 0, '`', VK_OEM_3},
    {"Shift+` without X", Qt::Key_AsciiTilde, Shift, 0, VK_OEM_3},
    {";", Qt::Key_Semicolon, 0, ';', VK_OEM_1},
    {"=", Qt::Key_Equal, 0, '=', VK_OEM_PLUS},
    {"/", Qt::Key_Slash, 0, '/', VK_OEM_2},
    {"space", Qt::Key_Space, 0, ' ', VK_SPACE},
    {"Caps Lock", Qt::Key_CapsLock, 0, 0xFFE5, VK_CAPITAL},
    {"Num Lock", Qt::Key_NumLock, 0, 0xFF7F, VK_NUMLOCK},
    {"Scroll Lock", Qt::Key_ScrollLock, 0, 0xFF14, VK_SCROLL},
    // The keypad: its unshifted symbols are those without Num Lock.
    {"keypad 5", Qt::Key_5, Keypad, 0xFF9D, VK_NUMPAD5},
    {"keypad 5 without X", Qt::Key_5, Keypad, 0, VK_NUMPAD5},
    {"keypad 0", Qt::Key_0, Keypad, 0xFF9E, VK_NUMPAD0},
    {"keypad 9", Qt::Key_9, Keypad, 0xFF9A, VK_NUMPAD9},
    {"keypad 5 without Num Lock", Qt::Key_Clear, Keypad, 0xFF9D, VK_CLEAR},
    {"keypad 7 without Num Lock", Qt::Key_Home, Keypad, 0xFF95, VK_HOME},
    {"keypad +", Qt::Key_Plus, Keypad, 0xFFAB, VK_ADD},
    {"keypad -", Qt::Key_Minus, Keypad, 0xFFAD, VK_SUBTRACT},
    {"keypad *", Qt::Key_Asterisk, Keypad, 0xFFAA, VK_MULTIPLY},
    {"keypad /", Qt::Key_Slash, Keypad, 0xFFAF, VK_DIVIDE},
    {"keypad .", Qt::Key_Period, Keypad, 0xFF9F, VK_DECIMAL},
    {"keypad Enter", Qt::Key_Enter, Keypad, 0xFF8D, VK_RETURN},
    {"F1", Qt::Key_F1, 0, 0xFFBE, VK_F1},
    {"F5", Qt::Key_F5, 0, 0xFFC2, VK_F5},
    {"F24", Qt::Key_F24, 0, 0xFFD5, VK_F24},
    {"Left", Qt::Key_Left, 0, 0xFF51, VK_LEFT},
    {"Down", Qt::Key_Down, 0, 0xFF54, VK_DOWN},
    {"Home", Qt::Key_Home, 0, 0xFF50, VK_HOME},
    {"End", Qt::Key_End, 0, 0xFF57, VK_END},
    {"Page Up", Qt::Key_PageUp, 0, 0xFF55, VK_PRIOR},
    {"Page Down", Qt::Key_PageDown, 0, 0xFF56, VK_NEXT},
    {"Insert", Qt::Key_Insert, 0, 0xFF63, VK_INSERT},
    {"Delete", Qt::Key_Delete, 0, 0xFFFF, VK_DELETE},
    {"Shift", Qt::Key_Shift, Shift, 0xFFE1, VK_SHIFT},
    {"Ctrl", Qt::Key_Control, Ctrl, 0xFFE3, VK_CONTROL},
    {"Alt", Qt::Key_Alt, Alt, 0xFFE9, VK_MENU},
    {"AltGr", Qt::Key_AltGr, 0, 0xFE03, VK_MENU},
    {"left Windows key", Qt::Key_Meta, Qt::MetaModifier, 0xFFEB, VK_LWIN},
    {"right Windows key", Qt::Key_Super_R, Qt::MetaModifier, 0xFFEC, VK_RWIN},
    {"menu key", Qt::Key_Menu, 0, 0xFF67, VK_APPS},
    {"Return", Qt::Key_Return, 0, 0xFF0D, VK_RETURN},
    {"Escape", Qt::Key_Escape, 0, 0xFF1B, VK_ESCAPE},
    {"Tab", Qt::Key_Tab, 0, 0xFF09, VK_TAB},
    {"Shift+Tab", Qt::Key_Backtab, Shift, 0xFF09, VK_TAB},
    {"Backspace", Qt::Key_Backspace, 0, 0xFF08, VK_BACK},
    {"Pause", Qt::Key_Pause, 0, 0xFF13, VK_PAUSE},
    {"Ctrl+Pause", Qt::Key_Pause, Ctrl, 0xFF13, VK_CANCEL},
    {"Print Screen", Qt::Key_Print, 0, 0xFF61, VK_SNAPSHOT},
    {"volume up", Qt::Key_VolumeUp, 0, 0x1008FF13, VK_VOLUME_UP},
    // A key a US keyboard lacks has no code.
    {"u umlaut", Qt::Key_Udiaeresis, 0, 0xFC, 0},
};

// Neither input is enough by itself. Key_Slash with Shift and the symbol '7' must give '7', so
// there the symbol outweighs the toolkit's key; with symbol 0, Key_Exclam and Shift must still
// lead back to '1'. On the keypad the symbol 0xFF9D stands in two rows, and the toolkit's key
// decides: Key_5 gives VK_NUMPAD5, Key_Clear gives VK_CLEAR. Modifiers count as well: without a
// symbol Key_Less under Shift is the comma key, while the unshifted Key_Less is VK_OEM_102.
TEST(KeyTable, GivesTheCodeOfAWindowsUsKeyboardFromTheUnshiftedSymbolOrTheToolkitsKey) {
    for (const KeyCase& c : KeyCases)
        EXPECT_EQ(qtbackend::VirtualKeyOf({c.key, c.modifiers, c.keysym}), c.code) << c.name;
}

// Here the virtual key is an input, so these rows test the step from a code and the toolkit's text
// to characters, apart from the key table.
struct CharacterCase {
    const char* name;
    WORD code;
    int modifiers;
    std::string text;  // the toolkit's, in the program's code page
    // The characters expected to reach the window; empty when the key must type nothing, even if
    // the toolkit supplied text.
    std::string typed;
};

const CharacterCase CharacterCases[] = {
    {"a", 'A', 0, "a", "a"},
    {"Shift+a", 'A', Shift, "A", "A"},
    {"Ctrl+a", 'A', Ctrl, "\x01", "\x01"},
    {"Shift+1", '1', Shift, "!", "!"},
    {"'", VK_OEM_7, 0, "'", "'"},
    {"space", VK_SPACE, 0, " ", " "},
    {"keypad 5", VK_NUMPAD5, Keypad, "5", "5"},
    {"keypad +", VK_ADD, Keypad, "+", "+"},
    {"a key a US keyboard lacks", 0, 0, "\xE6", "\xE6"},
    {"Return", VK_RETURN, 0, "\r", "\r"},
    {"Ctrl+Return", VK_RETURN, Ctrl, "\r", "\n"},
    {"keypad Enter", VK_RETURN, Keypad, "\r", "\r"},
    {"Tab", VK_TAB, 0, "\t", "\t"},
    {"Shift+Tab, with no text from the toolkit", VK_TAB, Shift, "", "\t"},
    {"Ctrl+Tab", VK_TAB, Ctrl, "\t", ""},
    {"Backspace", VK_BACK, 0, "\b", "\b"},
    {"Ctrl+Backspace", VK_BACK, Ctrl, "\b", "\x7F"},
    {"Escape", VK_ESCAPE, 0, "\x1B", "\x1B"},
    {"Delete", VK_DELETE, 0, "\x7F", ""},
    {"Left", VK_LEFT, 0, "", ""},
    {"Insert", VK_INSERT, 0, "", ""},
    {"F5", VK_F5, 0, "", ""},
    {"Shift", VK_SHIFT, Shift, "", ""},
    {"Ctrl", VK_CONTROL, Ctrl, "", ""},
    {"Alt", VK_MENU, Alt, "", ""},
    {"Caps Lock", VK_CAPITAL, 0, "", ""},
    {"Num Lock", VK_NUMLOCK, 0, "", ""},
    {"keypad 7 without Num Lock", VK_HOME, Keypad, "", ""},
};

// The toolkit's text passes through for ordinary keys, even with code 0 ("\xE6" stays "\xE6"), but
// some codes override it. Return under Ctrl turns "\r" into "\n", Backspace under Ctrl turns "\b"
// into "\x7F", Shift+Tab types "\t" although the text is empty, and Ctrl+Tab and Delete drop the
// text they come with. The text "\x7F" from Delete therefore vanishes while the same character is
// the right result for Ctrl+Backspace, which is why the code has to be passed along.
TEST(KeyTable, OnlyKeysThatTypeOnWindowsMakeACharacter) {
    for (const CharacterCase& c : CharacterCases)
        EXPECT_EQ(qtbackend::KeyCharacters(c.code, c.modifiers, c.text), c.typed) << c.name;
}

// ---- Messages from the toolkit's events ----------------------------------------

// A shown form whose key, wheel and pointer messages are written down.
class Input : public testing::Test {
protected:
    // The order matters: the handler is replaced before the form is shown, the events of showing
    // it are then worked off, and the journal is emptied last, so that each test starts with no
    // messages from the setup.
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(300, 300, 200, 100);  // away from the pointer
        // Taken before the replacement below; read afterwards it would be Record itself, and the
        // call at the end of Record would recurse without end.
        inherited = form->WindowProc;
        form->WindowProc = MethodOf<&Input::Record>(this);
        form->Show();
        platformtest::ProcessEvents();
        journal.clear();
    }
    // The form was created without an owner, so the fixture has to delete it. The journal and the
    // saved handler outlive it, as they belong to the fixture object.
    void TearDown() override { delete form; }

    // Stands in for the form's window procedure: messages of interest become one line of text
    // each, and every message, noted or not, goes on to the handler that was there before, so the
    // form behaves as usual.
    void Record(TMessage& m) {
        // Starts empty, and stays so for messages no case handles; that is the test below for
        // whether to write anything down.
        char entry[64] = "";
        // Cut to 32 bits so that it prints as eight hex digits whatever the width of LPARAM.
        auto lParam = static_cast<unsigned>(m.LParam);
        switch (m.Msg) {
        // In the key data the low word is the repeat count, bit 30 says that the key was down
        // before and bit 31 that it is being released. So 00000001 is a first press, 40000001 a
        // repeat and C0000001 a release.
        case WM_KEYDOWN: std::snprintf(entry, sizeof entry, "down %u %08X", unsigned(m.WParam), lParam); break;
        case WM_CHAR: std::snprintf(entry, sizeof entry, "char %u %08X", unsigned(m.WParam), lParam); break;
        case WM_KEYUP: std::snprintf(entry, sizeof entry, "up %u %08X", unsigned(m.WParam), lParam); break;
        case WM_MOUSEWHEEL:
            // The high word is a signed distance; without the cast through int16 a notch of -120
            // would read as 65416. The low word holds the key flags, 4 for Shift and 8 for Ctrl.
            std::snprintf(entry, sizeof entry, "wheel %d keys %u", int(std::int16_t(HIWORD(m.WParam))),
                          unsigned(LOWORD(m.WParam)));
            break;
        case WM_MOUSEMOVE:
            // Client coordinates are signed too, as a point left of or above the window is
            // negative.
            std::snprintf(entry, sizeof entry, "move %d,%d", int(std::int16_t(LOWORD(lParam))),
                          int(std::int16_t(HIWORD(lParam))));
            break;
        case CM_MOUSEENTER: std::snprintf(entry, sizeof entry, "enter"); break;
        case CM_MOUSELEAVE: std::snprintf(entry, sizeof entry, "leave"); break;
        default: break;
        }
        // Written before the message is passed on, so anything sent from within the original
        // handling lands in the journal after the message that caused it.
        if (entry[0]) journal.push_back(entry);
        inherited(m);
    }

    // Press and release get the same event, so a key flagged as a repeat doesn't belong here: its
    // release would not count as letting go.
    void Tap(const platformtest::ToolkitKeyEvent& key) {
        platformtest::PressKey(form, key);
        platformtest::ReleaseKey(form, key);
    }

    TForm* form = nullptr;
    // The form's own window procedure, as it was before Record took its place.
    TWndMethod inherited;
    std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

struct TapCase {
    const char* name;
    // Given as the toolkit's key, the modifiers and the text, with an optional fourth value that
    // marks an automatic repeat.
    platformtest::ToolkitKeyEvent key;
    Journal messages;
};

// For "a" the key messages carry the code 65 ('A') and the character message 97 ('a'). The
// Cyrillic letter has no code, yet its key messages are still sent, with 0; its two bytes of UTF-8
// arrive as the single character 230 of the program's code page. Delete brings text but must send
// no character.
TEST_F(Input, AKeyTappedSendsItsCodeDownAndUpAndACharacterOnlyIfItTypes) {
    const TapCase cases[] = {
        {"a", {Qt::Key_A, 0, "a"}, {"down 65 00000001", "char 97 00000001", "up 65 C0000001"}},
        {"Shift+1", {Qt::Key_Exclam, Shift, "!"}, {"down 49 00000001", "char 33 00000001", "up 49 C0000001"}},
        {"keypad +", {Qt::Key_Plus, Keypad, "+"}, {"down 107 00000001", "char 43 00000001", "up 107 C0000001"}},
        {"Return", {Qt::Key_Return, 0, "\r"}, {"down 13 00000001", "char 13 00000001", "up 13 C0000001"}},
        {"a Cyrillic letter", {0x416, 0, "\xD0\xB6"}, {"down 0 00000001", "char 230 00000001", "up 0 C0000001"}},
        {"Delete", {Qt::Key_Delete, 0, "\x7F"}, {"down 46 00000001", "up 46 C0000001"}},
        {"F5", {Qt::Key_F5, 0, ""}, {"down 116 00000001", "up 116 C0000001"}},
        {"Caps Lock", {Qt::Key_CapsLock, 0, ""}, {"down 20 00000001", "up 20 C0000001"}},
    };
    for (const TapCase& c : cases) {
        // The rows share one form and one journal, so what the last row left has to go first.
        journal.clear();
        Tap(c.key);
        EXPECT_EQ(journal, c.messages) << c.name;
    }
}

TEST_F(Input, AHeldKeyRepeatsItsKeyDownAndCharacterAndIsReleasedOnce) {
    platformtest::ToolkitKeyEvent h{Qt::Key_H, 0, "h"}, repeat{Qt::Key_H, 0, "h", true};
    platformtest::PressKey(form, h);
    // The toolkit's repeats come as a release and a press each.
    for (int i = 0; i < 2; ++i) {
        // A release flagged as a repeat must leave no "up"; the press after it gives a "down" and
        // a "char" with bit 30 set. Two rounds make two such pairs, and the one "up" comes from
        // the unflagged release after the loop.
        platformtest::ReleaseKey(form, repeat);
        platformtest::PressKey(form, repeat);
    }
    platformtest::ReleaseKey(form, h);
    EXPECT_EQ(journal, (Journal{"down 72 00000001", "char 104 00000001", "down 72 40000001", "char 104 40000001",
                                "down 72 40000001", "char 104 40000001", "up 72 C0000001"}));
}

// Where the X server repeats presses only (as the layer asks it to), a press
// of a key that is down already is the repeat; one let go while the window
// had lost the focus counts as up again.
TEST_F(Input, APressOfAKeyThatIsDownAlreadyIsARepeat) {
    platformtest::ToolkitKeyEvent h{Qt::Key_H, 0, "h"}, shift{Qt::Key_Shift, Shift, ""};
    platformtest::PressKey(form, h);
    platformtest::PressKey(form, shift);
    // No event here carries the repeat flag; the 40000001 expected for this press can only come
    // from remembering that Shift is down.
    platformtest::PressKey(form, shift);
    platformtest::ReleaseKey(form, shift);
    // Still a repeat, though Shift was pressed and released in between: one key going up must not
    // make the others count as up.
    platformtest::PressKey(form, h);
    platformtest::ReleaseKey(form, h);
    // After a real release the press is a first one again, 00000001. The key is left down on
    // purpose for the second half of the test.
    platformtest::PressKey(form, h);
    EXPECT_EQ(journal, (Journal{"down 72 00000001", "char 104 00000001", "down 16 00000001", "down 16 40000001",
                                "up 16 C0000001", "down 72 40000001", "char 104 40000001", "up 72 C0000001",
                                "down 72 00000001", "char 104 00000001"}));
    journal.clear();
    // Without the loss of focus the next press would be a repeat, since h was never released. The
    // journal was emptied before this call, so the expected list also shows that losing the focus
    // sends no "up" for the held key.
    platformtest::LoseFocus(form);
    platformtest::PressKey(form, h);
    platformtest::ReleaseKey(form, h);
    EXPECT_EQ(journal, (Journal{"down 72 00000001", "char 104 00000001", "up 72 C0000001"}));
}

TEST_F(Input, HeldModifiersRepeatWithoutCharacters) {
    platformtest::ToolkitKeyEvent shift{Qt::Key_Shift, Shift, ""}, repeat{Qt::Key_Shift, Shift, "", true};
    platformtest::PressKey(form, shift);
    platformtest::ReleaseKey(form, repeat);
    platformtest::PressKey(form, repeat);
    // The final release comes without the Shift modifier, unlike the press, and must still be
    // matched to the key that is down.
    platformtest::ReleaseKey(form, {Qt::Key_Shift, 0, ""});
    EXPECT_EQ(journal, (Journal{"down 16 00000001", "down 16 40000001", "up 16 C0000001"}));
}

struct WheelCase {
    const char* name;
    // Angles in the toolkit's units, where one notch is 120; positive is away from the user.
    int angleX, angleY, modifiers;
    Journal messages;
};

// Under Alt the two axes have to be swapped back: angleX 120 with Alt is a vertical notch and
// gives "wheel 120 keys 0", while angleY 120 with Alt is a horizontal one and gives nothing. Alt
// itself never shows in the key flags, so Alt and Shift together give 4, the same as Shift alone.
TEST_F(Input, ANotchOfTheVerticalWheelIs120WhateverIsHeldAndAHorizontalOneIsNothing) {
    // Under Alt the toolkit reports the vertical wheel as horizontal and the
    // horizontal one as vertical.
    const WheelCase cases[] = {
        {"away", 0, 120, 0, {"wheel 120 keys 0"}},
        {"towards", 0, -120, 0, {"wheel -120 keys 0"}},
        {"Shift", 0, -120, Shift, {"wheel -120 keys 4"}},
        {"Ctrl", 0, 120, Ctrl, {"wheel 120 keys 8"}},
        {"Alt, away", 120, 0, Alt, {"wheel 120 keys 0"}},
        {"Alt, towards", -120, 0, Alt, {"wheel -120 keys 0"}},
        {"Alt and Shift", -120, 0, Alt | Shift, {"wheel -120 keys 4"}},
        {"horizontal", 120, 0, 0, {}},
        {"horizontal, Shift", -120, 0, Shift, {}},
        {"horizontal, Alt", 0, 120, Alt, {}},
    };
    for (const WheelCase& c : cases) {
        journal.clear();
        platformtest::TurnWheel(form, c.angleX, c.angleY, c.modifiers);
        EXPECT_EQ(journal, c.messages) << c.name;
    }
}

TEST_F(Input, APointerThatEnteredWhereTheWindowWasBeforeItMovedTellsNothing) {
    // The crossing of the place where the form was first shown, reported
    // once it is elsewhere; then the pointer leaves that place.
    platformtest::Enter(form, -300, -200);
    // The window was never told of an entry, so this must not produce a "leave" either.
    platformtest::Leave(form);
    // The form is 200 wide, so its columns run from 0 to 199 and x = 200 is the first one outside,
    // although y = 50 lies within its height.
    platformtest::Enter(form, 200, 50);  // just beyond the right edge
    EXPECT_EQ(journal, Journal{});
}

// An accepted entry gives the position first and then the "enter". The second Enter is swallowed
// because the pointer counts as inside already; the Leave resets that, so the entry at 5,6 is told
// in full again.
TEST_F(Input, APointerEnteringTellsWhereOnceUntilItLeaves) {
    platformtest::Enter(form, 20, 30);
    platformtest::Enter(form, 20, 30);  // no leave between: nothing more
    platformtest::Leave(form);
    platformtest::Enter(form, 5, 6);
    EXPECT_EQ(journal, (Journal{"move 20,30", "enter", "leave", "move 5,6", "enter"}));
}

}  // namespace
