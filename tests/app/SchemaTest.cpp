// The whole test program in process: its container built as the main block
// builds it, driven by real toolkit events on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/zeSimpleForm_41FA770.h"
#include "platform/Layer.h"
#include "platform/kol/Bitmap.h"
#include "platform/qt/TestSupport.h"
#include "platform/win32/Gdi.h"
#include "tests/platform/PixelScan.h"

namespace {

constexpr COLORREF SkyBlue = 0xF0CAA6, Red = 0x0000FF, Yellow = 0x00FFFF, Teal = 0x808000;

class Schema : public testing::Test {
protected:
    void SetUp() override {
        store = std::filesystem::temp_directory_path() / ("zelmo-schema-" + std::to_string(getpid()) + ".sqlite3");
        std::filesystem::remove(store);
        setenv("ZELMO_REGISTRY", store.c_str(), 1);
        SetScreenPixelsPerInch(96, 96);  // the text's height is read from the screen
        WinVCL_Startup();
        if (!AppMainForm) zeSimpleForm_Startup();
        program = new TClassSimpleForm_41FA770();
        // The main block's Run, until the first show has happened.
        platformtest::Later([] { platformtest::QuitLoop(); }, 300);
        program->MainForm->Run();
        ASSERT_TRUE(program->MainForm->Shown);
    }
    void TearDown() override {
        delete program;
        delete DebugWindow.DebugForm;  // the next program opens a fresh one
        MuteDispatch();
        SetScreenPixelsPerInch(-1, -1);
        std::filesystem::remove(store);
    }

    TForm* Form() { return program->MainForm->Form; }
    TListView* List() { return DebugWindow.List; }
    std::string Cell(int row, int column) { return platformtest::ListCellText(List(), row - 1, column); }
    kol::TBitmap* Bitmap() { return program->PaintBoxVCL_2->bitmap; }

    // Where the yellow text starts in the bitmap: the smallest x and y of
    // its pixels, or -1, -1 when there are none.
    std::pair<int, int> TextCorner() {
        int minX = -1, minY = -1;
        for (int y = 0; y < Bitmap()->Height(); ++y)
            for (int x = 0; x < Bitmap()->Width(); ++x)
                if (Bitmap()->Pixels(x, y) == Yellow) {
                    if (minX < 0 || x < minX) minX = x;
                    if (minY < 0 || y < minY) minY = y;
                }
        return {minX, minY};
    }

    // The rectangle and the text where the program puts them, over sky blue,
    // in the bitmap and in the window.
    void ExpectThePicture() {
        using pixelscan::Box;
        using pixelscan::Runs;
        auto pixels = [b = Bitmap()](int x, int y) { return b->Pixels(x, y); };
        auto isInk = [](COLORREF c) { return c != SkyBlue && pixelscan::IsBlend(c, SkyBlue, Yellow); };
        int width = Bitmap()->Width(), height = Bitmap()->Height();
        EXPECT_EQ(pixelscan::RowRuns(pixels, 130, 0, width, Red), (Runs{{8, 12}, {247, 251}}));
        EXPECT_EQ(pixelscan::ColumnRuns(pixels, 200, 0, height, Red), (Runs{{8, 12}, {147, 151}}));
        Box drawn = pixelscan::BoxOf(pixels, width, height, [](COLORREF c) { return c != SkyBlue; });
        EXPECT_EQ(drawn, (Box{8, 8, 252, 152}));
        // Inside the outline only the text's ink, top-left at (25, 50).
        Box ink = pixelscan::BoxOf(pixels, width, height, [](COLORREF c) { return c == Yellow; });
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.left, 25);
        EXPECT_GE(ink.top, 50);
        EXPECT_LT(ink.left - 25, ink.Height() / 2);
        EXPECT_LT(ink.top - 50, ink.Height() / 2);
        EXPECT_LT(ink.right, 247);
        EXPECT_LT(ink.bottom, 147);
        int inside = 0, other = 0;
        for (int y = 13; y < 147; ++y)
            for (int x = 13; x < 247; ++x) {
                COLORREF c = Bitmap()->Pixels(x, y);
                if (c != SkyBlue) ++inside;
                if (c != SkyBlue && !isInk(c)) ++other;
            }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(other, 0);  // no teal, no text background
        EXPECT_EQ(platformtest::PixelOf(Form(), 40 + 10, 30 + 130), Red);
        EXPECT_EQ(platformtest::PixelOf(Form(), 40 + 130, 30 + 130), SkyBlue);
        EXPECT_EQ(platformtest::PixelOf(Form(), 40 + 5, 30 + 5), SkyBlue);
    }

    std::filesystem::path store;
    TClassSimpleForm_41FA770* program = nullptr;
};

TEST_F(Schema, StartsWithFourNamedRowsAndEmptyCells) {
    ASSERT_EQ(platformtest::ListRowCount(List()), 4);
    const char* names[] = {"WEPoint", "VDPoint", "WEPoint", "VDPoint"};
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(Cell(row, 0), names[row - 1]);
        for (int column = 1; column <= 3; ++column) EXPECT_EQ(Cell(row, column), "") << row << "," << column;
    }
    EXPECT_EQ(platformtest::WindowTitle(Form()), "Test PaintBoxVCL");
    EXPECT_EQ(Form()->Width(), 400);
    EXPECT_EQ(Form()->Height(), 300);
}

