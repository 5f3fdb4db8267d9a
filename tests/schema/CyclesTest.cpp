// Cycles of links in the schema reader: a cycle that never ends is an error
// at the link that closes it, a cycle that an element may end is a warning
// there, and a graph without cycles says nothing, however large. Also the
// names a dropped event is said with while a schema runs.
//
// A class of these tests' own (Gate) stands for the elements that may end a
// loop; none of the library's classes can today. It is registered in this
// test program only, so the other schema tests see the library as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "elements/ElementClass.h"
#include "elements/draw/zeHub.h"
#include "elements/window/zeSimpleForm.h"
#include "platform/kol/Bitmap.h"
#include "schema/Runner.h"
#include "schema/Schema.h"
#include "tests/schema/SchemaTestSupport.h"

namespace {

using schematest::ErrorList;

// Passes an event on only while Open, as a gate would.
class TGate : public TObject {
public:
    bool Open = true;
    TPointLink OnPass;
    TPointLink OnCount;
    int Passed = 0;
    void Pass(TData& data, std::uint16_t) {
        SendNull(OnCount);
        if (!Open) return;
        ++Passed;
        SetRedirect(data, OnPass);
    }
};

[[maybe_unused]] const TElementClass& GateClass =
    RegisterElementClass(TClassBuilder<TGate>("Gate", "TGate", "tests/schema/CyclesTest.cpp", TCreateKind::Plain)
                             .Boolean(ZE_MEMBER(TGate, Open), true)
                             .Output(ZE_MEMBER(TGate, OnPass))
                             .Output(ZE_MEMBER(TGate, OnCount))
                             .Handler(ZE_MEMBER(TGate, Pass))
                             .Uses({{"OnPass", TUse::Sometimes}, {"OnCount", TUse::Always}})
                             .Done());

// Four lines: a program with its main form; what a case adds starts on line 5.
const std::string Main = "[program]\nname = \"P\"\n[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n";

std::string Element(const std::string& name, const std::string& cls, const std::string& more = "") {
    return "[[element]]\nname = \"" + name + "\"\nclass = \"" + cls + "\"\n" + more;
}

// Three lines each: the first is the link's own, where it is reported.
std::string Link(const std::string& from, const std::string& to) {
    return "[[link]]\nfrom = \"" + from + "\"\nto = \"" + to + "\"\n";
}

// The line of the n-th link (from 0) when every link follows the elements.
int LinkLine(const std::string& elements, int n) {
    int lines = 0;
    for (char c : Main + elements) lines += c == '\n';
    return lines + 1 + 3 * n;
}

struct TReport {
    int Line;
    std::string Message;
};

struct TCycleCase {
    const char* Name;
    std::string Elements;
    std::vector<std::string> Links;  // from, to, from, to, ...
    std::vector<TReport> Errors;     // Line: the link's number, from 0
    std::vector<TReport> Warnings;
};

const std::string Endless =
    "this link closes a cycle that never ends, as every handler on it always fires or pulls the next: ";
const std::string MayEnd = "this link closes a cycle, which ends only when an element on it stops passing on: ";

const std::string TwoHubs = Element("H1", "Hub") + Element("H2", "Hub");

const TCycleCase CycleCases[] = {
    {"HubLinkedToItself",
     Element("H", "Hub", "OutCount = 1\n"),
     {"H.OnEvent[0]", "H.Fire"},
     {{0, Endless + "H.OnEvent[0] -> H.Fire"}},
     {}},
    {"TwoHubsFeedingEachOther",
     TwoHubs,
     {"H1.OnEvent[0]", "H2.Fire", "H2.OnEvent[1]", "H1.Fire"},
     {{1, Endless + "H1.OnEvent[0] -> H2.Fire, H2.OnEvent[1] -> H1.Fire"}},
     {}},
    // The link that closes it is the last in the file, wherever the cycle
    // would be entered.
    {"ClosedByTheLastLinkInTheFile",
     TwoHubs + Element("Box", "PaintBoxVCL"),
     {"H2.OnEvent[0]", "H1.Fire", "Box.OnRedraw", "H1.Fire", "H1.OnEvent[0]", "H2.Fire"},
     {{2, Endless + "H2.OnEvent[0] -> H1.Fire, H1.OnEvent[0] -> H2.Fire"}},
     {}},
    {"TraceToItsOwnTrace",
     Element("D", "Debug"),
     {"D.OnTrace", "D.Trace"},
     {{0, Endless + "D.OnTrace -> D.Trace"}},
     {}},
    {"TextOnDrawToItsOwnDraw",
     Element("T", "Img_Text"),
     {"T.OnDraw", "T.Draw"},
     {{0, Endless + "T.OnDraw -> T.Draw"}},
     {}},
    {"RectangleOnDrawThroughAHub",
     Element("R", "Img_Rectangle") + Element("H", "Hub"),
     {"R.OnDraw", "H.Fire", "H.OnEvent[1]", "R.Draw"},
     {{1, Endless + "R.OnDraw -> H.Fire, H.OnEvent[1] -> R.Draw"}},
     {}},
    {"PointPullingItsOwnPoint", Element("P", "PointXY"), {"P.X", "P.Point"}, {{0, Endless + "P.X -> P.Point"}}, {}},
    {"TwoPointsPullingEachOther",
     Element("P1", "PointXY") + Element("P2", "PointXY"),
     {"P1.Y", "P2.Point", "P2.X", "P1.Point"},
     {{1, Endless + "P1.Y -> P2.Point, P2.X -> P1.Point"}},
     {}},
    {"EachCycleOnItsOwn",
     Element("H", "Hub", "OutCount = 1\n") + Element("D", "Debug"),
     {"H.OnEvent[0]", "H.Fire", "D.OnTrace", "D.Trace"},
     {{0, Endless + "H.OnEvent[0] -> H.Fire"}, {1, Endless + "D.OnTrace -> D.Trace"}},
     {}},
    {"ALongCycleIsShownInPart",
     Element("A", "Debug") + Element("B", "Debug") + Element("C", "Debug") + Element("D", "Debug") +
         Element("E", "Debug") + Element("F", "Debug") + Element("G", "Debug") + Element("H", "Debug") +
         Element("I", "Debug"),
     {"A.OnTrace", "B.Trace", "B.OnTrace", "C.Trace", "C.OnTrace", "D.Trace", "D.OnTrace", "E.Trace", "E.OnTrace",
      "F.Trace", "F.OnTrace", "G.Trace", "G.OnTrace", "H.Trace", "H.OnTrace", "I.Trace", "I.OnTrace", "A.Trace"},
     {{8, Endless +
              "A.OnTrace -> B.Trace, B.OnTrace -> C.Trace, C.OnTrace -> D.Trace, D.OnTrace -> E.Trace, E.OnTrace -> "
              "F.Trace, ... 2 more ..., H.OnTrace -> I.Trace, I.OnTrace -> A.Trace"}},
     {}},
    // What reaches a cycle, or leaves it, is not on it.
    {"OnlyTheCycleItself",
     Element("Box", "PaintBoxVCL") + TwoHubs + Element("D", "Debug"),
     {"Box.OnRedraw", "H1.Fire", "H1.OnEvent[0]", "H2.Fire", "H2.OnEvent[0]", "H1.Fire", "H2.OnEvent[1]", "D.Trace"},
     {{2, Endless + "H1.OnEvent[0] -> H2.Fire, H2.OnEvent[0] -> H1.Fire"}},
     {}},
    // A draw pulls its inputs only sometimes: a pull cycle through it is not
    // one that never ends. No class's value output fires an event today, so
    // the only such cycles are pulls of points.
    {"PointsPulledByADrawAreNoCycle",
     Element("Box", "PaintBoxVCL") + Element("T", "Img_Text") + Element("P", "PointXY"),
     {"Box.OnRedraw", "T.Draw", "T.Bitmap", "Box.Bitmap", "T.X", "P.Point", "T.Y", "P.Point"},
     {},
     {}},
    {"AcyclicDiamond",
     TwoHubs + Element("H3", "Hub") + Element("H4", "Hub") + Element("D", "Debug"),
     {"H1.OnEvent[0]", "H2.Fire", "H1.OnEvent[1]", "H3.Fire", "H2.OnEvent[0]", "H4.Fire", "H3.OnEvent[0]", "H4.Fire",
      "H4.OnEvent[0]", "D.Trace", "H2.OnEvent[1]", "D.Trace"},
     {},
     {}},
    // Cycles an element may end.
    {"GateToItself", Element("G", "Gate"), {"G.OnPass", "G.Pass"}, {}, {{0, MayEnd + "G.OnPass -> G.Pass"}}},
    {"GateAndHub",
     Element("G", "Gate") + Element("H", "Hub"),
     {"G.OnPass", "H.Fire", "H.OnEvent[0]", "G.Pass"},
     {},
     {{1, MayEnd + "G.OnPass -> H.Fire, H.OnEvent[0] -> G.Pass"}}},
    // Reported at the last link of the cycle, not at the gate's.
    {"MayEndClosedByTheLastLink",
     Element("G", "Gate") + Element("H", "Hub"),
     {"H.OnEvent[0]", "G.Pass", "G.OnPass", "H.Fire"},
     {},
     {{1, MayEnd + "H.OnEvent[0] -> G.Pass, G.OnPass -> H.Fire"}}},
    // A gate's output that it always fires can close a cycle that never ends
    // beside the one it may end.
    {"GateWithBoth",
     Element("G", "Gate"),
     {"G.OnCount", "G.Pass", "G.OnPass", "G.Pass"},
     {{0, Endless + "G.OnCount -> G.Pass"}},
     {{1, MayEnd + "G.OnPass -> G.Pass"}}},
};

class ReaderCycles : public testing::TestWithParam<TCycleCase> {};

std::vector<std::string> Lines(const std::vector<TSchemaError>& reports, const char* kind) {
    std::vector<std::string> lines;
    for (const TSchemaError& r : reports)
        lines.push_back(std::to_string(r.Pos.Line) + ":" + std::to_string(r.Pos.Column) + ": " + kind + ": " +
                        r.Message);
    return lines;
}

std::vector<std::string> Expected(const TCycleCase& c, const std::vector<TReport>& reports, const char* kind) {
    std::vector<std::string> lines;
    for (const TReport& r : reports)
        lines.push_back(std::to_string(LinkLine(c.Elements, r.Line)) + ":1: " + kind + ": " + r.Message);
    return lines;
}

TEST_P(ReaderCycles, ReportsEachCycleAtTheLinkThatClosesIt) {
    const TCycleCase& c = GetParam();
    std::string text = Main + c.Elements;
    for (std::size_t i = 0; i + 1 < c.Links.size(); i += 2) text += Link(c.Links[i], c.Links[i + 1]);
    TSchemaResult result = ReadSchema(text, ".");
    EXPECT_EQ(Lines(result.Errors, "error"), Expected(c, c.Errors, "error"));
    EXPECT_EQ(Lines(result.Warnings, "warning"), Expected(c, c.Warnings, "warning"));
    // Nothing else is wrong with these schemas: every link is kept.
    EXPECT_EQ(result.Schema.Links.size(), c.Links.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Reader, ReaderCycles, testing::ValuesIn(CycleCases),
                         [](const testing::TestParamInfo<TCycleCase>& info) { return std::string(info.param.Name); });

TEST(ReaderCycles, FormatsAWarningAsTheToolPrintsIt) {
    EXPECT_EQ(FormatSchemaWarning("a.toml", {{7, 1}, "this link closes a cycle"}),
              "a.toml:7:1: warning: this link closes a cycle");
}

// A chain of 70,000 hubs, and one that comes back to its start at the end:
// the search is no recursion along the chain.
TEST(ReaderCycles, ALongChainIsSearchedWithoutRecursion) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        const int hubs = 70000;
        std::string text = Main;
        for (int i = 0; i < hubs; ++i) text += Element("H" + std::to_string(i), "Hub", "OutCount = 1\n");
        for (int i = 0; i + 1 < hubs; ++i)
            text += Link("H" + std::to_string(i) + ".OnEvent[0]", "H" + std::to_string(i + 1) + ".Fire");
        if (closed) text += Link("H" + std::to_string(hubs - 1) + ".OnEvent[0]", "H0.Fire");
        TSchemaResult result = ReadSchema(text, ".");
        ASSERT_EQ(result.Errors.size(), closed ? 1u : 0u) << ErrorList(result);
        EXPECT_TRUE(result.Warnings.empty());
        if (closed) {
            EXPECT_NE(result.Errors[0].Message.find(", ... 69993 more ..., H69998.OnEvent[0] -> H69999.Fire, "
                                                    "H69999.OnEvent[0] -> H0.Fire"),
                      std::string::npos)
                << result.Errors[0].Message;
        }
    }
}

