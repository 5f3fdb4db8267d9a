/*
 * Drives the global DebugWindow through the platform layer and checks what its controls, the
 * window system and the registry key hold afterwards. The suite names are aliases of one fixture,
 * so the tests share its set-up and the aliases only group them by subject. A test mostly opens
 * the window, acts on it through the platformtest helpers as a user would, and reads the result
 * back, often both from the control and from the window system. Open keeps a form that exists, so
 * a test that wants a newly built one deletes DebugForm first, and values passed to Store must be
 * in place before that Open.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/Layer.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win32/User.h"
#include "tests/elements/trace/TraceFixture.h"

namespace {

using DebugWindowOpen = TraceTest;
using DebugWindowPlace = TraceTest;
using DebugWindowButtons = TraceTest;
using DebugWindowRows = TraceTest;
using DebugWindowClose = TraceTest;
using DebugWindowRepaint = TraceTest;

// True for a directory as well as a file. A failing stat counts as absent, whatever made it fail.
bool FileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// A stored value: a REG_DWORD, or bytes of another type.
struct Stored {
    const char* name;
    DWORD type;
    // Kept apart from the type, so a case can give a REG_DWORD two or eight bytes instead of four.
    std::vector<BYTE> bytes;
};

// Lays the value out least significant byte first: 300 is 1 * 256 + 44 and gives {44, 1, 0, 0}.
Stored Dword(const char* name, std::int32_t value) {
    // Shifting the unsigned form keeps a negative value's bit pattern: -40 becomes 0xFFFFFFD8,
    // stored as D8 FF FF FF.
    auto v = static_cast<DWORD>(value);
    return {name, REG_DWORD, {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}};
}

// Writes the values under the window's key, which is created even when the list is empty. It
// returns void because the ASSERT macros leave the function with a plain return; such a failure
// ends this function, not the test that called it.
void Store(const std::vector<Stored>& values) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, DebugWindowKey);
    ASSERT_NE(key, 0u);
    for (const Stored& v : values)
        ASSERT_EQ(RegSetValueExA(key, v.name, 0, v.type, v.bytes.data(), static_cast<DWORD>(v.bytes.size())),
                  ERROR_SUCCESS);
    CloseKey(key);
}

// A stored REG_DWORD, read without the window's own helpers.
std::optional<std::int32_t> StoredDword(const char* name) {
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, DebugWindowKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    // The size goes in as the room in value and comes back as the length stored, so a value longer
    // than four bytes fails the query and is reported as missing.
    DWORD type = 0, value = 0, size = sizeof value;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // Closed before the result is looked at, so the key is released on each way out below.
    RegCloseKey(key);
    // A value of another type counts as missing too, so a test comparing with a number also checks
    // that it was stored as a REG_DWORD.
    if (result != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The part of the primary screen that windows may take.
RECT WorkArea() {
    MONITORINFO screen;
    // One pixel at the origin, where the primary screen has its top left corner; the flag names
    // the same screen as the fallback.
    RECT origin{0, 0, 1, 1};
    // EXPECT and not ASSERT, because a function that returns a value cannot use the latter.
    EXPECT_TRUE(GetMonitorInfoA(MonitorFromRect(&origin, MONITOR_DEFAULTTOPRIMARY), &screen));
    return screen.rcWork;
}

// In column order: Name, Value, Type, Count. The saving tests rely on it when they match index 0
// to wName and index 3 to wCount.
std::vector<int> ColumnWidths() {
    std::vector<int> widths;
    for (int i = 0; i < DebugWindow.List->Columns.Count(); ++i)
        widths.push_back(DebugWindow.List->Columns.Items(i)->Width());
    return widths;
}

// ---- Building the window ------------------------------------------------------

TEST_F(DebugWindowOpen, BuildsATopmostFormOwnedByTheApplicationWithItsToolBarAndList) {
    DebugWindow.Open();
    TForm* form = DebugWindow.DebugForm;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "DebugForm");
    EXPECT_EQ(form->Owner(), Application);
    // The application owns the form without treating it as its main form; the closing test relies
    // on the application running on after the form is closed.
    EXPECT_NE(Application->MainForm(), form);
    EXPECT_EQ(form->Color(), clBtnFace);
    EXPECT_EQ(form->PixelsPerInch, 96);
    EXPECT_EQ(platformtest::WindowTitle(form), "Debug");
    EXPECT_TRUE(platformtest::WindowVisible(form));
    EXPECT_TRUE(IsWindowTopmost(form->Handle()));
    EXPECT_TRUE(platformtest::WindowKeptOnTop(form));
    // Popup starts false although the window is already topmost. The first click on btn1 therefore
    // sets Popup and leaves the window on top; only the second click releases it.
    EXPECT_FALSE(DebugWindow.Popup);
    EXPECT_EQ(DebugWindow.RowCount, 0);

    TToolBar* bar = DebugWindow.ToolBar1;
    EXPECT_EQ(bar->Name(), "ToolBar1");
    EXPECT_EQ(bar->Owner(), form);
    EXPECT_EQ(bar->Parent(), form);
    EXPECT_EQ(bar->Caption(), "ToolBar1");
    EXPECT_TRUE(bar->ShowCaptions());
    EXPECT_TRUE(bar->ShowHint());
    // With AutoSize off the bar stays 25 high although its nominal button height is 40.
    EXPECT_FALSE(bar->AutoSize);
    EXPECT_EQ(bar->ButtonWidth(), 40);
    EXPECT_EQ(bar->ButtonHeight(), 40);
    EXPECT_EQ(bar->Height(), 25);
    EXPECT_EQ(bar->TabOrder(), 0);

    TListView* list = DebugWindow.List;
    EXPECT_EQ(list->Name(), "List");
    EXPECT_EQ(list->Owner(), form);
    EXPECT_EQ(list->Parent(), form);
    EXPECT_EQ(list->Align(), alClient);
    EXPECT_EQ(list->Top(), bar->Height());  // the rest of the client area
    // The form's Height leaves out the frame, so bar and list together fill it exactly: a form 80
    // high leaves 80 - 25 = 55 for the list.
    EXPECT_EQ(list->Height(), form->Height() - bar->Height());
    EXPECT_EQ(list->ViewStyle(), vsReport);
    EXPECT_TRUE(platformtest::ListHeaderShown(list));
    EXPECT_TRUE(list->ReadOnly());
    EXPECT_TRUE(list->RowSelect());
    EXPECT_TRUE(list->DoubleBuffered());
    EXPECT_EQ(list->TabOrder(), 1);
    EXPECT_EQ(platformtest::ListRowCount(list), 0);
}

TEST_F(DebugWindowOpen, ButtonsShowTheirCaptionsWithTheirBlanksAndTheirHints) {
    DebugWindow.Open();
    struct Case {
        TToolButton* button;
        const char* name;
        const char* caption;
        const char* hint;
        bool enabled;
    };
    const Case cases[] = {
        {DebugWindow.btn1, "btn1", " P ", "Popup window", true},
        {DebugWindow.btn2, "btn2", " S ", "Show log", false},
        {DebugWindow.btn3, "btn3", " C ", "Copy to clipboard", true},
        {DebugWindow.btn4, "btn4", "SP", "Save position DebugForm", true},
    };
    // The right edge of the button before. The first button must start at 0 and each later one
    // exactly where its neighbour ended, so a gap or an overlap fails.
    int right = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->Name(), c.name);
        EXPECT_EQ(c.button->Owner(), DebugWindow.DebugForm);
        EXPECT_EQ(c.button->Parent(), DebugWindow.ToolBar1);
        // Asks the tool bar for the text it shows, so blanks trimmed on the way there would be
        // noticed.
        EXPECT_EQ(platformtest::ToolButtonText(c.button), c.caption);
        // For screen readers the hint says what the button does; the caption stays as shown.
        EXPECT_EQ(platformtest::AccessibleName(c.button), c.hint);
        EXPECT_EQ(platformtest::ToolButtonToolTip(c.button), c.hint);
        EXPECT_EQ(platformtest::ToolButtonEnabled(c.button), c.enabled);
        // In a row, in tool-bar order, within the bar's height.
        platformtest::Box box = platformtest::ToolButtonBox(c.button);
        EXPECT_EQ(box.left, right);
        EXPECT_EQ(box.top, 2);
        EXPECT_LE(box.top + box.height, DebugWindow.ToolBar1->Height());
        right = box.left + box.width;
    }
    EXPECT_EQ(platformtest::ToolButtonBox(DebugWindow.btn1).width, 40);
    // The disabled button has no handler at all, so there is nothing a click could run.
    EXPECT_FALSE(DebugWindow.btn2->OnClick);
    EXPECT_TRUE(DebugWindow.btn4->AutoSize);
}

TEST_F(DebugWindowOpen, ColumnsStartAtTheirBuiltInWidthsAndMinimums) {
    DebugWindow.Open();
    struct Case {
        const char* caption;
        int width;
    };
    // One number serves as both starting width and minimum, so a column can be dragged wider than
    // it starts but not narrower.
    const Case cases[] = {{"Name", 80}, {"Value", 50}, {"Type", 50}, {"Count", 50}};
    ASSERT_EQ(DebugWindow.List->Columns.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        TListColumn* column = DebugWindow.List->Columns.Items(i);
        SCOPED_TRACE(cases[i].caption);
        EXPECT_EQ(column->Caption(), cases[i].caption);
        EXPECT_EQ(platformtest::ListHeaderText(DebugWindow.List, i), cases[i].caption);
        EXPECT_EQ(column->Width(), cases[i].width);
        EXPECT_EQ(column->MinWidth(), cases[i].width);
    }
}

TEST_F(DebugWindowOpen, ASecondOpenBuildsNothingButSwitchesDispatchOnAndRunsTheStartUpProceduresAgain) {
    DebugWindow.Open();
    DebugWindow.AddRow("first");
    TForm* form = DebugWindow.DebugForm;
    // Both counts are taken while the first window is open, so that a second form or any component
    // added by the next Open would show as a difference.
    int windows = platformtest::VisibleTopLevelWindows();
    int components = Application->ComponentCount();

    // Takes the hooks away first; otherwise the checks on EventHook and PullHook would pass on
    // what the first Open had set.
    MuteDispatch();
    struct TCounter {
        void Run() { ++runs; }
        int runs = 0;
    } counter;
    // Bound to a local object. The second Open must run it once and empty the list, so that no
    // entry is left pointing at the counter after the test ends.
    AddInitProc(MethodOf<&TCounter::Run>(&counter));
    DebugWindow.Open();

    EXPECT_EQ(counter.runs, 1);
    EXPECT_TRUE(InitProcs.empty());
    EXPECT_EQ(EventHook, &DispatchEvent);
    EXPECT_EQ(PullHook, &DispatchPull);
    EXPECT_EQ(DebugWindow.DebugForm, form);
    EXPECT_EQ(platformtest::VisibleTopLevelWindows(), windows);
    EXPECT_EQ(Application->ComponentCount(), components);
    // The row added before the second Open is still there, so the list was neither rebuilt nor
    // cleared.
    EXPECT_EQ(DebugWindow.RowCount, 1);
    EXPECT_EQ(platformtest::ListRowCount(DebugWindow.List), 1);
}

TEST_F(DebugWindowOpen, TheListCannotBeEditedInPlace) {
    DebugWindow.Open();
    DebugWindow.AddRow("WEPoint");
    platformtest::ClickListRow(DebugWindow.List, 0);
    EXPECT_FALSE(platformtest::EditListCaption(DebugWindow.List, "changed"));
    // Cell counts rows from 1 and columns from 0, while ClickListRow counts rows from 0: both mean
    // the same row here.
    EXPECT_EQ(Cell(1, 0), "WEPoint");
}

// ---- The place in the registry --------------------------------------------------

TEST_F(DebugWindowPlace, ComesFromTheRegistryWithDefaultsForMissingZeroAndForeignValues) {
    // The default width and the lower limit both come from this metric, so the expected values are
    // computed from it instead of being written as numbers.
    const int minWidth = GetSystemMetrics(SM_CXMINTRACK);
    ASSERT_GT(minWidth, 0);
    // The title bar lies above the form's Top, so a window brought down from above ends at
    // work.top + caption and not at work.top. For the half-shown cases, a caption of 23 gives
    // work.top + 12, which stays, and work.top + 10, which is moved to work.top + 23.
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const RECT work = WorkArea();
    // The largest size, frame included, is the screens': the frame is the
    // platform's, as a window shows it.
    DebugWindow.Open();
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(DebugWindow.DebugForm->Handle(), &outer));
    // The outer width less the form's own Width is the frame. On a desktop 1000 wide with 16 of
    // frame, for example, the form may be 984 wide.
    const int fitWidth =
        GetSystemMetrics(SM_CXVIRTUALSCREEN) - (outer.right - outer.left - DebugWindow.DebugForm->Width());
    const int fitHeight =
        GetSystemMetrics(SM_CYVIRTUALSCREEN) - (outer.bottom - outer.top - DebugWindow.DebugForm->Height());
    ASSERT_GT(fitWidth, 0);
    // This form only served to measure the frame. It has to go, or the first case would keep it
    // and never read its stored place.
    delete DebugWindow.DebugForm;
    struct Case {
        const char* name;
        std::vector<Stored> stored;
        // The place expected after Open, in the order of the form's Left, Top, Width and Height.
        int left, top, width, height;
    };
    // Without usable values the window gets left 0, top 105, the minimum width and height 80. A
    // stored zero counts as missing for top and height, while a negative left is kept as long as
    // the window is on a screen. The two DWORDs of wrong length both begin with 44, 1, which would
    // read as 300, so accepting them would show up as a width of 300 where the minimum is
    // expected.
    const Case cases[] = {
        {"first run, no key", {}, 0, 105, minWidth, 80},
        {"every value stored",
         {Dword("Left", 10), Dword("Top", 20), Dword("Width", 300), Dword("Height", 200)},
         10,
         20,
         300,
         200},
        {"zero left, top and height",
         {Dword("Left", 0), Dword("Top", 0), Dword("Width", 300), Dword("Height", 0)},
         0,
         105,
         300,
         80},
        {"negative left", {Dword("Left", -40), Dword("Width", 300)}, -40, 105, 300, 80},
        {"values of other types",
         {Dword("Left", 10),
          {"Top", REG_SZ, {'5', '0', 0}},
          Dword("Width", 300),
          {"Height", REG_BINARY, {200, 0, 0, 0}}},
         10,
         105,
         300,
         80},
        {"width below the minimum tracking size", {Dword("Width", 5), Dword("Height", 200)}, 0, 105, minWidth, 200},
        {"a DWORD too long to read",
         {{"Width", REG_DWORD, {44, 1, 0, 0, 0, 0, 0, 0}}, Dword("Height", 200)},
         0,
         105,
         minWidth,
         200},
        {"a DWORD too short to read", {{"Width", REG_DWORD, {44, 1}}, Dword("Height", 200)}, 0, 105, minWidth, 200},
        // Never larger than the screens with the window's frame.
        {"a size beyond the desktop", {Dword("Width", 100000), Dword("Height", 100000)}, 0, 105, fitWidth, fitHeight},
        // A place on no screen comes onto the nearest one, the whole window where it fits.
        {"right of every screen",
         {Dword("Left", 5000), Dword("Top", 200), Dword("Width", 300), Dword("Height", 200)},
         work.right - 300,
         200,
         300,
         200},
        {"left of every screen",
         {Dword("Left", -5000), Dword("Top", 200), Dword("Width", 300), Dword("Height", 200)},
         work.left,
         200,
         300,
         200},
        {"above every screen",
         {Dword("Left", 10), Dword("Top", -5000), Dword("Width", 300), Dword("Height", 200)},
         10,
         work.top + caption,
         300,
         200},
        {"below every screen",
         {Dword("Left", 10), Dword("Top", 5000), Dword("Width", 300), Dword("Height", 200)},
         10,
         work.bottom - 200,
         300,
         200},
        {"far right and beyond the desktop",
         {Dword("Left", 5000), Dword("Width", 100000), Dword("Height", 100)},
         std::max<int>(work.left, work.right - fitWidth),
         105,
         fitWidth,
         100},
        // The title bar, above the window, is reachable while half of it shows.
        {"title bar half on the screen",
         {Dword("Left", 10), Dword("Top", work.top + (caption + 1) / 2)},
         10,
         work.top + (caption + 1) / 2,
         minWidth,
         80},
        {"title bar mostly above the screen",
         {Dword("Left", 10), Dword("Top", work.top + caption / 2 - 1)},
         10,
         work.top + caption,
         minWidth,
         80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without a key; otherwise values from the case before would fill in for
        // those this one leaves out.
        std::remove(storePath.c_str());
        // Skipped for the first run, because Store would create the key even with nothing to
        // write.
        if (!c.stored.empty()) Store(c.stored);
        DebugWindow.Open();
        TForm* form = DebugWindow.DebugForm;
        // Compared as whole vectors, so a failure prints all four numbers at once.
        EXPECT_EQ((std::vector<int>{form->Left(), form->Top(), form->Width(), form->Height()}),
                  (std::vector<int>{c.left, c.top, c.width, c.height}));
        // The same place as the window system reports it; a form that merely remembers its bounds
        // would pass the check above and fail here.
        EXPECT_EQ((std::vector<int>{platformtest::WindowLeft(form), platformtest::WindowTop(form),
                                    platformtest::WindowWidth(form), platformtest::WindowHeight(form)}),
                  (std::vector<int>{c.left, c.top, c.width, c.height}));
        EXPECT_TRUE(platformtest::WindowVisible(form));
        // Loading creates the key and writes nothing.
        HKEY key = OpenKey(HKEY_CURRENT_USER, DebugWindowKey);
        // Holds for the first-run case too, where only Open can have created the key.
        EXPECT_NE(key, 0u);
        CloseKey(key);
        if (c.stored.empty()) {
            EXPECT_EQ(StoredDword("Left"), std::nullopt);
        }
        // Lets the next round build a new form and read its place again.
        delete DebugWindow.DebugForm;
    }
}

// On a 640x480 screen whose windows have a frame, a stored size far beyond
// it: the window, frame included, is as large as the screen and no larger.
// It runs in a child whose toolkit starts with that screen.
[[noreturn]] void OpenWithAHugeStoredSize() {
    Store({Dword("Left", 0), Dword("Top", 0), Dword("Width", 100000), Dword("Height", 100000)});
    DebugWindow.Open();
    TForm* form = DebugWindow.DebugForm;
    RECT outer{};
    GetWindowRect(form->Handle(), &outer);
    int frameWidth = outer.right - outer.left - form->Width(), frameHeight = outer.bottom - outer.top - form->Height();
    // EXPECT_EXIT matches its pattern against this output, and the screen size in it proves that
    // the child runs on the configured screen.
    std::fprintf(stderr, "[screen %dx%d, window %dx%d, frame %dx%d]", GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_CYVIRTUALSCREEN), form->Width(), form->Height(), frameWidth, frameHeight);
    // Without a frame the next check would hold for a form simply as large as the screen, so the
    // frame has to be there for the test to mean anything.
    bool framed = frameWidth > 0 && frameHeight > 0;
    // Equality, not a limit: a window cut down further than needed fails as well.
    bool fits = outer.right - outer.left == 640 && outer.bottom - outer.top == 480;
    bool shown = platformtest::WindowWidth(form) == form->Width() && platformtest::WindowHeight(form) == form->Height();
    // Ends the child at once with the verdict as its exit code, without running destructors or
    // exit handlers.
    std::_Exit(framed && fits && shown ? 0 : 1);
}

TEST_F(DebugWindowPlace, NoStoredSizeMakesTheWindowWithItsFrameLargerThanTheScreens) {
    std::string config = directory + "/screen.json";
    {
        std::ofstream out(config);
        out << R"({"windowFrameMargins": true, "screens": [{"name": "Small", "x": 0, "y": 0, "width": 640,)"
               R"( "height": 480, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    }
    // The child starts from the beginning, its toolkit on this screen.
    const char* saved = std::getenv("QT_QPA_PLATFORM");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    std::string platform = saved ? saved : "offscreen";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    // Passes only if the child exits with 0 and its output names the 640x480 screen.
    EXPECT_EXIT(OpenWithAHugeStoredSize(), testing::ExitedWithCode(0), "\\[screen 640x480, window");
    // Put back for the tests that follow in this process; if the variable was unset before, it is
    // now set to "offscreen".
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

TEST_F(DebugWindowPlace, Btn4SavesPlaceSizeAndColumnWidthsWhichTheNextWindowDoesNotReadBack) {
    DebugWindow.Open();
    TForm* form = DebugWindow.DebugForm;
    platformtest::ResizeWindow(form, 320, 210);
    // The drag is relative to the current width: 80 + 30 gives 110 here, and 50 + 15 gives 65 for
    // the Type column below.
    platformtest::DragListColumnEdge(DebugWindow.List, 0, 30);
    platformtest::DragListColumnEdge(DebugWindow.List, 2, 15);
    std::vector<int> widths = ColumnWidths();
    EXPECT_EQ(widths, (std::vector<int>{110, 50, 65, 50}));

    platformtest::ClickToolButton(DebugWindow.btn4);
    const std::pair<const char*, int> saved[] = {
        {"Left", form->Left()}, {"Top", form->Top()},  {"Width", 320},       {"Height", 210},
        {"wName", widths[0]},   {"wValue", widths[1]}, {"wType", widths[2]}, {"wCount", widths[3]},
    };
    // Read from the registry by the test's own reader, so a mistake shared by the window's saving
    // and loading code cannot hide.
    for (auto [name, value] : saved) EXPECT_EQ(StoredDword(name), value) << name;

    delete DebugWindow.DebugForm;
    DebugWindow.Open();
    EXPECT_EQ(DebugWindow.DebugForm->Width(), 320);
    EXPECT_EQ(DebugWindow.DebugForm->Height(), 210);
    // Place and size come back, but the widths are the built-in ones again.
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{80, 50, 50, 50}));
    // The saved width is still stored, so opening the window neither applied nor overwrote it.
    EXPECT_EQ(StoredDword("wName"), 110);
}

TEST_F(DebugWindowPlace, ColumnsCannotBeDraggedNarrowerThanTheirMinimum) {
    DebugWindow.Open();
    struct Case {
        int column, dx, width;
    };
    // The drags add up on one window. Column 3 first goes from 50 to 62; dragging it by -40 would
    // then leave 22, so it stops at its minimum of 50.
    const Case cases[] = {{0, -30, 80}, {1, -20, 50}, {3, 12, 62}, {3, -40, 50}};
    for (const Case& c : cases) {
        platformtest::DragListColumnEdge(DebugWindow.List, c.column, c.dx);
        EXPECT_EQ(DebugWindow.List->Columns.Items(c.column)->Width(), c.width) << c.column << " by " << c.dx;
    }
}

TEST_F(DebugWindowPlace, SavingWithoutItsKeyStoresNothing) {
    DebugWindow.Open();
    // Opening has created the store along with the key, so its absence at the end is due to the
    // removal below.
    ASSERT_TRUE(FileExists(storePath));
    std::remove(storePath.c_str());
    platformtest::ClickToolButton(DebugWindow.btn4);
    // The direct call takes the same path without the button: a save needs an existing key and
    // does not create one.
    DebugWindow.SavePosition();
    EXPECT_FALSE(FileExists(storePath));
}

// A save waits for other programs once, not once for each of its values,
// and stores its values together or not at all.
TEST_F(DebugWindowPlace, ASaveKeptWaitingEndsWholeAtOneDeadline) {
    DebugWindow.Open();
    platformtest::ResizeWindow(DebugWindow.DebugForm, 320, 210);
    // Another program reads the store for longer than a save may wait, so no save can be stored meanwhile.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(storePath.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // BEGIN by itself takes no lock in SQLite; the SELECT starts the read, and the open
    // transaction then holds it until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM keys", nullptr, nullptr, nullptr), SQLITE_OK);
    // A steady clock, so that a change of the system time cannot distort the measured wait.
    const auto start = std::chrono::steady_clock::now();
    DebugWindow.SavePosition();
    const auto waited = std::chrono::steady_clock::now() - start;
    // Generous: the save's deadline is 300 ms, and nine calls that each waited as long would take 2.4 s.
    EXPECT_LT(waited, std::chrono::seconds(1));
    // One value of the place and one column width stand for the two groups; a save that got
    // through in part would leave one of them behind.
    EXPECT_EQ(StoredDword("Width"), std::nullopt);
    EXPECT_EQ(StoredDword("wName"), std::nullopt);
    // Has to come before the next save, which would otherwise wait in vain as well.
    sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    // Shows that the failed save did no lasting harm: the same call now stores all that was asked
    // of it.
    DebugWindow.SavePosition();
    EXPECT_EQ(StoredDword("Width"), 320);
    EXPECT_EQ(StoredDword("Height"), 210);
    EXPECT_EQ(StoredDword("wName"), 80);
}

// ---- The tool-bar buttons ---------------------------------------------------------

TEST_F(DebugWindowButtons, Btn1PinsAndReleasesTheWindowStartingFromTopmost) {
    DebugWindow.Open();
    HWND window = DebugWindow.DebugForm->Handle();
    ASSERT_TRUE(IsWindowTopmost(window));
    // Taken before the first click, so a native window created anew for the change of topmost
    // state would have a different id.
    const std::uint64_t nativeWindow = platformtest::NativeWindowId(DebugWindow.DebugForm);
    // The first click gives true, not false, because Popup starts false while the window is
    // already on top.
    const bool topmostAfterClick[] = {true, false, true, false};
    for (bool topmost : topmostAfterClick) {
        platformtest::ClickToolButton(DebugWindow.btn1);
        EXPECT_EQ(DebugWindow.Popup, topmost);
        EXPECT_EQ(IsWindowTopmost(window) != FALSE, topmost);
        EXPECT_EQ(platformtest::WindowKeptOnTop(DebugWindow.DebugForm), topmost);
        EXPECT_TRUE(platformtest::WindowVisible(DebugWindow.DebugForm));
        // The same window all along: no new one, no flicker, the place kept.
        EXPECT_EQ(platformtest::NativeWindowId(DebugWindow.DebugForm), nativeWindow);
    }
}

TEST_F(DebugWindowButtons, Btn4SavesTheSamePlaceWhateverBtn1DidBefore) {
    // All four differ from the defaults, so a save that fell back to those would be noticed.
    Store({Dword("Left", 40), Dword("Top", 150), Dword("Width", 300), Dword("Height", 200)});
    DebugWindow.Open();
    TForm* form = DebugWindow.DebugForm;
    // The clicks add up on the same window, so the saves come after 0, 1, 3 and 6 clicks in total.
    // That covers Popup untouched, set and released again.
    for (int clicks : {0, 1, 2, 3}) {
        SCOPED_TRACE(clicks);
        for (int i = 0; i < clicks; ++i) platformtest::ClickToolButton(DebugWindow.btn1);
        // Handles pending window events first, so a late move caused by the clicks would show in
        // the saved place.
        platformtest::ProcessEvents();
        platformtest::ClickToolButton(DebugWindow.btn4);
        EXPECT_EQ((std::vector<std::optional<std::int32_t>>{StoredDword("Left"), StoredDword("Top"),
                                                            StoredDword("Width"), StoredDword("Height")}),
                  (std::vector<std::optional<std::int32_t>>{40, 150, 300, 200}));
        EXPECT_EQ((std::vector<int>{platformtest::WindowLeft(form), platformtest::WindowTop(form)}),
                  (std::vector<int>{40, 150}));
    }
}

struct CopyKeyCase {
    const char* name;
    // Key, modifiers and the text that goes with them; Ctrl+C carries the control character 3 as
    // its text, not the letter.
    platformtest::ToolkitKeyEvent key;
    int row;  // 0: none selected
    std::string clipboard;
};

TEST_F(DebugWindowButtons, CtrlCInTheListCopiesTheSelectedValueAsBtn3Does) {
    DebugWindow.Open();
    DebugWindow.SetValue(DebugWindow.AddRow("WEPoint"), "5");
    DebugWindow.SetValue(DebugWindow.AddRow("VDPoint"), "\"abc\"");
    // Where "before" is expected, the key must leave the clipboard alone: without a selection,
    // without Ctrl, or with Shift added.
    const CopyKeyCase cases[] = {
        {"Ctrl+C", {Qt::Key_C, Qt::ControlModifier, "\x03"}, 2, "\"abc\""},
        {"Ctrl+C on the first row", {Qt::Key_C, Qt::ControlModifier, "\x03"}, 1, "5"},
        {"Ctrl+Insert", {Qt::Key_Insert, Qt::ControlModifier, ""}, 2, "\"abc\""},
        {"Ctrl+C without a selection", {Qt::Key_C, Qt::ControlModifier, "\x03"}, 0, "before"},
        {"C alone", {Qt::Key_C, 0, "c"}, 2, "before"},
        {"Ctrl+Shift+C", {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "\x03"}, 2, "before"},
    };
    for (const CopyKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in each round, or a value copied in an earlier case could pass for this one's.
        platformtest::SetSystemClipboardText("before");
        // The case counts rows from 1 and the list's items from 0; a null item clears the
        // selection left by the case before.
        DebugWindow.List->SetSelected(c.row > 0 ? DebugWindow.List->Items.Item(c.row - 1) : nullptr);
        platformtest::UserKeyInList(DebugWindow.List, c.key);
        EXPECT_EQ(platformtest::SystemClipboardText(), c.clipboard);
    }
}

TEST_F(DebugWindowButtons, ToolTipsShowWhileAnotherWindowIsActive) {
    DebugWindow.Open();
    // Created without an owner, so the unique_ptr alone deletes it.
    std::unique_ptr<TForm> other(new TForm(nullptr));
    other->SetBounds(400, 300, 200, 100);
    other->Show();
    platformtest::ProcessEvents();
    // The tool tip proves nothing unless the other window has really become active, so the test
    // stops here if it has not.
    ASSERT_FALSE(platformtest::WindowActive(DebugWindow.DebugForm));
    EXPECT_EQ(platformtest::RestingToolTip(DebugWindow.btn3), "Copy to clipboard");
}

TEST_F(DebugWindowOpen, ScreenReadersGetAFrameANamedListAndEachChangedCell) {
    DebugWindow.Open();
    std::int32_t row = DebugWindow.AddRow("WEPoint");
    EXPECT_EQ(platformtest::AccessibleRole(DebugWindow.DebugForm), "frame");
    EXPECT_EQ(platformtest::AccessibleName(DebugWindow.DebugForm), "Debug");
    EXPECT_EQ(platformtest::AccessibleRole(DebugWindow.List), "list");
    EXPECT_EQ(platformtest::AccessibleName(DebugWindow.List), "Trace points");
    TData five;
    SetInteger(five, 5);
    // Only the three cell changes are recorded; opening the window and adding the row happen
    // before it starts.
    std::vector<std::string> events = platformtest::AccessibilityEventsDuring([&] {
        DebugWindow.SetValue(row, "5");
        DebugWindow.SetType(row, five);
        DebugWindow.SetCount(row, 1);
    });
    // Exactly one event for each call, in call order, each carrying the cell's new text.
    EXPECT_EQ(events,
              (std::vector<std::string>{"name-changed cell 5", "name-changed cell Integer", "name-changed cell 1"}));
}

TEST_F(DebugWindowButtons, Btn3CopiesTheSelectedRowsValueAndNothingWithoutASelection) {
    DebugWindow.Open();
    // Row 3 holds an empty value, and row 4 three single-byte letters that must reach the
    // clipboard as UTF-8, two bytes each.
    const char* values[] = {"5", "\"abc\"", "", "\xCF\xF0\xE8"};  // the last is Cyrillic in Windows-1251
    for (const char* value : values) DebugWindow.SetValue(DebugWindow.AddRow("point"), value);
    struct Case {
        int row;  // 0: none selected
        std::string clipboard;
    };
    // Row 0 has to come first, since nothing here clears a selection once a row is clicked. Row 3
    // differs from it: copying an empty value empties the clipboard, while having no selection
    // leaves "before" in it.
    const Case cases[] = {{0, "before"}, {1, "5"}, {2, "\"abc\""}, {3, ""}, {4, "\xD0\x9F\xD1\x80\xD0\xB8"}};
    for (const Case& c : cases) {
        platformtest::SetSystemClipboardText("before");
        if (c.row > 0) platformtest::ClickListRow(DebugWindow.List, c.row - 1);
        // Makes sure the click selected the intended row, with 0 standing for none as in the
        // cases.
        ASSERT_EQ(DebugWindow.List->Selected() ? DebugWindow.List->Selected()->Index() + 1 : 0, c.row);
        platformtest::ClickToolButton(DebugWindow.btn3);
        EXPECT_EQ(platformtest::SystemClipboardText(), c.clipboard) << "row " << c.row;
    }
}

TEST_F(DebugWindowButtons, Btn2IsDisabledAndAClickOnItChangesNothing) {
    DebugWindow.Open();
    DebugWindow.SetValue(DebugWindow.AddRow("point"), "5");
    platformtest::ClickListRow(DebugWindow.List, 0);
    // A marker: if the click copied the selected row's value, the clipboard would hold "5"
    // instead.
    platformtest::SetSystemClipboardText("before");
    std::remove(storePath.c_str());

    platformtest::ClickToolButton(DebugWindow.btn2);
    EXPECT_FALSE(platformtest::ToolButtonEnabled(DebugWindow.btn2));
    EXPECT_FALSE(DebugWindow.Popup);
    EXPECT_TRUE(IsWindowTopmost(DebugWindow.DebugForm->Handle()));
    EXPECT_EQ(platformtest::SystemClipboardText(), "before");
    EXPECT_FALSE(FileExists(storePath));
}

// ---- Rows ---------------------------------------------------------------------------

TEST_F(DebugWindowRows, AreNumberedFromOneAndIgnoreCellsOfRowsThatDoNotExist) {
    // Without a window there is no row to number, and the caller gets -1.
    EXPECT_EQ(DebugWindow.AddRow("no window"), -1);
    DebugWindow.Open();
    EXPECT_EQ(DebugWindow.AddRow("one"), 1);
    EXPECT_EQ(DebugWindow.AddRow("two"), 2);
    TData five;
    SetInteger(five, 5);
    // Below zero, zero, and one past the last row: calls with these numbers must leave both rows
    // as they are.
    for (int row : {-1, 0, 3}) {
        DebugWindow.SetValue(row, "x");
        DebugWindow.SetType(row, five);
        DebugWindow.SetCount(row, 9);
    }
    DebugWindow.SetValue(2, "x");
    DebugWindow.SetType(2, five);
    DebugWindow.SetCount(2, 9);
    // The first row keeps its empty cells, which shows that the ignored calls did not land on a
    // neighbour.
    const std::vector<std::vector<std::string>> shown = {{"one", "", "", ""}, {"two", "x", "Integer", "9"}};
    ASSERT_EQ(platformtest::ListRowCount(DebugWindow.List), 2);
    for (int row = 1; row <= 2; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(Cell(row, column), shown[row - 1][column]) << row << ", " << column;
}

// ---- Repainting ------------------------------------------------------------------------

// What the window system shows of the list right of the Name column, in
// its first rows: the Value, Type and Count cells of row 1 among them.
std::vector<COLORREF> ShownCells() {
    std::vector<COLORREF> pixels;
    // The Name column is 80 wide and the other three 50 each, so x runs from 80 up to 80 + 150 =
    // 230. These numbers hold only while the columns have their built-in widths.
    for (int y = 0; y < 60; ++y)
        for (int x = 80; x < 230; ++x) pixels.push_back(platformtest::ShownPixelOf(DebugWindow.List, x, y));
    return pixels;
}

TEST_F(DebugWindowRepaint, ABurstOfTracesEndsWithTheLastValuesShown) {
    TZEDebug* debug = MakeDebug();
    // Wide enough for all four columns, 230 in total, so that the pixels compared later are on
    // show.
    DebugWindow.DebugForm->SetBounds(100, 100, 320, 160);
    TPointLink source;
    // Connects the source to Trace, so each SendInteger below arrives there as one trace.
    FillLink<&TZEDebug::Trace>(source, debug);
    platformtest::ProcessEvents(50);
    // Four digits, then one: a repaint that stayed behind would show four.
    for (int i = 1000; i < 1400; ++i) {
        SendInteger(source, i);
        platformtest::ProcessEvents();
    }
    SendInteger(source, 7);
    platformtest::ProcessEvents(100);  // a few frames
    // Has to be taken before the forced repaint below, which would wipe out the stale pixels this
    // test looks for.
    std::vector<COLORREF> shown = ShownCells();
    ASSERT_EQ(Cell(1, 1), "7");
    // 400 traces from the loop and the final one: none was dropped, however few of them were
    // painted.
    ASSERT_EQ(Cell(1, 3), "401");
    // Painted afresh from the cells' texts.
    platformtest::Repaint(DebugWindow.List);
    // Compares inside EXPECT_TRUE, so a failure prints the message and not the pixel vectors.
    EXPECT_TRUE(shown == ShownCells()) << "the window shows older values than its cells hold";
}

// ---- Closing ---------------------------------------------------------------------------

TEST_F(DebugWindowClose, HidesTheWindowSavesItsPlaceAndLaterTracesUpdateTheHiddenRows) {
    TZEDebug* debug = MakeDebug();
    TForm* form = DebugWindow.DebugForm;
    // Nothing is saved yet, so the values found further down can only come from the close.
    ASSERT_EQ(StoredDword("Left"), std::nullopt);
    platformtest::RequestClose(form);

    EXPECT_FALSE(platformtest::WindowVisible(form));
    // Closing hides the form and does not delete it, which the traces sent afterwards depend on.
    EXPECT_EQ(DebugWindow.DebugForm, form);
    EXPECT_EQ(form->Owner(), Application);
    EXPECT_FALSE(Application->Terminated());
    for (auto [name, value] : {std::pair<const char*, int>{"Left", form->Left()},
                               {"Top", form->Top()},
                               {"Width", form->Width()},
                               {"Height", form->Height()},
                               {"wName", 80},
                               {"wValue", 50},
                               {"wType", 50},
                               {"wCount", 50}})
        EXPECT_EQ(StoredDword(name), value) << name;

    // The source is connected only now, so the trace below is the first to arrive and the count
    // must be 1.
    TPointLink source;
    FillLink<&TZEDebug::Trace>(source, debug);
    SendString(source, "later");
    platformtest::ProcessEvents();
    // A string is shown in quotes, which tells it from a number with the same characters.
    EXPECT_EQ(Cell(1, 1), "\"later\"");
    EXPECT_EQ(Cell(1, 2), "String");
    EXPECT_EQ(Cell(1, 3), "1");
    // The trace updates the cells without bringing the hidden window back.
    EXPECT_FALSE(platformtest::WindowVisible(form));
}

}  // namespace
