#include "elements/trace/zeDebug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "elements/ElementClass.h"
#include "platform/LineOutput.h"
#include "platform/kol/DateTime.h"
#include "platform/kol/Numbers.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Kernel.h"
#include "platform/win32/User.h"

TDebugWindow DebugWindow;

namespace {

// Set while a trace pauses. A trace that arrives inside the pause (from the
// messages it handles) records but does not pause again: pauses nested
// without bound would overflow the stack under a stream of events.
bool pausing = false;

// The longest pause; a larger Delay would outlast any program.
constexpr std::int32_t MaxDelayMs = 60000;
// How long the pause sleeps at a time between handling messages.
constexpr std::int32_t PauseSliceMs = 10;

// The Value cell shows this many characters at most; the log keeps all.
constexpr std::int32_t MaxCellText = 4096;

// Trace lines for reading outside the window, when ZELMO_TRACE names where
// they go; null otherwise, so that a record pays one test for them.
std::unique_ptr<TLineOutput> traceLines;
// Where they go, for the one line that says lines are lost.
std::string traceDestination;
bool traceLossSaid = false;

bool traceDestinationChosen = false;

void SayTracesLost(const char* why) {
    std::fprintf(stderr, "zelmo: cannot write traces to %s: %s\n", traceDestination.c_str(), why);
}

// ZELMO_TRACE is read at the first registration, which is the program's
// start, unless a destination was chosen before.
void OpenTraceLines() {
    if (!traceDestinationChosen) SetTraceDestination(std::getenv("ZELMO_TRACE"));
}

// Text of the program's code page as the inside of a JSON string.
void AppendJsonText(std::string& out, const AnsiString& text) {
    for (unsigned char c : CodePageToUtf8(text.view(), AnsiCodePage)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
}

void WriteTraceLine(const AnsiString& point, std::int32_t row, std::int32_t count, const AnsiString& kind,
                    const AnsiString& value) {
    std::string line;
    line.reserve(128 + static_cast<std::size_t>(value.Length()));
    line += "{\"time\":\"";
    line += LocalTimeStamp();
    line += "\",\"point\":\"";
    AppendJsonText(line, point);
    line += "\",\"row\":" + std::to_string(row) + ",\"count\":" + std::to_string(count) + ",\"kind\":\"";
    AppendJsonText(line, kind);
    line += "\",\"value\":\"";
    AppendJsonText(line, value);
    line += "\"}\n";
    // Said once, as a destination that cannot be opened is; a full pipe
    // drops lines without a word, as it is meant to.
    if (int error = traceLines->Write(line); error != 0 && !traceLossSaid) {
        traceLossSaid = true;
        SayTracesLost(std::strerror(error));
    }
}

AnsiString CellText(const AnsiString& text) {
    if (text.Length() <= MaxCellText) return text;
    std::string cut(text.view().substr(0, MaxCellText - 1));
    cut += '\x85';  // the ellipsis in the program's code page
    return AnsiString(cut);
}

}  // namespace

// ---- The trace element ------------------------------------------------------

void TZEDebug::RegisterPoints(bool enabled) {
    Row1 = Row2 = Row3 = -1;
    if (!enabled) return;
    OpenTraceLines();
    DebugWindow.Open();
    struct Point {
        const AnsiString& name;
        std::int32_t& row;
        std::unique_ptr<TTraceLog>& log;
    };
    for (Point point : {Point{PointName1, Row1, Log1}, Point{PointName2, Row2, Log2}, Point{PointName3, Row3, Log3}}) {
        if (point.name.IsEmpty()) continue;
        point.row = DebugWindow.AddRow(point.name);
        if (LogSize > 0) point.log = std::make_unique<TTraceLog>();
    }
}

bool SetTraceDestination(const char* destination) {
    traceDestinationChosen = true;
    traceLines.reset();
    if (!destination || !*destination) return true;
    std::string error;
    traceDestination = destination;
    traceLossSaid = false;
    traceLines = TLineOutput::Open(destination, error);
    // Said once; the program runs on without the lines.
    if (!traceLines) SayTracesLost(error.c_str());
    return traceLines != nullptr;
}

TZEDebug::~TZEDebug() { *alive_ = false; }

void TZEDebug::Trace(TData& data, std::uint16_t) {
    // The pause handles messages, and one of them may free this element.
    std::shared_ptr<bool> alive = alive_;
    if (Row1 != -1) RecordTrace(data, static_cast<std::int16_t>(Row1), Count1, Log1.get());
    if (!*alive) return;  // the value goes on to nowhere
    // The dispatcher hands this very value on once we have returned.
    SetRedirect(data, OnTrace);
}

void TZEDebug::Pause(std::int32_t delay) {
    struct Pausing {
        Pausing() { pausing = true; }
        ~Pausing() { pausing = false; }
    } during;
    // Whatever happens inside, this element may be gone by now: only the
    // copy of the delay is read from here on.
    std::int32_t left = std::min(delay, MaxDelayMs);
    for (;;) {
        if (Application) Application->ProcessMessages();
        if (left <= 0 || (Application && Application->Terminated())) break;
        std::int32_t slice = std::min(left, PauseSliceMs);
        Sleep(static_cast<DWORD>(slice));
        left -= slice;
    }
}

void TZEDebug::RecordTrace(const TData& value, std::int16_t row, std::int32_t& count, TTraceLog* log) {
    if (row < 0 || Delay == 0) return;
    count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1);  // wraps, never traps
    AnsiString text = ChainToText(value);
    DebugWindow.SetValue(row, CellText(text));
    DebugWindow.SetType(row, value);
    DebugWindow.SetCount(row, count);
    if (traceLines) {
        const AnsiString& point = row == Row1 ? PointName1 : row == Row2 ? PointName2 : PointName3;
        WriteTraceLine(point, row, count, TypeText(value), text);
    }
    if (log) {
        AnsiString line = LogFormat;
        // In this order, so that a placeholder inside the value's text stays.
        if (PosFrom("%time", line, 1) > 0) {
            SYSTEMTIME now;
            GetLocalTime(&now);
            ReplaceAll(line, "%time", kol::Time2StrFmt("HH:mm:ss", now));
        }
        ReplaceAll(line, "%type", kol::Int2Str(KindOf(value)));
        ReplaceAll(line, "%data", text);
        log->push_back(line);
        std::size_t most = LogSize > 0 ? static_cast<std::size_t>(LogSize) : 0;
        while (log->size() > most) log->pop_front();
    }
    // Other events, further traces too, run to their end inside the pause.
    if (PauseOnTrace && !pausing) Pause(Delay);
}

