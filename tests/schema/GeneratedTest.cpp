// Units generated at build time from schemas of their own and compiled into
// this test (tests/schema/CMakeLists.txt): each builds the program a run of
// its schema builds, value for value and link for link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Layer.h"
#include "platform/win32/Gdi.h"
#include "schema/Generator.h"
#include "schema/Runner.h"
#include "schema_program_all_ports_unit/unit.h"
#include "schema_program_dotted_unit/unit.h"
#include "schema_program_large_unit/unit.h"
#include "schema_program_text_unit/unit.h"
#include "schema_program_trigraphs_unit/unit.h"
#include "tests/schema/ProgramSnapshot.h"
#include "tests/schema/SchemaTestSupport.h"

namespace {

using schematest::ErrorList;
using schematest::FieldsOf;
using schematest::RunToFirstShow;
using schematest::TLinkEntry;
using schematest::TSnapshot;

class GeneratedUnit : public testing::Test {
protected:
    // The process id in the file name keeps test processes running at once from sharing a store,
    // and a file left under the same name is removed first. The store and the fixed 96 pixels per
    // inch are set before WinVCL_Startup, so that startup already finds them.
    void SetUp() override {
        store = std::filesystem::temp_directory_path() / ("zelmo-generated-" + std::to_string(getpid()) + ".sqlite3");
        std::filesystem::remove(store);
        setenv("ZELMO_REGISTRY", store.c_str(), 1);
        SetScreenPixelsPerInch(96, 96);
        WinVCL_Startup();
    }
    void TearDown() override {
        SetScreenPixelsPerInch(-1, -1);
        std::filesystem::remove(store);
    }

    void Read(const std::string& path) {
        result = ReadSchemaFile(path);
        // Comparing the error text with "" rather than asking whether the list is empty makes a
        // failure print the errors.
        ASSERT_EQ(ErrorList(result), "");
    }

    // The run and the compiled program show the same elements, links and
    // fields, and the links are there.
    static void ExpectTheSame(const TSnapshot& run, const TSnapshot& compiled, std::size_t links) {
        // Fatal checks, as the loop below indexes both snapshots by the same element number.
        ASSERT_EQ(run.Classes, compiled.Classes);
        ASSERT_EQ(run.Links.size(), compiled.Links.size());
        // Equal snapshots alone would also pass if both programs had lost the same links. So the
        // entries with a target (0 or more) are counted in the compiled program and held against
        // the number the caller expects.
        std::size_t linked = 0;
        for (std::size_t i = 0; i < run.Links.size(); ++i) {
            EXPECT_EQ(run.Links[i], compiled.Links[i]) << "element " << i;
            EXPECT_EQ(run.Fields[i], compiled.Fields[i]) << "element " << i;
            for (const TLinkEntry& e : compiled.Links[i]) linked += e.Target >= 0;
        }
        EXPECT_EQ(linked, links);
        EXPECT_EQ(run.DebugRows, compiled.DebugRows);
    }

    // Builds the program from the schema at run time. The paint box is looked for at index 1,
    // right after the main form; a schema with one element, or with another class there, gives
    // null.
    TSnapshot Run() {
        return RunToFirstShow<TSchemaContainer>(
            result.Schema, [&] { return new TSchemaContainer(result.Schema); },
            [](TSchemaContainer* c) { return c->Elements; },
            [](TSchemaContainer* c) {
                return c->Elements.size() > 1 ? dynamic_cast<TZEPaintBoxVCL*>(c->Elements[1]) : nullptr;
            });
    }

