// The text element: its font, where and how it writes, its inputs, and its
// font's height on targets of other resolutions.
#include "elements/draw/zeImg_Text.h"
#include "platform/Layer.h"
#include "platform/qt/TestSupport.h"
#include "tests/elements/draw/DrawFixture.h"

namespace {

using namespace drawtest;

// Matches fully covered pixels only; the smoothed edges of glyphs are counted by IsInk.
bool IsYellow(COLORREF c) { return c == Yellow; }
// Sky blue is excluded explicitly, because a blend with no yellow in it is sky blue itself.
bool IsInk(COLORREF c) { return c != SkyBlue && pixelscan::IsBlend(c, SkyBlue, Yellow); }

// The text of the test program, into a sky-blue bitmap.
class TextElement : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        text.X = 25;
        text.Y = 50;
        text.SetDrawSource(0);
        // Name, size in points, style, colour and charset. Style 1 is bold and 2 is italic, as the
        // SetFont test below shows.
        text.SetFont(FontRec("Arial Black", 24, 1, clYellow, 204));
        text.Text = "Zelmo VCL!";
        FillLink<&TBitmapSource::Bitmap>(text.Bitmap, &target);
    }
    void Draw(const TData& incoming = {}) { Send<&TZEImg_Text::Draw>(&text, incoming); }

    TBitmapSource target;
    TZEImg_Text text;
};

TEST_F(TextElement, SetFontDescribesTheFontInScreenPixels) {
    ASSERT_NE(text.Font, nullptr);
    EXPECT_EQ(text.Font->FontName, "Arial Black");
    // 24 * 96 / 72 = 32. The minus sign asks for the height of the characters and not of the whole
    // line cell.
    EXPECT_EQ(text.Font->FontHeight, -32);  // 24 points at 96 pixels per inch
    EXPECT_EQ(text.Font->FontWeight, 700);
    EXPECT_EQ(text.Font->FontStyle(), kol::fsBold);
    EXPECT_EQ(text.Font->FontCharset, 204);
    // Red is the lowest byte and green the next, so both at full strength make yellow.
    EXPECT_EQ(text.Font->Color, 0x00FFFFu);

    text.SetFont(FontRec("DejaVu Sans", 10, 2, clRed, 1));
    // 10 * 96 / 72 = 13.33, rounded to 13.
    EXPECT_EQ(text.Font->FontHeight, -13);
    EXPECT_EQ(text.Font->FontStyle(), kol::fsItalic);
    EXPECT_EQ(text.Font->Color, 0x0000FFu);
}

TEST_F(TextElement, TheProgramsTextIsYellowWithItsTopLeftAtItsPositionAndNothingBehindIt) {
    Draw();
    Box ink = target.BoxOf(IsNotSkyBlue);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(target.CountOf(IsYellow), 100);
    // Every changed pixel is yellow or yellow blended into the sky blue.
    EXPECT_EQ(target.CountOf(IsInk), target.CountOf(IsNotSkyBlue));
    // Right of and below (25, 50), the capitals' top close under it.
    EXPECT_GE(ink.left, 25);
    EXPECT_GE(ink.top, 50);
    // The gap is bounded by half the ink's height and not by a fixed number, because the space a
    // font leaves beside and above its glyphs depends on the font.
    EXPECT_LT(ink.left - 25, ink.Height() / 2);
    EXPECT_LT(ink.top - 50, ink.Height() / 2);
    // A bold 32-pixel line of ten characters.
    EXPECT_GT(ink.Width(), 150);
    EXPECT_GT(ink.Height(), 20);
    // The cell's background is still there between the glyphs.
    int inside = ink.Width() * ink.Height(), inked = target.CountOf(IsInk);
    // Solid blocks of text colour would fill nearly the whole box; glyphs leave at least a quarter
    // of it free.
    EXPECT_LT(inked, inside * 3 / 4);
}

// Unlike the font, which is put back after each draw, these two settings stay on the device
// context, so whatever writes text there next inherits them.
TEST_F(TextElement, LeavesATransparentBackgroundAndTheFontsColourSet) {
    Draw();
    HDC dc = target.bitmap->Canvas()->Handle();
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc), Yellow);
}

TEST_F(TextElement, OnATargetOfTwiceTheResolutionWritesTwiceAsLargeAndKeepsItsFont) {
    // Gives the measurements at 96 pixels per inch that the doubled ones are compared with.
    Draw();
    Box atScreen = target.BoxOf(IsNotSkyBlue);
    platformtest::TImageDC sharp(800, 400, 192, 192, SkyBlue);
    text.SetDrawSource(2);
    FillLink<&TValue::Get>(text.Bitmap, Value("DC", static_cast<std::int32_t>(sharp.dc)));
    Draw();
    Box atDouble = pixelscan::BoxOf([&](int x, int y) { return sharp.Pixel(x, y); }, 800, 400, IsNotSkyBlue);
    // Hinting and whole-pixel rounding keep glyphs from scaling by exactly 2, hence the tolerance.
    EXPECT_NEAR(static_cast<double>(atDouble.Height()) / atScreen.Height(), 2.0, 0.15);
    EXPECT_NEAR(static_cast<double>(atDouble.Width()) / atScreen.Width(), 2.0, 0.15);
    // The position is scaled too.
    EXPECT_NEAR(atDouble.left, 2 * atScreen.left, 3);
    EXPECT_NEAR(atDouble.top, 2 * atScreen.top, 3);
    // The scaling must not stick to the element's font, or later draws would start from an already
    // enlarged height.
    EXPECT_EQ(text.Font->FontHeight, -32);
}