AnsiString ChainToText(const TData& value) {
    if (IsNull(value) || !value.Next) return DataToDebugText(value);
    std::string result;
    // A chain that leads back to a value already written is written up to
    // the repeat, then marked: it has no end to reach.
    std::unordered_set<const TData*> seen;
    for (const TData* e = &value; e; e = e->Next) {
        if (!seen.insert(e).second) {
            result += " [ ... ]";
            break;
        }
        AnsiString text = DataToDebugText(*e);
        std::uint8_t kind = KindOf(*e);
        result += "[ ";
        if (!text.IsEmpty())
            result += text.view();
        else if (kind <= dkType)
            result += DataKindNames[kind];
        else
            result += "Unknown: " + std::to_string(kind);
        result += " ]";
        if (IsNull(*e)) break;  // an empty value ends the chain
    }
    return AnsiString(result);
}

// ---- The registry -------------------------------------------------------------

HKEY OpenKey(HKEY root, const char* path) {
    HKEY key = 0;
    return RegOpenKeyExA(root, path, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS ? key : 0;
}

HKEY CreateKey(HKEY root, const char* path) {
    HKEY key = 0;
    LONG result =
        RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return result == ERROR_SUCCESS ? key : 0;
}

std::int32_t ReadInt(HKEY key, const char* name) {
    if (!key) return 0;
    DWORD type = REG_NONE;
    BYTE data[4] = {};
    DWORD size = sizeof data;
    // A shorter REG_DWORD would read as a number it never was.
    if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != sizeof data)
        return 0;
    DWORD value = data[0] | (DWORD{data[1]} << 8) | (DWORD{data[2]} << 16) | (DWORD{data[3]} << 24);
    return static_cast<std::int32_t>(value);
}

bool WriteInt(HKEY key, const char* name, std::int32_t value) {
    if (!key) return false;
    auto bits = static_cast<DWORD>(value);
    const BYTE data[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
                          static_cast<BYTE>(bits >> 24)};
    return RegSetValueExA(key, name, 0, REG_DWORD, data, sizeof data) == ERROR_SUCCESS;
}

void CloseKey(HKEY key) {
    if (key) RegCloseKey(key);
}

// ---- The debug window -----------------------------------------------------------

