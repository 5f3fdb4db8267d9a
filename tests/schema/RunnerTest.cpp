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
#include "tests/schema/SchemaTestSupport.h"

namespace {

using schematest::ErrorList;

constexpr COLORREF SkyBlue = 0xF0CAA6, Red = 0x0000FF, Yellow = 0x00FFFF;

// One entry of a link field, with its target as the position of the
// element that owns the handler: -1 for none, -2 for no element at all.
struct TLinkEntry {
    std::string Field;
    THandlerProc Handler;
    std::uint16_t Index;
    int Target;
    bool operator==(const TLinkEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TLinkEntry& e) {
    return out << e.Field << " -> element " << e.Target << " (handler " << (e.Handler ? "set" : "none") << ", index "
               << e.Index << ")";
}

// What a test can see of one built program.
struct TSnapshot {
    std::vector<std::string> Classes;
    std::vector<std::vector<TLinkEntry>> Links;  // per element
    std::vector<std::string> Fields;             // per element
    std::vector<std::string> DebugRows;
    int Width = 0, Height = 0;
    std::vector<COLORREF> Pixels;
};

// The element whose description has a handler that sees it as target.
int TargetPosition(const std::vector<TObject*>& elements, const TSchema& schema, const void* target) {
    if (!target) return -1;
    for (std::size_t j = 0; j < elements.size(); ++j)
        for (const THandlerInfo& h : schema.Elements[j].Class->Handlers)
            if (h.Target(elements[j]) == target) return static_cast<int>(j);
    return -2;
}

// Property fields cheap to read, of the classes the test program uses.
std::string FieldsOf(TObject* e) {
    std::ostringstream out;
    if (auto* f = dynamic_cast<TZESimpleForm*>(e)) {
        out << "Left=" << f->Left << " Top=" << f->Top << " Width=" << f->Width << " Height=" << f->Height
            << " Caption=" << f->Caption.str() << " BorderStyle=" << int(f->BorderStyle)
            << " FormColor=" << f->FormColor << " Font=" << f->Font.Name.str() << "/" << int(f->Font.Size)
            << " Icon=" << (f->IconHandle != 0) << " Shown=" << f->Shown
            << " Title=" << platformtest::WindowTitle(f->Form) << " Window=" << f->Form->Width() << "x"
            << f->Form->Height();
    } else if (auto* b = dynamic_cast<TZEPaintBoxVCL*>(e)) {
        out << "Left=" << b->Left << " Top=" << b->Top << " Width=" << b->Width << " Height=" << b->Height
            << " Anchors=" << b->AnchorLeft << b->AnchorTop << b->AnchorRight << b->AnchorBottom
            << " ClearColor=" << b->ClearColor << " ClearOnPaint=" << b->ClearOnPaint
            << " Control=" << b->Control->Width() << "x" << b->Control->Height();
    } else if (auto* r = dynamic_cast<TZEImg_Rectangle*>(e)) {
        out << "Size=" << r->Size << " Corners=" << r->CornerWidth << "," << r->CornerHeight << " Color=" << r->Color
            << " BgColor=" << r->BgColor << " Transparent=" << int(r->Transparent)
            << " DrawSource=" << int(r->DrawSource);
    } else if (auto* t = dynamic_cast<TZEImg_Text*>(e)) {
        out << "X=" << t->X << " Y=" << t->Y << " Text=" << t->Text.str();
        if (t->Font) out << " Font=" << t->Font->FontName.str() << "/" << t->Font->FontHeight << "/" << t->Font->Color;
    } else if (auto* p = dynamic_cast<TZEPointXY*>(e)) {
        out << "X=" << p->X << " Y=" << p->Y;
    } else if (auto* h = dynamic_cast<TZEHub*>(e)) {
        out << "OutCount=" << int(h->OutCount) << " Outputs=" << h->OnEvent.size();
    } else if (auto* d = dynamic_cast<TZEDebug*>(e)) {
        out << "Names=" << d->PointName1.str() << "," << d->PointName2.str() << "," << d->PointName3.str()
            << " Rows=" << d->Row1 << "," << d->Row2 << "," << d->Row3 << " Delay=" << d->Delay
            << " LogFormat=" << d->LogFormat.str();
    } else {
        out << "a class this test does not know";
    }
    return out.str();
}

// The descriptions are the schema's: a program whose element classes differ
// from fits (the runner's, taken first) has its links left out.
TSnapshot Take(const std::vector<TObject*>& elements, const TSchema& schema, kol::TBitmap* bitmap,
               const std::vector<std::string>* fits) {
    TSnapshot s;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        TObject* e = elements[i];
        s.Classes.push_back(typeid(*e).name());
        s.Fields.push_back(FieldsOf(e));
        std::vector<TLinkEntry> links;
        if (i < schema.Elements.size() && (!fits || (i < fits->size() && (*fits)[i] == s.Classes.back())))
            for (const TLinkFieldInfo& f : schema.Elements[i].Class->LinkFields)
                for (std::uint16_t index = 0; TPointLink* link = f.Field(e, index); ++index)
                    links.push_back({f.Name + std::string("[") + std::to_string(index) + "]", link->Handler,
                                     link->Index, TargetPosition(elements, schema, link->Target)});
        s.Links.push_back(std::move(links));
    }
    for (int row = 0; row < platformtest::ListRowCount(DebugWindow.List); ++row)
        s.DebugRows.push_back(platformtest::ListCellText(DebugWindow.List, row, 0));
    if (bitmap) {
        s.Width = bitmap->Width();
        s.Height = bitmap->Height();
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x) s.Pixels.push_back(bitmap->Pixels(x, y));
    }
    return s;
}

