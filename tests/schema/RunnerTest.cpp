// The runner builds the graph the compiled container builds: the test
// program from its schema and the checked-in unit, one after the other,
// give the same elements, links, property fields and picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/zeSimpleForm_41FA770.h"
#include "platform/Layer.h"
#include "platform/kol/Bitmap.h"
#include "platform/kol/Font.h"
#include "platform/qt/TestSupport.h"
#include "platform/win32/Gdi.h"
#include "schema/Runner.h"
#include "tests/schema/ProgramSnapshot.h"
#include "tests/schema/SchemaTestSupport.h"

namespace {

using schematest::ErrorList;
using schematest::RunToFirstShow;
using schematest::TLinkEntry;
using schematest::TSnapshot;

// The bytes of a COLORREF run blue, green, red from the top: 0xF0CAA6 has blue F0, green CA and
// red A6.
constexpr COLORREF SkyBlue = 0xF0CAA6, Red = 0x0000FF, Yellow = 0x00FFFF;

class SchemaRunner : public testing::Test {
protected:
    // The store's path goes into the environment before WinVCL_Startup, and a file left under the
    // same name is removed first, so a test does not start from old contents.
    void SetUp() override {
        store = std::filesystem::temp_directory_path() / ("zelmo-runner-" + std::to_string(getpid()) + ".sqlite3");
        std::filesystem::remove(store);
        setenv("ZELMO_REGISTRY", store.c_str(), 1);
        SetScreenPixelsPerInch(96, 96);  // the text's height is read from the screen
        WinVCL_Startup();
        result = ReadSchemaFile(schematest::SourceDir + "/app/SimpleForm_41FA770.toml");
    }
    void TearDown() override {
        SetScreenPixelsPerInch(-1, -1);
        std::filesystem::remove(store);
    }

    std::filesystem::path store;
    TSchemaResult result;
};

TEST_F(SchemaRunner, BuildsTheGraphOfTheCompiledContainer) {
    ASSERT_EQ(ErrorList(result), "");
    // The schema's graph is built first; the classes recorded in this run are handed to the second
    // one below. Elements.at(1) is the paint box, the second element of the schema.
    TSnapshot run = RunToFirstShow<TSchemaContainer>(
        result.Schema, [&] { return new TSchemaContainer(result.Schema); },
        [](TSchemaContainer* c) { return c->Elements; },
        [](TSchemaContainer* c) { return dynamic_cast<TZEPaintBoxVCL*>(c->Elements.at(1)); });
    TSnapshot compiled = RunToFirstShow<TClassSimpleForm_41FA770>(
        result.Schema, [] { return new TClassSimpleForm_41FA770(); },
        [](TClassSimpleForm_41FA770* p) {
            // Must list the elements in the schema's order: links and fields are compared by
            // position, so a swapped pair would show up as differences.
            return std::vector<TObject*>{p->MainForm,  p->PaintBoxVCL_2, p->Img_Rectangle_3,
                                         p->PointXY_4, p->PointXY_5,     p->Img_Text_6,
                                         p->Hub_7,     p->Debug_8,       p->Debug_9};
        },
        [](TClassSimpleForm_41FA770* p) { return p->PaintBoxVCL_2; }, &run.Classes);

    // Classes and link counts stop the test when they differ, because the loop indexes both
    // snapshots with one i.
    ASSERT_EQ(run.Classes, compiled.Classes);
    ASSERT_EQ(run.Links.size(), compiled.Links.size());
    for (std::size_t i = 0; i < run.Links.size(); ++i) {
        EXPECT_EQ(run.Links[i], compiled.Links[i]) << "element " << i;
        EXPECT_EQ(run.Fields[i], compiled.Fields[i]) << "element " << i;
    }
    // The comparison means something: the links the schema names are there.
    int linked = 0;
    for (const auto& links : compiled.Links)
        for (const TLinkEntry& e : links) {
            // The comparison adds 1 for a link field whose target is an element. The total has to
            // equal the number of links in the schema, so two graphs that both lack a link cannot
            // pass as equal.
            linked += e.Target >= 0;
            EXPECT_NE(e.Target, -2) << e;
        }
    EXPECT_EQ(linked, static_cast<int>(result.Schema.Links.size()));
    EXPECT_EQ(run.DebugRows, (std::vector<std::string>{"WEPoint", "VDPoint", "WEPoint", "VDPoint"}));
    EXPECT_EQ(run.DebugRows, compiled.DebugRows);

    // The same picture, pixel for pixel, and a picture indeed.
    ASSERT_EQ(run.Width, compiled.Width);
    ASSERT_EQ(run.Height, compiled.Height);
    ASSERT_EQ(run.Width, 290);
    ASSERT_EQ(run.Height, 200);
    int differing = 0;
    // Pixels are stored row by row, so with a width of 290 index 295 is x 5, y 1. The counter
    // advances only on a difference: the first ten are reported, and the rest are still counted.
    for (std::size_t k = 0; k < run.Pixels.size(); ++k)
        if (run.Pixels[k] != compiled.Pixels[k] && differing++ < 10)
            ADD_FAILURE() << "pixel " << k % 290 << "," << k / 290 << ": " << std::hex << run.Pixels[k] << " and "
                          << compiled.Pixels[k];
    EXPECT_EQ(differing, 0);
    // Widths and heights were asserted above, so the fixed points below lie inside the picture.
    auto at = [&](int x, int y) { return run.Pixels[static_cast<std::size_t>(y * run.Width + x)]; };
    EXPECT_EQ(at(5, 5), SkyBlue);
    EXPECT_EQ(at(12, 80), Red);
    EXPECT_NE(std::count(run.Pixels.begin(), run.Pixels.end(), Yellow), 0);
}

}  // namespace