namespace {

// The steps of TDebugWindow::Open, in its order.

void CreateParts(TDebugWindow& w) {
    w.DebugForm = new TForm(Application);
    w.ToolBar1 = new TToolBar(w.DebugForm);
    w.btn1 = new TToolButton(w.DebugForm);
    w.btn2 = new TToolButton(w.DebugForm);
    w.btn3 = new TToolButton(w.DebugForm);
    w.btn4 = new TToolButton(w.DebugForm);
    w.List = new TListView(w.DebugForm);
    for (TComponent* part :
         {static_cast<TComponent*>(w.DebugForm), static_cast<TComponent*>(w.ToolBar1), static_cast<TComponent*>(w.btn1),
          static_cast<TComponent*>(w.btn2), static_cast<TComponent*>(w.btn3), static_cast<TComponent*>(w.btn4),
          static_cast<TComponent*>(w.List)})
        part->FreeNotification(&w);
}

void SetUpForm(TForm* form) {
    form->SetName("DebugForm");
    form->SetLeft(300);
    form->SetTop(300);
    form->SetWidth(250);
    form->SetHeight(335);
    form->SetCaption("Debug");
    form->SetColor(clBtnFace);
    form->SetVisible(true);
    form->PixelsPerInch = 96;
}

void BuildToolBar(TDebugWindow& w) {
    TToolBar* bar = w.ToolBar1;
    bar->SetName("ToolBar1");
    bar->SetParent(w.DebugForm);
    bar->SetAutoSize(false);
    bar->SetShowCaptions(true);
    bar->SetShowHint(true);
    bar->SetButtonWidth(40);
    bar->SetButtonHeight(40);
    bar->SetLeft(0);
    bar->SetTop(0);
    bar->SetWidth(305);
    bar->SetHeight(25);
    bar->SetCaption("ToolBar1");
    bar->SetTabOrder(0);

    struct Button {
        TToolButton* button;
        const char* name;
        int left;
        const char* caption;
        const char* hint;
        TNotifyEvent onClick;
    };
    const Button buttons[] = {
        {w.btn1, "btn1", 0, " P ", "Popup window", MethodOf<&TDebugWindow::TogglePopup>(&w)},
        {w.btn2, "btn2", 23, " S ", "Show log", {}},
        {w.btn3, "btn3", 46, " C ", "Copy to clipboard", MethodOf<&TDebugWindow::CopyValue>(&w)},
        {w.btn4, "btn4", 69, "SP", "Save position DebugForm", MethodOf<&TDebugWindow::SavePosition>(&w)},
    };
    for (const Button& b : buttons) {
        b.button->SetName(b.name);
        b.button->SetParent(bar);
        b.button->SetLeft(b.left);
        b.button->SetTop(2);
        b.button->SetWidth(40);
        b.button->SetHeight(25);
        b.button->SetCaption(b.caption);
        b.button->SetHint(b.hint);
        b.button->OnClick = b.onClick;
    }
    w.btn2->SetEnabled(false);  // the log has no viewer
    w.btn4->SetAutoSize(true);
}

void BuildList(TDebugWindow& w) {
    TListView* list = w.List;
    list->SetName("List");
    list->SetParent(w.DebugForm);
    list->SetLeft(0);
    list->SetTop(29);
    list->SetWidth(305);
    list->SetHeight(268);
    list->SetAlign(alClient);
    list->SetReadOnly(true);
    list->SetRowSelect(true);
    list->SetDoubleBuffered(true);
    const struct {
        const char* caption;
        int width;
    } columns[] = {{"Name", 80}, {"Value", 50}, {"Type", 50}, {"Count", 50}};
    for (auto [caption, width] : columns) {
        TListColumn* column = list->Columns.Add();
        column->SetCaption(caption);
        column->SetWidth(width);
        column->SetMinWidth(width);
    }
    list->SetTabOrder(1);
    list->SetViewStyle(vsReport);
    // The name screen readers give the list.
    list->SetText("Trace points");
    list->OnKeyDown = MethodOf<&TDebugWindow::ListKeyDown>(&w);
}

void MakeTopmost(TForm* form) {
    // Without SWP_NOACTIVATE: the window comes to the front as well.
    SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace

void TDebugWindow::Open() {
    // On every call: the first trace element registers while the container
    // is still being built, before the main form starts.
    EnableDispatch();
    RunInitProcs();
    if (DebugForm) return;
    CreateParts(*this);
    SetUpForm(DebugForm);
    BuildToolBar(*this);
    BuildList(*this);
    RowCount = 0;
    MakeTopmost(DebugForm);
    LoadPosition();
}

namespace {

// The strip above a form where the window manager draws its title bar, by
// which a user moves the window.
RECT TitleBar(const TForm* form) {
    int caption = GetSystemMetrics(SM_CYCAPTION);
    return {form->Left(), form->Top() - caption, form->Left() + form->Width(), form->Top()};
}

// A place that a user can still reach: a piece of the title bar at least a
// caption wide (or all of it, when narrower) and half a caption high lies
// on a screen's work area. A window partly off the screen stays where it is.
bool TitleBarReachable(const RECT& title) {
    MONITORINFO screen;
    HMONITOR monitor = MonitorFromRect(&title, MONITOR_DEFAULTTONULL);
    if (!monitor || !GetMonitorInfoA(monitor, &screen)) return false;
    const RECT& work = screen.rcWork;
    LONG width = std::min(title.right, work.right) - std::max(title.left, work.left);
    LONG height = std::min(title.bottom, work.bottom) - std::max(title.top, work.top);
    LONG caption = title.bottom - title.top;
    return width >= std::min(caption, title.right - title.left) && height * 2 >= caption;
}

// A stored size never makes the window, its frame included, larger than the
// screens: Windows lets a window be as large as the screens and a frame
// around them, whose frame then lies beyond them.
void KeepWithinScreens(TForm* form) {
    int screensWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN), screensHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    RECT outer{};
    if (screensWidth <= 0 || screensHeight <= 0 || !GetWindowRect(form->Handle(), &outer)) return;
    int frameWidth = (outer.right - outer.left) - form->Width();
    int frameHeight = (outer.bottom - outer.top) - form->Height();
    int width = std::min(form->Width(), screensWidth - frameWidth);
    int height = std::min(form->Height(), screensHeight - frameHeight);
    if (width != form->Width() || height != form->Height()) form->SetBounds(form->Left(), form->Top(), width, height);
}

// A stored place on no screen (a monitor since unplugged, a hand edit) is
// moved onto the nearest screen's work area, the whole window where it
// fits, so that its title bar can be seen and grabbed.
void KeepReachable(TForm* form) {
    RECT title = TitleBar(form);
    if (TitleBarReachable(title)) return;
    MONITORINFO screen;
    if (!GetMonitorInfoA(MonitorFromRect(&title, MONITOR_DEFAULTTONEAREST), &screen)) return;
    const RECT& work = screen.rcWork;
    LONG caption = title.bottom - title.top;
    LONG left = std::clamp<LONG>(form->Left(), work.left, std::max<LONG>(work.left, work.right - form->Width()));
    LONG top = std::clamp<LONG>(form->Top(), work.top + caption,
                                std::max<LONG>(work.top + caption, work.bottom - form->Height()));
    form->SetBounds(left, top, form->Width(), form->Height());
}

}  // namespace

void TDebugWindow::LoadPosition() {
    if (!DebugForm) return;
    HKEY key = CreateKey(HKEY_CURRENT_USER, DebugWindowKey);
    DebugForm->OnClose = MethodOf<&TDebugWindow::FormClose>(this);
    DebugForm->SetLeft(ReadInt(key, "Left"));
    std::int32_t top = ReadInt(key, "Top");
    DebugForm->SetTop(top != 0 ? top : 105);
    DebugForm->SetWidth(ReadInt(key, "Width"));
    std::int32_t height = ReadInt(key, "Height");
    DebugForm->SetHeight(height != 0 ? height : 80);
    KeepWithinScreens(DebugForm);
    KeepReachable(DebugForm);
    DebugForm->Show();
    DebugForm->Invalidate();
    CloseKey(key);
}

void TDebugWindow::SavePosition(TObject*) {
    if (!DebugForm) return;
    // One transaction: the values of one save are stored together or not at
    // all, never mixed with another program's save, and the whole save waits
    // for other programs at most this long.
    constexpr DWORD SaveTimeout = 300;
    HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, SaveTimeout, nullptr);
    if (transaction == INVALID_HANDLE_VALUE) return;
    // Not created here: a key that cannot be opened stores nothing.
    HKEY key = 0;
    if (RegOpenKeyTransactedA(HKEY_CURRENT_USER, DebugWindowKey, 0, KEY_READ | KEY_WRITE, &key, transaction, nullptr) !=
        ERROR_SUCCESS)
        key = 0;
    bool stored = WriteInt(key, "Left", DebugForm->Left());
    stored = WriteInt(key, "Top", DebugForm->Top()) && stored;
    stored = WriteInt(key, "Width", DebugForm->Width()) && stored;
    stored = WriteInt(key, "Height", DebugForm->Height()) && stored;
    const char* const columnNames[] = {"wName", "wValue", "wType", "wCount"};
    for (int i = 0; i < 4 && i < List->Columns.Count(); ++i)
        stored = WriteInt(key, columnNames[i], List->Columns.Items(i)->Width()) && stored;
    // A save that failed in part is dropped whole when the handle is closed.
    if (stored) CommitTransaction(transaction);
    CloseKey(key);
    CloseHandle(transaction);
}