class SchemaRunner : public testing::Test {
protected:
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

    // Builds a program, runs it as the main block does until its first
    // show, takes what it shows and frees it again, debug window included.
    template <class TProgram>
    TSnapshot RunToFirstShow(std::function<TProgram*()> build, std::function<std::vector<TObject*>(TProgram*)> elements,
                             std::function<TZEPaintBoxVCL*(TProgram*)> paintBox,
                             const std::vector<std::string>* fits = nullptr) {
        if (!AppMainForm) zeSimpleForm_Startup();
        TProgram* program = build();
        platformtest::Later([] { platformtest::QuitLoop(); }, 300);
        program->MainForm->Run();
        EXPECT_TRUE(program->MainForm->Shown);
        TSnapshot s = Take(elements(program), result.Schema, paintBox(program)->bitmap, fits);
        delete program;
        delete DebugWindow.DebugForm;  // the next program opens a fresh one
        MuteDispatch();
        return s;
    }

    std::filesystem::path store;
    TSchemaResult result;
};

TEST_F(SchemaRunner, BuildsTheGraphOfTheCompiledContainer) {
    ASSERT_EQ(ErrorList(result), "");
    TSnapshot run = RunToFirstShow<TSchemaContainer>(
        [&] { return new TSchemaContainer(result.Schema); }, [](TSchemaContainer* c) { return c->Elements; },
        [](TSchemaContainer* c) { return dynamic_cast<TZEPaintBoxVCL*>(c->Elements.at(1)); });
    TSnapshot compiled = RunToFirstShow<TClassSimpleForm_41FA770>(
        [] { return new TClassSimpleForm_41FA770(); },
        [](TClassSimpleForm_41FA770* p) {
            return std::vector<TObject*>{p->MainForm,  p->PaintBoxVCL_2, p->Img_Rectangle_3,
                                         p->PointXY_4, p->PointXY_5,     p->Img_Text_6,
                                         p->Hub_7,     p->Debug_8,       p->Debug_9};
        },
        [](TClassSimpleForm_41FA770* p) { return p->PaintBoxVCL_2; }, &run.Classes);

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
    for (std::size_t k = 0; k < run.Pixels.size(); ++k)
        if (run.Pixels[k] != compiled.Pixels[k] && differing++ < 10)
            ADD_FAILURE() << "pixel " << k % 290 << "," << k / 290 << ": " << std::hex << run.Pixels[k] << " and "
                          << compiled.Pixels[k];
    EXPECT_EQ(differing, 0);
    auto at = [&](int x, int y) { return run.Pixels[static_cast<std::size_t>(y * run.Width + x)]; };
    EXPECT_EQ(at(5, 5), SkyBlue);
    EXPECT_EQ(at(12, 80), Red);
    EXPECT_NE(std::count(run.Pixels.begin(), run.Pixels.end(), Yellow), 0);
}

}  // namespace