TEST(ReaderCycles, TheProgramsOfThisRepositoryHaveNone) {
    for (const char* file :
         {"app/SimpleForm_41FA770.toml", "examples/shapes.toml", "examples/input.toml", "examples/splitter.toml"}) {
        SCOPED_TRACE(file);
        TSchemaResult result = ReadSchemaFile(schematest::SourceDir + "/" + file);
        EXPECT_TRUE(result.Errors.empty()) << ErrorList(result);
        EXPECT_TRUE(result.Warnings.empty());
    }
}

// ---- The descriptions' uses -----------------------------------------------------

TEST(HandlerUses, NameOnlyLinkFieldsOfTheClass) {
    auto describe = [](const char* field) {
        return TClassBuilder<TGate>("Gate2", "TGate", "tests/schema/CyclesTest.cpp", TCreateKind::Plain)
            .Output(ZE_MEMBER(TGate, OnPass))
            .Handler(ZE_MEMBER(TGate, Pass))
            .Uses({{field, TUse::Always}})
            .Done();
    };
    EXPECT_EQ(describe("OnPass").Handlers[0].Uses.size(), 1u);
    EXPECT_THROW(describe("OnPas"), std::logic_error);
    EXPECT_THROW(TClassBuilder<TGate>("Gate3", "TGate", "h", TCreateKind::Plain)
                     .Output(ZE_MEMBER(TGate, OnPass))
                     .Uses({{"OnPass", TUse::Always}}),
                 std::logic_error);
}