void TDebugWindow::TogglePopup(TObject*) {
    if (!DebugForm) return;
    Popup = !Popup;
    SetWindowPos(DebugForm->Handle(), Popup ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TDebugWindow::CopyValue(TObject*) {
    TListItem* selected = List ? List->Selected() : nullptr;
    if (selected && selected->SubItems.Count() > 0) Clipboard()->SetAsText(selected->SubItems.Strings(0));
}

void TDebugWindow::ListKeyDown(TObject* sender, WORD& key, TShiftState shift) {
    if ((shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl && (key == 'C' || key == VK_INSERT)) CopyValue(sender);
}

void TDebugWindow::FormClose(TObject*, TCloseAction& action) {
    action = caHide;
    SavePosition();
}

std::int32_t TDebugWindow::AddRow(const AnsiString& name) {
    if (!List) return -1;
    TListItem* item = List->Items.Add();
    item->SetCaption(name);
    for (int i = 0; i < 3; ++i) item->SubItems.Add("");
    return ++RowCount;
}

void TDebugWindow::SetCell(std::int32_t row, int subItem, const AnsiString& text) {
    if (!List || row < 1 || row > List->Items.Count()) return;
    List->Items.Item(row - 1)->SubItems.SetStrings(subItem, text);
}

void TDebugWindow::SetValue(std::int32_t row, const AnsiString& text) { SetCell(row, 0, text); }

AnsiString TypeText(const TData& value) {
    std::uint8_t kind = KindOf(value);
    if (kind != dkNull && value.Next) return "MultiThread";  // a chain: no threads are involved
    if (kind > dkType) return "Unknown: " + kol::Int2Str(kind);
    return DataKindNames[kind];
}

void TDebugWindow::SetType(std::int32_t row, const TData& value) { SetCell(row, 1, TypeText(value)); }

void TDebugWindow::SetCount(std::int32_t row, std::int32_t count) { SetCell(row, 2, kol::Int2Str(count)); }

void TDebugWindow::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == DebugForm) {
        // Its parts go with it; a later Open starts over.
        DebugForm = nullptr;
        ToolBar1 = nullptr;
        btn1 = btn2 = btn3 = btn4 = nullptr;
        List = nullptr;
        RowCount = 0;
        Popup = false;
        return;
    }
    for (TToolButton** button : {&btn1, &btn2, &btn3, &btn4})
        if (component == *button) *button = nullptr;
    if (component == ToolBar1) ToolBar1 = nullptr;
    if (component == List) List = nullptr;
}

namespace {

[[maybe_unused]] const TElementClass& DebugClass =
    RegisterElementClass(TClassBuilder<TZEDebug>("Debug", "TZEDebug", "elements/trace/zeDebug.h", TCreateKind::Plain)
                             .Integer(ZE_MEMBER(TZEDebug, Delay), 100)
                             .String(ZE_MEMBER(TZEDebug, PointName1), "Point")
                             .String(ZE_MEMBER(TZEDebug, PointName2), "")
                             .String(ZE_MEMBER(TZEDebug, PointName3), "")
                             .Integer(ZE_MEMBER(TZEDebug, LogSize), 0)
                             .String(ZE_MEMBER(TZEDebug, LogFormat), "%time Type = %type : %data")
                             .Boolean("RegisterPoints", ZE_MEMBER(TZEDebug, RegisterPoints), true)
                             .Boolean(ZE_MEMBER(TZEDebug, PauseOnTrace), false)
                             .Output(ZE_MEMBER(TZEDebug, OnTrace))
                             .Handler(ZE_MEMBER(TZEDebug, Trace))
                             .Uses({{"OnTrace", TUse::Always}})
                             .Done());

}  // namespace
