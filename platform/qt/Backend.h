// The toolkit backend of the platform layer. Only platform/ includes this
// header; its signatures carry no toolkit types, so every other file of the
// layer stays toolkit-free and the backend can be replaced file for file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forward.h"
#include "platform/Method.h"
#include "platform/win32/Windows.h"

class TWinControl;

namespace qtbackend {

// Creates the toolkit application with the program name as its only
// argument. Does nothing when it exists already.
void CreateApplication(const char* programName);
// Destroys the toolkit application, if any.
void DestroyApplication();
bool HasApplication();

// ---- The event loop ------------------------------------------------------

// Runs the toolkit's event loop until QuitEventLoop.
void RunEventLoop();
void QuitEventLoop();
bool EventLoopRunning();
// Handles every pending event, then returns.
void ProcessPendingEvents();
// Called each time the event queue has become empty.
void SetIdleHandler(TMethod<void()> handler);
// Called each time the application becomes active.
void SetActivateHandler(TMethod<void()> handler);
bool ApplicationActive();
// Called on the event loop when the process is asked to end by a signal
// (SIGTERM, SIGHUP or SIGINT), once for the signals that came since the
// loop last looked. A signal that was ignored when the process started
// stays ignored; a second signal of one kind ends the process at once.
void SetEndSessionHandler(TMethod<void()> handler);
void SetApplicationIcon(HICON icon);
int ScreenWidth();
int ScreenHeight();
// Shift, Ctrl and Alt held now, as the class library's shift state bits.
std::uint16_t KeyboardShiftState();

// ---- Bitmaps -----------------------------------------------------------------

// Pixels in memory with one device context (and one painter) for their whole
// life; an empty surface draws nothing.
using BitmapSurface = ::NativeSurface;
BitmapSurface* CreateBitmapSurface(int width, int height);
void ResizeBitmapSurface(BitmapSurface* surface, int width, int height);
void DestroyBitmapSurface(BitmapSurface* surface);
HDC BitmapSurfaceDC(BitmapSurface* surface);
// False when the surface has no picture: no size, or no memory for it.
bool BitmapSurfaceHasPicture(const BitmapSurface* surface);
void DrawBitmapSurface(const BitmapSurface* surface, HDC target, int x, int y);
DWORD BitmapSurfacePixel(const BitmapSurface* surface, int x, int y);

// ---- Windows of controls -----------------------------------------------------

// The toolkit window of a windowed control. It turns the toolkit's events
// into messages for its control, and paints through its control's WM_PAINT.
using Widget = ::NativeWindow;
Widget* CreateWidget(TWinControl* control, bool topLevel);
// Detaches the window from its control and destroys it.
void DestroyWidget(Widget* widget);
void SetWidgetParent(Widget* widget, Widget* parent);
void SetWidgetGeometry(Widget* widget, int left, int top, int width, int height);
void SetWidgetVisible(Widget* widget, bool visible);
void SetWidgetEnabled(Widget* widget, bool enabled);
void SetWidgetText(Widget* widget, const std::string& utf8);
void SetWidgetToolTip(Widget* widget, const std::string& utf8);
void SetWidgetFont(Widget* widget, const std::string& family, int pointSize, std::uint8_t style);
void InvalidateWidget(Widget* widget, int left, int top, int width, int height);
void InvalidateWidget(Widget* widget);
void SetWidgetFocusable(Widget* widget, bool focusable);
void FocusWidget(Widget* widget);
bool WidgetHasFocus(Widget* widget);
// Top-level windows only.
void SetWidgetSizeLimits(Widget* widget, int minWidth, int minHeight, int maxWidth, int maxHeight);
// A window without decorations (border style none).
void SetWidgetFrameless(Widget* widget, bool frameless);
void ActivateWidget(Widget* widget);
void SetWidgetTopmost(Widget* widget, bool topmost);
bool WidgetTopmost(Widget* widget);
void SetWidgetMinimized(Widget* widget, bool minimized);
bool WidgetMinimized(Widget* widget);
void SetWidgetIcon(Widget* widget, HICON icon);

// ---- Cursors ---------------------------------------------------------------

// The pointer shape over the window, a class library cursor number (crArrow,
// crHSplit, ...); crDefault takes its parent's.
void SetWidgetCursor(Widget* widget, int cursor);
// The shape over every window of the program; crDefault gives each window
// its own again.
void SetScreenCursor(int cursor);

// ---- Tool bars ---------------------------------------------------------------

// A button inside the window of a tool bar; its click comes to the bar's
// control as WM_COMMAND with the button's command id.
using ToolButton = ::NativeToolButton;
ToolButton* CreateToolButton(Widget* bar, WORD commandId);
void DestroyToolButton(ToolButton* button);
// The text the button shows and the name accessibility gives it.
void SetToolButtonText(ToolButton* button, const std::string& utf8Text, const std::string& utf8Name);
void SetToolButtonToolTip(ToolButton* button, const std::string& utf8);
void SetToolButtonEnabled(ToolButton* button, bool enabled);
void SetToolButtonVisible(ToolButton* button, bool visible);
void SetToolButtonGeometry(ToolButton* button, int left, int top, int width, int height);
// The width a tool button needs to show the text.
int ToolButtonFitWidth(const std::string& utf8Text);

// ---- List views ----------------------------------------------------------------

// The window of a list view, with the toolkit's list inside it. captionEdited
// hears of a caption that the user has edited in place.
Widget* CreateListView(TWinControl* control, TMethod<void(int row, const std::string& utf8)> captionEdited);
void SetListViewColumnCount(Widget* view, int count);
void SetListViewColumn(Widget* view, int column, const std::string& utf8Caption, int width, int minWidth);
// The width the column has now, after the user's dragging.
int ListViewColumnWidth(Widget* view, int column);
void InsertListViewRow(Widget* view, int row);
void DeleteListViewRow(Widget* view, int row);
void SetListViewCell(Widget* view, int row, int column, const std::string& utf8);
// -1 when no row is selected.
int ListViewSelectedRow(Widget* view);
void SetListViewSelectedRow(Widget* view, int row);
void SetListViewOptions(Widget* view, bool report, bool readOnly, bool rowSelect);

// ---- Clipboard -------------------------------------------------------------------

std::string ClipboardText();
void SetClipboardText(const std::string& utf8);

}  // namespace qtbackend
