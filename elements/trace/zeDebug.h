// The trace element and the debug window.
//
// A trace element sits on a link: every value that passes is shown on a row
// of the one debug window of the process, as text with its kind and a
// running count, may be kept in a bounded log, and goes on unchanged. The
// window is a topmost tool window that remembers its place in the registry.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Registry.h"
#include "runtime/Share.h"

// The lines a trace point keeps, oldest first; the oldest goes in constant
// time, whatever the log's size.
using TTraceLog = std::deque<AnsiString>;

class TZEDebug : public TObject {
public:
    ~TZEDebug() override;

    std::int32_t Row1 = 0, Row2 = 0, Row3 = 0;  // -1: the point has no row
    std::int32_t Count1 = 0, Count2 = 0, Count3 = 0;
    // Only when LogSize was above 0 at registration.
    std::unique_ptr<TTraceLog> Log1, Log2, Log3;

    // ---- Properties
    std::int32_t Delay = 0;  // ms of each pause; 0 also switches recording off
    bool PauseOnTrace = false;
    AnsiString PointName1, PointName2, PointName3;  // empty: no row
    std::int32_t LogSize = 0;
    AnsiString LogFormat;  // "%time", "%type" and "%data" are filled in

    // ---- Output events
    TPointLink OnTrace;

    // Called once, after the properties: opens the debug window and gives
    // every named point its row (and its log).
    void RegisterPoints(bool enabled);
    // Input of point 1: records the value, then passes it on to OnTrace.
    void Trace(TData& data, std::uint16_t index);
    // Records one value at a point: count, the row's cells, the log line,
    // the pause.
    void RecordTrace(const TData& value, std::int16_t row, std::int32_t& count, TTraceLog* log);

private:
    // Handles messages for Delay milliseconds (a minute at most), in short
    // slices, ending early when the application terminates.
    static void Pause(std::int32_t delay);
    // False once the element is freed, for a trace whose pause outlives it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The text of a value; a chain shows every value in brackets up to its end
// or its first empty value.
AnsiString ChainToText(const TData& value);
// The Type cell's text of a value: its kind's name, "MultiThread" for a chain.
AnsiString TypeText(const TData& value);

// Besides the window, every record can also go out as one JSON line to a
// file (appended to) or to standard output ("-"). The environment variable
// ZELMO_TRACE names the destination; it is opened at the first
// registration unless one was chosen here before. Null or empty: none.
// False, with one line on standard error, when it cannot be opened; lines
// that are lost later (a full disk) are said once in the same way.
bool SetTraceDestination(const char* destination);

// The registry as the debug window uses it: no key is 0, and every failure
// reads as 0 or is skipped.
HKEY OpenKey(HKEY root, const char* path);
HKEY CreateKey(HKEY root, const char* path);
std::int32_t ReadInt(HKEY key, const char* name);
bool WriteInt(HKEY key, const char* name, std::int32_t value);
void CloseKey(HKEY key);

inline constexpr char DebugWindowKey[] = "Software\\Zelmo\\Debug";

// The one trace window of the process. It is built by the first Open; the
// form belongs to the platform application, and when it is freed the window
// forgets it, so that a later Open builds a new one.
class TDebugWindow : public TComponent {
public:
    TDebugWindow() : TComponent(nullptr) {}

    TForm* DebugForm = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TToolButton *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr, *btn4 = nullptr;
    std::int32_t RowCount = 0;
    bool Popup = false;
    TListView* List = nullptr;

    // Switches dispatch on and runs the deferred start-up procedures, then
    // builds and shows the window unless it exists.
    void Open();
    // Appends a row with the name and empty cells; its 1-based number, or
    // -1 when there is no window.
    std::int32_t AddRow(const AnsiString& name);
    void SetValue(std::int32_t row, const AnsiString& text);
    void SetType(std::int32_t row, const TData& value);
    void SetCount(std::int32_t row, std::int32_t count);
    void LoadPosition();
    void SavePosition(TObject* sender = nullptr);
    void TogglePopup(TObject* sender = nullptr);
    void CopyValue(TObject* sender = nullptr);
    // Ctrl+C (or Ctrl+Insert) in the list copies as btn3 does.
    void ListKeyDown(TObject* sender, WORD& key, TShiftState shift);
    // Closing only hides the window, which saves its place.
    void FormClose(TObject* sender, TCloseAction& action);

    void Notification(TComponent* component, TOperation operation) override;

private:
    void SetCell(std::int32_t row, int subItem, const AnsiString& text);
};

extern TDebugWindow DebugWindow;