    std::filesystem::path store;
    TSchemaResult result;
};

std::string ProgramSchema(const std::string& name) {
    return schematest::SourceDir + "/tests/schema/data/programs/" + name + ".toml";
}

TEST_F(GeneratedUnit, TextsWithTrigraphsKeepTheirBytesWithTrigraphsOn) {
    Read(ProgramSchema("trigraphs"));
    // The order must be that of the schema's elements, as snapshots are compared index by index.
    auto elements = [](auto* p) { return std::vector<TObject*>{p->MainForm, p->Txt, p->Tr}; };
    TSnapshot run = RunToFirstShow<TSchemaContainer>(
        result.Schema, [&] { return new TSchemaContainer(result.Schema); },
        [](TSchemaContainer* c) { return c->Elements; }, nullptr);
    std::string caption, text, names;
    TSnapshot compiled = RunToFirstShow<TClassTrigraphs>(
        result.Schema,
        [&] {
            auto* p = new TClassTrigraphs();
            // The texts are taken straight from the new program's members, since the snapshot that
            // comes back holds them only as part of its field dump.
            caption = p->MainForm->Caption.str();
            text = p->Txt->Text.str();
            names = p->Tr->PointName1.str() + "|" + p->Tr->PointName2.str() + "|" + p->Tr->PointName3.str();
            return p;
        },
        elements, nullptr);
    EXPECT_EQ(caption, "Really?\?!");
    EXPECT_EQ(text, "?\?/\";Halt(42);//");
    // Three names joined by "|": a run of trigraph spellings, then one question mark, then two.
    EXPECT_EQ(names, "?\?\?=?\?'?\?<?\?>?\?-|?|?\?");
    ExpectTheSame(run, compiled, 0);
    EXPECT_NE(compiled.Fields[1].find("Font=?\?(Arial?\?)/"), std::string::npos) << compiled.Fields[1];
}

TEST_F(GeneratedUnit, EveryPortOfEveryClassIsLinkedAsInTheRun) {
    Read(ProgramSchema("all_ports"));
    // The schema links every link field and every handler of every class.
    for (const TElementClass& c : ElementClasses()) {
        // Classes, and below them link fields and handlers, are matched by address: the schema
        // points into the registry, so the loops must go by reference. A class added to the
        // library fails here until the all_ports schema has an element of it with every port
        // linked.
        auto element = std::find_if(result.Schema.Elements.begin(), result.Schema.Elements.end(),
                                    [&](const TSchemaElement& e) { return e.Class == &c; });
        if (element == result.Schema.Elements.end()) {
            // Not fatal, so one run names every class and port that is missing.
            ADD_FAILURE() << "no element of the class " << c.Name;
            continue;
        }
        for (const TLinkFieldInfo& f : c.LinkFields)
            EXPECT_TRUE(std::any_of(result.Schema.Links.begin(), result.Schema.Links.end(),
                                    [&](const TSchemaLink& l) { return l.Field == &f; }))
                << c.Name << "." << f.Name << " is not linked";
        for (const THandlerInfo& h : c.Handlers)
            EXPECT_TRUE(std::any_of(result.Schema.Links.begin(), result.Schema.Links.end(),
                                    [&](const TSchemaLink& l) { return l.Handler == &h; }))
                << c.Name << "." << h.Name << " is not linked";
    }
    TSnapshot run = Run();
    TSnapshot compiled = RunToFirstShow<TClassAllPorts>(
        result.Schema, [] { return new TClassAllPorts(); },
        [](TClassAllPorts* p) {
            return std::vector<TObject*>{p->MainForm, p->Box,  p->Rect, p->Txt, p->Zero, p->Ten,   p->Corner,
                                         p->Far,      p->Five, p->Red,  p->Hub, p->Sink, p->Drawn, p->Quiet};
        },
        [](TClassAllPorts* p) { return p->Box; }, &run.Classes);
    ExpectTheSame(run, compiled, result.Schema.Links.size());
    ASSERT_EQ(run.Pixels.size(), compiled.Pixels.size());
    // Without this, two empty pictures would pass as equal.
    EXPECT_FALSE(run.Pixels.empty());
    EXPECT_TRUE(run.Pixels == compiled.Pixels);
}

// The build takes the program from the unit the schema reader writes, so
// any spelling the reader takes builds the program the schema names.
TEST_F(GeneratedUnit, ProgramNamedByADottedKey) {
    Read(ProgramSchema("dotted"));
    EXPECT_EQ(result.Schema.Program, "Dotted");
    TSnapshot run = Run();
    TSnapshot compiled = RunToFirstShow<TClassDotted>(
        result.Schema, [] { return new TClassDotted(); },
        [](TClassDotted* p) { return std::vector<TObject*>{p->MainForm}; }, nullptr);
    ExpectTheSame(run, compiled, 0);
}

TEST_F(GeneratedUnit, ProgramTableAfterATextThatLooksLikeOne) {
    Read(ProgramSchema("text"));
    // The caption holds a [program] table of its own that names "Wrong"; the reader must pass over
    // it as text and take the real one.
    EXPECT_EQ(result.Schema.Program, "InText");
    TSnapshot run = Run();
    TSnapshot compiled = RunToFirstShow<TClassInText>(
        result.Schema, [] { return new TClassInText(); },
        [](TClassInText* p) { return std::vector<TObject*>{p->MainForm}; }, nullptr);
    ExpectTheSame(run, compiled, 0);
    EXPECT_NE(compiled.Fields[0].find("Caption=[program]\nname = \"Wrong\"\n"), std::string::npos)
        << compiled.Fields[0];
}

// ---- A large schema, whose unit is built from tables ---------------------------

// The handlers that one event or pull reaches, in order, each with its
// target as the order in which the targets first appear.
struct THop {
    // Handler addresses are the same for both programs in this process, but their elements are
    // not. A target is therefore kept as a number: hops that reach A, B and A again are recorded
    // as 0, 1, 0 whatever the addresses.
    THandlerProc Handler;
    std::size_t Target;
    bool operator==(const THop&) const = default;
};
std::vector<THop> Hops;
std::vector<void*> Targets;

void Record(const TPointLink& link) {
    if (!link.Handler) return;  // an unconnected output (the last hub's)
    auto seen = std::find(Targets.begin(), Targets.end(), link.Target);
    // insert returns an iterator into the vector as it is after growing, so the subtraction below
    // is valid for a new target as well.
    if (seen == Targets.end()) seen = Targets.insert(Targets.end(), link.Target);
    Hops.push_back({link.Handler, static_cast<std::size_t>(seen - Targets.begin())});
}
void RecordEvent(const TPointLink& link, TData& data) {
    // Recorded before dispatching, so a hop stands ahead of those its handler causes. The hook has
    // to pass the event on itself; without that call the chain would stop at its first link.
    Record(link);
    DispatchEvent(link, data);
}
void RecordPull(const TPointLink& link, TData& data) {
    Record(link);
    DispatchPull(link, data);
}

struct TLargeRun {
    std::vector<THop> EventHops, PullHops;
    std::int32_t Point = 0;
    std::vector<std::string> Fields;  // of Box, Rect, Txt, Tr, H0, H1, H2
    std::string TraceCount;
};

// Fires the first hub of the chain and pulls the first point of its chain.
TLargeRun Drive(TZEHub* first, TZEPointXY* point, std::vector<TObject*> named) {
    TLargeRun r;
    EnableDispatch();
    Hops.clear();
    Targets.clear();
    EventHook = RecordEvent;
    TData data;
    SetInteger(data, 7);
    // Called directly and not through a link, so the first hub's own Fire is no hop, and the hops
    // can be compared one to one with the schema's links.
    first->Fire(data, 0);
    r.EventHops = Hops;
    // Both lists start afresh, so the targets of the pull are numbered from 0 again.
    Hops.clear();
    Targets.clear();
    PullHook = RecordPull;
    TData pulled;
    point->Point(pulled, 0);
    r.Point = pulled.IntValue;
    r.PullHops = Hops;
    MuteDispatch();
    for (TObject* e : named) r.Fields.push_back(FieldsOf(e));
    r.TraceCount = platformtest::ListCellText(DebugWindow.List, 0, 3);
    return r;
}

TEST_F(GeneratedUnit, LargeSchemaBuiltFromTablesBehavesAsItsRun) {
    Read(ZELMO_LARGE_SCHEMA);
    const TSchema& schema = result.Schema;
    // Together with the next check this makes sure that the unit really is in table form; a schema
    // at or below the threshold would leave that form untested.
    ASSERT_GT(schema.Elements.size(), TableFormThreshold);
    EXPECT_NE(GenerateUnit(schema).Source.find("for (const auto& link : ::Links)"), std::string::npos);

    if (!AppMainForm) zeSimpleForm_Startup();
    auto* run = new TSchemaContainer(schema);
    // Finds a run's element by its schema name, relying on the container keeping its elements in
    // the schema's order. An unknown name gives null.
    auto at = [&](const std::string& name) {
        for (std::size_t i = 0; i < schema.Elements.size(); ++i)
            if (schema.Elements[i].Name == name) return run->Elements[i];
        return static_cast<TObject*>(nullptr);
    };
    TLargeRun ran = Drive(dynamic_cast<TZEHub*>(at("H0")), dynamic_cast<TZEPointXY*>(at("P0")),
                          {at("Box"), at("Rect"), at("Txt"), at("Tr"), at("H0"), at("H1"), at("H2")});
    delete run;
    // Both programs use the one global DebugWindow, so the first one's form goes before the second
    // program is built. The main form is likewise started again if it is gone.
    delete DebugWindow.DebugForm;

    if (!AppMainForm) zeSimpleForm_Startup();
    auto* compiled = new TClassLarge();
    TLargeRun built =
        Drive(compiled->H0, compiled->P0,
              {compiled->Box, compiled->Rect, compiled->Txt, compiled->Tr, compiled->H0, compiled->H1, compiled->H2});
    delete compiled;
    delete DebugWindow.DebugForm;

    // Every event link of the chain carries the event once; the points pull
    // through each other.
    std::size_t eventLinks = 0, pullLinks = 0;
    for (const TSchemaLink& l : schema.Links) {
        if (l.Field->Kind == TLinkKind::Event) ++eventLinks;
        // Only pulls that start at a point are counted, as Drive pulls from P0 alone; data links
        // into elements of other classes are not on that path.
        if (l.Field->Kind == TLinkKind::Data && schema.Elements[l.From].Class->Name == std::string("PointXY"))
            ++pullLinks;
    }
    EXPECT_EQ(ran.EventHops.size(), eventLinks);
    EXPECT_EQ(ran.PullHops.size(), pullLinks);
    EXPECT_TRUE(built.EventHops == ran.EventHops);
    EXPECT_TRUE(built.PullHops == ran.PullHops);
    EXPECT_EQ(built.Point, ran.Point);
    EXPECT_EQ(built.Fields, ran.Fields);
    EXPECT_EQ(built.TraceCount, ran.TraceCount);
    // Integer division: the cell must read "83". Checking the run is enough, as the line above
    // holds the compiled program to the same text.
    EXPECT_EQ(ran.TraceCount, std::to_string(250 / 3));
}

}  // namespace
