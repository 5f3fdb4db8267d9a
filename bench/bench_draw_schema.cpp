// Drawing a schema: a program of 200 elements (the goal is under 1 s) and
// smaller ones for the trend, as SVG, PNG and the DOT text before layout.
// The program is made of paint boxes, each with a hub that draws two
// rectangles placed by points and a text, and a trace element, as a real
// program is. Then the shapes that large schemas take: a chain of hubs
// (10 000 of them: the goal is under 2 s), as many boxes without links,
// one hub fanning out to as many as it may, and one value pulled by many.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "schema/Draw.h"

namespace {

// Appending, not "literal" + std::string: GCC 12 at -O3 warns about the
// latter (-Wrestrict) where there is nothing to warn about.
std::string Name(const char* prefix, int number, const char* suffix = "") {
    std::string name = prefix;
    name += std::to_string(number);
    return name += suffix;
}

std::string BigSchema(int elements) {
    std::string text = "[program]\nname = \"Big\"\n\n[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n";
    auto element = [&](const std::string& name, const char* cls, const std::string& values) {
        text += "\n[[element]]\nname = \"" + name + "\"\nclass = \"" + cls + "\"\n" + values;
    };
    std::string links;
    auto link = [&](const std::string& from, const std::string& to) {
        links += "\n[[link]]\nfrom = \"" + from + "\"\nto = \"" + to + "\"\n";
    };
    constexpr int GroupSize = 10;
    int count = 1, groups = (elements - 1) / GroupSize;
    for (int g = 0; g < groups; ++g, count += GroupSize) {
        std::string box = Name("Box", g), hub = Name("Steps", g), label = Name("Label", g);
        std::string rects[] = {Name("RectA", g), Name("RectB", g)};
        std::string points[] = {Name("P", g, "_0"), Name("P", g, "_1"), Name("P", g, "_2"), Name("P", g, "_3")};
        element(box, "PaintBoxVCL", Name("Left = ", g * 10, "\nClearColor = \"clCream\"\n"));
        element(hub, "Hub", "OutCount = 3\n");
        for (const std::string& rect : rects) element(rect, "Img_Rectangle", "Size = 2\nColor = \"clNavy\"\n");
        element(label, "Img_Text", Name("Text = \"Group ", g, "\"\n"));
        for (int p = 0; p < 4; ++p) element(points[p], "PointXY", Name("X = ", p * 20, "\n"));
        element(Name("Trace", g), "Debug", Name("PointName1 = \"Enter", g, "\"\n"));
        link(box + ".OnRedraw", hub + ".Fire");
        link(hub + ".OnEvent[0]", rects[0] + ".Draw");
        link(hub + ".OnEvent[1]", rects[1] + ".Draw");
        link(hub + ".OnEvent[2]", label + ".Draw");
        for (const std::string& drawing : {rects[0], rects[1], label}) link(drawing + ".Bitmap", box + ".Bitmap");
        link(rects[0] + ".Point1", points[0] + ".Point");
        link(rects[0] + ".Point2", points[1] + ".Point");
        link(rects[1] + ".Point1", points[2] + ".Point");
        link(rects[1] + ".Point2", points[3] + ".Point");
        link(box + ".OnMouseEnter", Name("Trace", g, ".Trace"));
    }
    // The rest: a chain of points, each X pulled from the one before.
    for (int i = 0; count < elements; ++i, ++count) {
        element(Name("Chain", i), "PointXY", Name("Y = ", i, "\n"));
        if (i > 0) link(Name("Chain", i, ".X"), Name("Chain", i - 1, ".Point"));
    }
    return text + links;
}

std::string Element(const std::string& name, const char* cls, const std::string& values = "") {
    return "\n[[element]]\nname = \"" + name + "\"\nclass = \"" + cls + "\"\n" + values;
}

std::string Link(const std::string& from, const std::string& to) {
    return "\n[[link]]\nfrom = \"" + from + "\"\nto = \"" + to + "\"\n";
}

const std::string MainForm = "[program]\nname = \"Large\"\n" + Element("MainForm", "SimpleForm");

// Each hub fires the next.
std::string HubChain(int hubs) {
    std::string text = MainForm, links;
    for (int i = 0; i < hubs; ++i) {
        text += Element(Name("H", i), "Hub");
        if (i > 0) links += Link(Name("H", i - 1, ".OnEvent[0]"), Name("H", i, ".Fire"));
    }
    return text + links;
}

std::string Unlinked(int points) {
    std::string text = MainForm;
    for (int i = 0; i < points; ++i) text += Element(Name("P", i), "PointXY");
    return text;
}

// One hub with its most outputs, each firing a hub of its own.
std::string HubFan(int outputs) {
    std::string text = MainForm + Element("Fan", "Hub", Name("OutCount = ", outputs, "\n")), links;
    for (int i = 0; i < outputs; ++i) {
        text += Element(Name("H", i), "Hub");
        links += Link(Name("Fan.OnEvent[", i, "]"), Name("H", i, ".Fire"));
    }
    return text + links;
}

// Many points whose X is pulled from one.
std::string PullFan(int pullers) {
    std::string text = MainForm + Element("Source", "PointXY"), links;
    for (int i = 0; i < pullers; ++i) {
        text += Element(Name("P", i), "PointXY");
        links += Link(Name("P", i, ".X"), "Source.Point");
    }
    return text + links;
}

const TSchema& SchemaOf(const char* shape, int elements, std::string (*make)(int)) {
    static std::map<std::pair<std::string, int>, TSchemaResult> schemas;
    TSchemaResult& result = schemas[{shape, elements}];
    if (result.Schema.Elements.empty()) {
        result = ReadSchema(make(elements), ".");
        if (!result.Errors.empty()) {
            std::fprintf(stderr, "bench_draw_schema: the generated schema has errors: %s\n",
                         FormatSchemaError("big.toml", result.Errors.front()).c_str());
            std::exit(1);
        }
    }
    return result.Schema;
}

void Draw(benchmark::State& state, TPictureFormat format, const char* shape = "program",
          std::string (*make)(int) = BigSchema) {
    const TSchema& schema = SchemaOf(shape, static_cast<int>(state.range(0)), make);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TPicture picture = DrawSchema(schema, format);
        if (!picture.Error.empty()) {
            state.SkipWithError(picture.Error.c_str());
            return;
        }
        bytes = picture.Data.size();
        benchmark::DoNotOptimize(picture.Data.data());
    }
    state.counters["elements"] = static_cast<double>(schema.Elements.size());
    state.counters["links"] = static_cast<double>(schema.Links.size());
    state.counters["kB_out"] = static_cast<double>(bytes) / 1e3;
    // The process's peak so far: the largest runs last.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_DrawSvg(benchmark::State& state) { Draw(state, TPictureFormat::Svg); }
void BM_DrawPng(benchmark::State& state) { Draw(state, TPictureFormat::Png); }
void BM_WriteDot(benchmark::State& state) { Draw(state, TPictureFormat::Dot); }
void BM_DrawHubChain(benchmark::State& state) { Draw(state, TPictureFormat::Svg, "chain", HubChain); }
void BM_DrawUnlinked(benchmark::State& state) { Draw(state, TPictureFormat::Svg, "unlinked", Unlinked); }
void BM_DrawHubFan(benchmark::State& state) { Draw(state, TPictureFormat::Svg, "fan", HubFan); }
void BM_DrawPullFan(benchmark::State& state) { Draw(state, TPictureFormat::Svg, "pulls", PullFan); }

BENCHMARK(BM_DrawSvg)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawPng)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteDot)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawHubChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawUnlinked)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawHubFan)->Arg(255)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawPullFan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Last, as its peak stays the process's; one run: it takes minutes.
BENCHMARK(BM_DrawHubChain)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
