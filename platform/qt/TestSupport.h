// Test support of the platform layer: lets tests act on the toolkit the way a
// user and the window system would (press, move, type, resize, close,
// activate) without including toolkit headers themselves. Every event goes
// to the control's toolkit window through the toolkit, the path a real event
// takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Windows.h"

class TListView;
class TToolButton;
class TWinControl;

namespace platformtest {

struct ModalBoxText {
    std::string title;  // UTF-8
    std::string text;   // UTF-8
};

// Waits in the event loop for the next modal message box, reports its title
// and text, then presses Return on it, as a user would to dismiss it.
void DismissNextMessageBox(std::function<void(const ModalBoxText&)> seen);

// Number of top-level windows that are visible now.
int VisibleTopLevelWindows();

enum class Button { Left, Right, Middle };
// Modifier and button state held during an event.
inline constexpr int HoldShift = 1;
inline constexpr int HoldControl = 2;
inline constexpr int HoldLeft = 4;

void Press(TWinControl* control, Button button, int x, int y, int hold = 0);
void Release(TWinControl* control, Button button, int x, int y, int hold = 0);
void DoubleClick(TWinControl* control, Button button, int x, int y);
// Press and release.
void Click(TWinControl* control, Button button, int x, int y);
void Move(TWinControl* control, int x, int y, int hold = 0);
// The pointer enters the window at (x, y), or leaves it.
void Enter(TWinControl* control, int x, int y);
void Leave(TWinControl* control);
// Notches of a standard wheel; negative is towards the user.
void Wheel(TWinControl* control, int notches, int hold = 0);
// A key press and release of a letter or digit key, typing that character.
void Type(TWinControl* control, char key);
void Focus(TWinControl* control);
// The control loses the keyboard focus to another program's window.
void LoseFocus(TWinControl* control);
// A key as the toolkit reports it: its key code (a Qt::Key), the toolkit's
// modifier bits (keypad among them) and the text it types, UTF-8. While a
// key is held, the toolkit repeats it as auto-repeated releases and presses.
struct ToolkitKeyEvent {
    int key = 0;
    int modifiers = 0;
    std::string text;
    bool autoRepeat = false;
};
void PressKey(TWinControl* control, const ToolkitKeyEvent& key);
void ReleaseKey(TWinControl* control, const ToolkitKeyEvent& key);
// A turn of the wheel as the toolkit reports it: eighths of a degree across
// and down, with the toolkit's modifier bits.
void TurnWheel(TWinControl* control, int angleX, int angleY, int modifiers);
// Paints the window now, as an exposure would.
void Repaint(TWinControl* control);
// The window system resizes a top-level window (a user dragging its edge).
void ResizeWindow(TWinControl* form, int width, int height);
// The window system asks the window to close (its close button).
void RequestClose(TWinControl* form);
// The toolkit's application state, as the window system reports it.
void SetApplicationActive(bool active);
// Runs the function from the event loop, once the current events are done.
void Later(std::function<void()> function, int milliseconds = 0);
// Ends the innermost event loop from inside it.
void QuitLoop();
// Handles pending events, for a while if asked, then returns.
void ProcessEvents(int milliseconds = 0);
// The tooltip the window would show with the pointer resting at (x, y);
// empty when none.
std::string ToolTipAt(TWinControl* control, int x, int y);

// The sizes of an icon's images, smallest first, and whether every image
// has 32-bit colour with alpha.
std::vector<int> IconSizes(HICON icon);
bool IconHasAlpha(HICON icon);
// The icon the toolkit gives new windows, as an icon of the application's.
bool ApplicationIconIs(HICON icon);

// What the toolkit window shows and is.
COLORREF PixelOf(TWinControl* control, int x, int y);
// What the window system shows of the window at (x, y) now, without painting
// it afresh as PixelOf does; 0xFFFFFFFF when nothing is shown there.
COLORREF ShownPixelOf(TWinControl* control, int x, int y);
bool WindowVisible(TWinControl* control);
std::string WindowTitle(TWinControl* control);
bool WindowResizable(TWinControl* control);
int WindowLeft(TWinControl* control);
int WindowTop(TWinControl* control);
int WindowWidth(TWinControl* control);
int WindowHeight(TWinControl* control);
// Whether the window system keeps the window above others.
bool WindowKeptOnTop(TWinControl* control);
// The pointer shape over the window by the toolkit's name without its
// "Cursor" ending ("Arrow", "SplitH", ...), its own or its parent's; and the
// shape the whole program shows over it, "" when none does.
std::string CursorShape(TWinControl* control);
std::string ScreenCursorShape();

// Tool buttons as the toolkit shows them.
struct Box {
    int left, top, width, height;
};
// A user's click: press and release of the left button over the button.
void ClickToolButton(TToolButton* button);
std::string ToolButtonText(TToolButton* button);
// The name that accessibility gives the button.
std::string AccessibleName(TToolButton* button);
// The tooltip shown with the pointer resting on the button; empty when none.
std::string ToolButtonToolTip(TToolButton* button);
bool ToolButtonEnabled(TToolButton* button);
// Where the button is in the bar; all 0 while it is not shown.
Box ToolButtonBox(TToolButton* button);

// List views as the toolkit shows them; rows and columns count from 0.
int ListRowCount(TListView* view);
// A cell's text as accessibility reports it.
std::string ListCellText(TListView* view, int row, int column);
std::string ListHeaderText(TListView* view, int column);
bool ListHeaderShown(TListView* view);
// A user's click on a row's caption, scrolled into view first.
void ClickListRow(TListView* view, int row);
// A user drags the right edge of a column's header by dx pixels.
void DragListColumnEdge(TListView* view, int column, int dx);
// A user presses F2 on the current row and, if an editor opens, types the
// text and Return. Whether an editor opened.
bool EditListCaption(TListView* view, const std::string& utf8);

// Input through the window system, as a user's arrives: the toolkit
// activates, focuses and times tool tips for such input only.
// A click of the left button at (x, y) of the control.
void UserClick(TWinControl* control, int x, int y);
// A key pressed and released while the list has the keyboard focus.
void UserKeyInList(TListView* view, const ToolkitKeyEvent& key);
// The tool tip that shows once the pointer has rested on the button (for at
// most a few seconds); empty when none shows.
std::string RestingToolTip(TToolButton* button);
bool WindowActive(TWinControl* form);
// The window system's id of the window: another id is another window.
std::uint64_t NativeWindowId(TWinControl* form);

// What screen readers get. The role of the control's window ("frame" for
// a top-level window, "client" for another window, "list" for a list view's
// list) and its name.
std::string AccessibleRole(TWinControl* control);
std::string AccessibleName(TWinControl* control);
// The children of a window after its child windows: its graphic controls,
// each as "ROLE NAME".
std::vector<std::string> AccessibleGraphics(TWinControl* control);
// The changes the layer tells screen readers of while run runs, as
// "name-changed ROLE NAME": there need be no screen reader listening.
std::vector<std::string> AccessibilityEventsDuring(const std::function<void()>& run);

// The system clipboard's text, UTF-8.
std::string SystemClipboardText();
void SetSystemClipboardText(const std::string& utf8);

// A device context over pixels in memory with a resolution of its own, as a
// printer or a high-resolution screen would give: drawing at other than the
// screen's resolution.
class TImageDC {
public:
    TImageDC(int width, int height, int dpiX, int dpiY, COLORREF fill = 0xFFFFFF);
    ~TImageDC();
    TImageDC(const TImageDC&) = delete;
    TImageDC& operator=(const TImageDC&) = delete;

    HDC dc = 0;
    // 0x00BBGGRR; 0xFFFFFFFF outside.
    COLORREF Pixel(int x, int y) const;

private:
    struct Surface;
    Surface* surface_;
};

}  // namespace platformtest