// What each handler of the library really fires and pulls, with every link
// field of its element linked: nothing it does not name, everything it says
// it always does.
struct TUsesCase {
    const char* Class;
    const char* Handler;
    std::vector<std::pair<const char*, std::int64_t>> Properties;  // set before it runs
};

class HandlerUsesOfTheLibrary : public testing::TestWithParam<TUsesCase> {};

// Stands at the other end of one link field and notes that it was reached;
// a provider gives a bitmap to draw on.
struct TFieldProbe {
    std::string Field;
    std::vector<std::string>* Reached;
    kol::TBitmap* Bitmap;
    void Reach(TData& data, std::uint16_t) {
        Reached->push_back(Field);
        SetBitmap(data, Bitmap);
    }
};

TEST_P(HandlerUsesOfTheLibrary, AreWhatItsCodeDoes) {
    const TUsesCase& c = GetParam();
    const TElementClass& cls = *FindElementClass(c.Class);
    const THandlerInfo& handler = *cls.FindHandler(c.Handler);
    TObject* element = cls.Create(nullptr);
    for (const auto& [name, value] : c.Properties) cls.FindProperty(name)->Apply(element, {value, {}, {}});
    std::unique_ptr<kol::TBitmap> bitmap(kol::NewBitmap(20, 20));
    std::vector<std::string> reached;
    std::deque<TFieldProbe> probes;
    for (const TLinkFieldInfo& field : cls.LinkFields)
        for (std::uint16_t i = 0; TPointLink* link = field.Field(element, i); ++i) {
            probes.push_back({field.Name, &reached, bitmap.get()});
            MakeLink<&TFieldProbe::Reach>(0, *link, &probes.back());
        }
    TPointLink in;
    MakeLink(0, in, handler.Proc, handler.Target(element));
    EnableDispatch();
    if (handler.Kind == TLinkKind::Event) {
        SendNull(in);
    } else {
        PullLinkInteger(in);
    }
    MuteDispatch();
    for (const std::string& field : reached) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(std::any_of(handler.Uses.begin(), handler.Uses.end(),
                                [&](const TFieldUse& use) { return field == use.Field; }));
    }
    for (const TFieldUse& use : handler.Uses) {
        SCOPED_TRACE(use.Field);
        if (use.Use == TUse::Always) {
            EXPECT_NE(std::find(reached.begin(), reached.end(), use.Field), reached.end());
        }
    }
    delete element;
}