// The providers are asked even though SetUp gave X, Y and Text a property. The order matters
// because a chained value is shared out in the same sequence.
TEST_F(TextElement, AsksForBitmapXYTextInThatOrder) {
    FillLink<&TValue::Get>(text.XLink, Value("X", 25));
    FillLink<&TValue::Get>(text.YLink, Value("Y", 50));
    FillLink<&TValue::Get>(text.TextLink, Value("Text", "Hi"));
    Draw();
    EXPECT_EQ(Seen, (std::vector<std::string>{"Bitmap", "X", "Y", "Text"}));
}

// The same picture as writing `written` at (x, y) with the element's font.
bool LooksLike(const TBitmapSource& drawn, int x, int y, const char* written) {
    // A second element draws the expected picture, so no glyph coordinates are fixed here that
    // would depend on the installed fonts. Callers pass a non-zero position and a non-empty text,
    // since a zero or empty property counts as not set.
    TBitmapSource reference;
    TZEImg_Text writer;
    writer.SetFont(FontRec("Arial Black", 24, 1, clYellow, 204));
    writer.X = x;
    writer.Y = y;
    writer.Text = written;
    FillLink<&TBitmapSource::Bitmap>(writer.Bitmap, &reference);
    Send<&TZEImg_Text::Draw>(&writer, TData{});
    return drawn.SameAs(reference);
}

TEST_F(TextElement, AnInputWithoutProviderOrPropertyTakesTheIncomingValue) {
    TProbe* passed = Probe("OnDraw");
    FillLink<&TProbe::Record>(text.OnDraw, passed);
    // An empty text counts as no property. X and Y are set, so the 42 is still unused when Text
    // asks and becomes the string "42".
    text.Text = "";
    Draw(Integer(42));
    EXPECT_EQ(Seen.back(), "OnDraw 42");
    EXPECT_TRUE(LooksLike(target, 25, 50, "42"));

    // With X 0 instead, X takes the 42 and there is no text left.
    target.Clear();
    text.X = 0;
    Draw(Integer(42));
    EXPECT_EQ(text.x1, 42);
    EXPECT_TRUE(target.BoxOf(IsNotSkyBlue).Empty());
    // X used up the 42 for itself, but the event still carries it.
    EXPECT_EQ(Seen.back(), "OnDraw 42");
}

TEST_F(TextElement, AChainedIncomingValueFeedsXYTextInOrder) {
    // Zero and the empty string leave all three inputs open, so they take 40, 60 and "Hi" in turn.
    text.X = text.Y = 0;
    text.Text = "";
    TChain incoming({Integer(40), Integer(60), drawtest::Text("Hi")});
    Draw(incoming.Head());
    EXPECT_TRUE(LooksLike(target, 40, 60, "Hi"));
}

TEST_F(TextElement, NoTextOrNoFontWritesNothingAndStillPassesOn) {
    // Draw sends an empty value here, so Text finds nothing to fall back on either.
    text.Text = "";
    Draw();
    EXPECT_TRUE(target.BoxOf(IsNotSkyBlue).Empty());

    TZEImg_Text fontless;
    // It has a text and a target, so the absent font is the only reason left for writing nothing.
    fontless.Text = "x";
    FillLink<&TBitmapSource::Bitmap>(fontless.Bitmap, &target);
    TProbe* passed = Probe("OnDraw");
    FillLink<&TProbe::Record>(fontless.OnDraw, passed);
    Send<&TZEImg_Text::Draw>(&fontless, Integer(1));
    EXPECT_TRUE(target.BoxOf(IsNotSkyBlue).Empty());
    EXPECT_EQ(Seen.back(), "OnDraw 1");
}

// The label only appears in failure messages. The two resolutions cover drawing with the font as
// it is and drawing with it scaled.
struct RepeatCase {
    const char* target;
    int dpi;
};

TEST_F(TextElement, LeavesTheTargetsFontAndNoObjectBehind) {
    for (const RepeatCase& c : {RepeatCase{"screen", 96}, RepeatCase{"twice the screen", 192}}) {
        platformtest::TImageDC dc(600, 300, c.dpi, c.dpi, SkyBlue);
        text.SetDrawSource(2);
        FillLink<&TValue::Get>(text.Bitmap, Value("DC", static_cast<std::int32_t>(dc.dc)));
        LOGFONTA lf;
        lf.lfHeight = -10;
        HFONT own = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc.dc, own);
        Draw();  // the element's font gets its handle
        // Taken after the first draw and after creating the test's own font, so neither counts as
        // a leak.
        int objects = GdiObjectCount();
        for (int i = 0; i < 1000; ++i) Draw();
        EXPECT_EQ(GdiObjectCount(), objects) << c.target;
        EXPECT_EQ(GetCurrentObject(dc.dc, OBJ_FONT), own) << c.target;
        EXPECT_EQ(text.Font->FontHeight, -32) << c.target;
        // The test's font has to leave the device context before it is deleted.
        SelectObject(dc.dc, old);
        DeleteObject(own);
    }
}

TEST_F(TextElement, FreesItsFontWithItself) {
    int before = GdiObjectCount();
    {
        TZEImg_Text owner;
        owner.SetFont(FontRec("DejaVu Sans", 10, 0, clBlack, 1));
        owner.Text = "x";
        FillLink<&TBitmapSource::Bitmap>(owner.Bitmap, &target);
        Send<&TZEImg_Text::Draw>(&owner, TData{});
        // One draw leaves exactly one object behind, the handle of the element's font.
        EXPECT_EQ(GdiObjectCount(), before + 1);
        owner.SetFont(FontRec("DejaVu Sans", 12, 0, clBlack, 1));  // replaces the first
        // The old handle is gone at once, and the new font adds none because a handle is only made
        // when drawing needs it.
        EXPECT_EQ(GdiObjectCount(), before);
    }
    EXPECT_EQ(GdiObjectCount(), before);
}

}  // namespace