TEST_F(Schema, ScreenReadersFindTwoFramesTheNamedListAndTheNamedPaintBox) {
    EXPECT_EQ(platformtest::AccessibleRole(Form()), "frame");
    EXPECT_EQ(platformtest::AccessibleName(Form()), "Test PaintBoxVCL");
    EXPECT_EQ(platformtest::AccessibleRole(DebugWindow.DebugForm), "frame");
    EXPECT_EQ(platformtest::AccessibleName(List()), "Trace points");
    // The paint box has no window of its own: the form it is painted on holds
    // it, named as the program named it (PaintBox1 in a program of its own).
    std::string name = program->PaintBoxVCL_2->PaintBox->Name().str();
    EXPECT_EQ(name.rfind("PaintBox", 0), 0u);
    EXPECT_EQ(platformtest::AccessibleGraphics(Form()), std::vector<std::string>{"graphic " + name});
}

TEST_F(Schema, EntryAndExitOfThePaintBoxCountTwiceOnRowsOneAndThree) {
    platformtest::Enter(Form(), 10, 10);
    platformtest::Move(Form(), 100, 100);  // into the paint box
    platformtest::Move(Form(), 10, 10);    // and out
    platformtest::Leave(Form());
    for (int row : {1, 3}) {
        EXPECT_EQ(Cell(row, 1), "NULL") << row;
        EXPECT_EQ(Cell(row, 2), "NULL") << row;
        EXPECT_EQ(Cell(row, 3), "2") << row;
    }
    for (int row : {2, 4})
        for (int column = 1; column <= 3; ++column) EXPECT_EQ(Cell(row, column), "") << row << "," << column;
}

TEST_F(Schema, EachRepaintDrawsTheRectangleAndTheTextOverSkyBlue) {
    platformtest::Repaint(Form());
    EXPECT_EQ(Bitmap()->Pixels(5, 5), SkyBlue);  // outside the rectangle
    EXPECT_EQ(Bitmap()->Pixels(280, 190), SkyBlue);
    EXPECT_EQ(Bitmap()->Pixels(12, 80), Red);       // left edge of the outline
    EXPECT_EQ(Bitmap()->Pixels(130, 147), Red);     // bottom edge
    EXPECT_EQ(Bitmap()->Pixels(248, 80), Red);      // right edge
    EXPECT_EQ(Bitmap()->Pixels(254, 80), SkyBlue);  // outside it (the pen is centred on the edge)
    for (int x = 20; x < 240; x += 5)
        for (int y = 20; y < 140; y += 5) EXPECT_NE(Bitmap()->Pixels(x, y), Teal) << x << "," << y;
    EXPECT_EQ(Bitmap()->Pixels(150, 130), SkyBlue);  // inside, below the text
    auto [x, y] = TextCorner();
    EXPECT_GE(x, 25);
    EXPECT_LE(x, 30);
    EXPECT_GE(y, 50);
    EXPECT_LE(y, 62);
    // What the window shows is the bitmap.
    EXPECT_EQ(platformtest::PixelOf(Form(), 40 + 5, 30 + 5), SkyBlue);
    EXPECT_EQ(platformtest::PixelOf(Form(), 40 + 12, 30 + 80), Red);
}

TEST_F(Schema, EveryRepaintGivesTheSamePictureWhateverWasDrawnBeforeAndAtAnySize) {
    platformtest::Repaint(Form());
    ExpectThePicture();
    // Again, after something else was drawn in between: the paint clears it.
    Bitmap()->Canvas()->Brush.Color = clTeal;
    Bitmap()->Canvas()->FillRect({100, 100, 120, 120});
    platformtest::Repaint(Form());
    ExpectThePicture();
    // A larger window: the same places.
    platformtest::ResizeWindow(Form(), 500, 400);
    platformtest::Repaint(Form());
    EXPECT_EQ(Bitmap()->Width(), 390);
    ExpectThePicture();
}

TEST_F(Schema, RepaintsLeaveNoPenBrushOrFontBehind) {
    platformtest::Repaint(Form());
    int objects = GdiObjectCount();
    for (int i = 0; i < 50; ++i) platformtest::Repaint(Form());
    EXPECT_EQ(GdiObjectCount(), objects);
}

TEST_F(Schema, ResizingTheWindowGrowsThePaintBoxAndTheNextRepaintClearsIt) {
    platformtest::ResizeWindow(Form(), 500, 400);
    EXPECT_EQ(program->PaintBoxVCL_2->Control->Width(), 390);
    EXPECT_EQ(program->PaintBoxVCL_2->Control->Height(), 300);
    platformtest::Repaint(Form());
    EXPECT_EQ(Bitmap()->Width(), 390);
    EXPECT_EQ(Bitmap()->Pixels(385, 295), SkyBlue);
    EXPECT_EQ(Bitmap()->Pixels(12, 80), Red);  // the rectangle stays where it was
}

TEST_F(Schema, ClickingThePaintBoxChangesNothing) {
    platformtest::Repaint(Form());
    std::vector<COLORREF> before;
    for (int x = 0; x < 290; x += 7) before.push_back(Bitmap()->Pixels(x, 60));
    platformtest::Click(Form(), platformtest::Button::Left, 150, 100);
    platformtest::Repaint(Form());
    std::vector<COLORREF> after;
    for (int x = 0; x < 290; x += 7) after.push_back(Bitmap()->Pixels(x, 60));
    EXPECT_EQ(before, after);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(Cell(row, 3), "") << row;
}

// The paint box element belongs to the main form's platform form too: the
// container must free it first, or the form would free it again. The
// sanitizer run turns a wrong order into a failure here.
TEST_F(Schema, DestroysInReverseOrderFreeingNothingTwice) {
    delete program;
    program = nullptr;
    EXPECT_EQ(WindowElements->Count(), 0);
    EXPECT_EQ(AppMainForm, nullptr);
    EXPECT_EQ(platformtest::ListRowCount(List()), 4);  // the rows stay in the debug window
}

}  // namespace