INSTANTIATE_TEST_SUITE_P(Library, HandlerUsesOfTheLibrary,
                         testing::Values(TUsesCase{"Hub", "Fire", {{"OutCount", 3}}}, TUsesCase{"PointXY", "Point", {}},
                                         TUsesCase{"Img_Rectangle", "Draw", {}}, TUsesCase{"Img_Text", "Draw", {}},
                                         // Counting nothing: no debug window is needed.
                                         TUsesCase{"Debug", "Trace", {{"Delay", 0}}}),
                         [](const testing::TestParamInfo<TUsesCase>& info) {
                             return std::string(info.param.Class) + "_" + info.param.Handler;
                         });

// ---- Names of links while a schema runs ---------------------------------------

TEST(SchemaLinkNames, AreTheSchemasWhileItsContainerLives) {
    if (!AppMainForm) zeSimpleForm_Startup();
    std::string text = Main + Element("Fan", "Hub") + Element("G", "Gate");
    TSchemaResult result = ReadSchema(text, ".");
    ASSERT_TRUE(result.Errors.empty()) << ErrorList(result);
    TPointLink toFan, toGate, toNobody;
    {
        TSchemaContainer container(result.Schema);
        MakeLink<&TZEHub::Fire>(0, toFan, static_cast<TZEHub*>(container.Elements[1]));
        MakeLink<&TGate::Pass>(0, toGate, static_cast<TGate*>(container.Elements[2]));
        TZEHub other;
        MakeLink<&TZEHub::Fire>(0, toNobody, &other);
        EXPECT_EQ(container.NameLink(toFan), "Fan.Fire");
        EXPECT_EQ(container.NameLink(toGate), "G.Pass");
        EXPECT_EQ(container.NameLink(toNobody), "");
    }
    // By class, for a program that knows no names.
    EXPECT_EQ(NameLinkByClass(toFan), "the Fire of a Hub");
    TPointLink toText;
    toText.Handler = FindElementClass("Img_Text")->FindHandler("Draw")->Proc;
    EXPECT_EQ(NameLinkByClass(toText), "the Draw of an Img_Text");
    EXPECT_EQ(NameLinkByClass(TPointLink{}), "");
}

// A cycle that is only a warning runs: the dispatcher's bounds end it.
TEST(SchemaWithWarnings, RunsAndItsLoopEndsAtTheBound) {
    std::string text = Main + Element("G", "Gate") + Link("G.OnPass", "G.Pass");
    TSchemaResult result = ReadSchema(text, ".");
    ASSERT_TRUE(result.Errors.empty()) << ErrorList(result);
    ASSERT_EQ(result.Warnings.size(), 1u);
    if (!AppMainForm) zeSimpleForm_Startup();
    TSchemaContainer container(result.Schema);
    auto* gate = static_cast<TGate*>(container.Elements[1]);
    EnableDispatch();
    SendNull(gate->OnPass);
    MuteDispatch();
    EXPECT_EQ(gate->Passed, static_cast<int>(MaxWalkHops));
}

}  // namespace
