// One repaint of the test program's picture (clear to sky blue, the hub,
// the red hollow rounded rectangle, the yellow bold text, the copy onto the
// window) through the paint box and the drawing elements, beside the same
// drawing done directly with QPainter on the same bitmap and window. Both
// run at the program's 290 by 200 and at 1920 by 1080. Before timing, the
// two are checked to give the same picture.

#include <benchmark/benchmark.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/AllocationCounter.h"
#include "bench/ResultCollector.h"
#include "bench/TestProgram.h"
#include "platform/System.h"
#include "platform/qt/QtPrivate.h"

namespace {

// The window the paint box is shown on, as a paint event would lend it.
struct Target {
    Target(int width, int height) : image(width, height, QImage::Format_RGB32), painter(&image) {}
    QImage image;
    QPainter painter;
};

// The test program itself, as its container builds it, with the window made
// larger so that the paint box, anchored on every side, has the given size.
struct ElementScene : TestProgram {
    ElementScene(int width, int height) : target(width, height) {
        program->MainForm->Form->SetBounds(0, 0, width + 110, height + 100);
        dc = qtbackend::CreatePainterDC(&target.painter);
        box->PaintBox->Canvas()->Handle = dc;
    }
    ~ElementScene() {
        box->PaintBox->Canvas()->Handle = 0;
        qtbackend::DestroyDC(dc);
    }
    void Repaint() { box->PaintHandler(box->PaintBox); }

    Target target;
    HDC dc;
};

// The same picture as a C++ programmer would paint it with QPainter, on the
// paint box's own bitmap (its painter lives as long as the bitmap) and onto
// the same window, the pen made on every repaint.
struct DirectPainting {
    explicit DirectPainting(ElementScene& scene)
        : painter(*qtbackend::PainterOf(scene.box->bitmap->Canvas()->Handle())),
          bitmap(*static_cast<QImage*>(painter.device())),
          target(scene.target.painter) {
        font.setFamily(QStringLiteral("Arial Black"));
        font.setPixelSize(32);
        font.setWeight(QFont::Bold);
        ascent = QFontMetrics(font).ascent();
    }
    void Repaint() {
        painter.fillRect(QRect(0, 0, bitmap.width(), bitmap.height()), QColor(0xA6, 0xCA, 0xF0));
        // The outline through the centres of the pixels from (10, 10) to
        // (249, 149), as GDI draws a 5-pixel pen.
        painter.setPen(QPen(QBrush(Qt::red), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(10.5, 10.5, 239, 139), 2.5, 2.5, Qt::AbsoluteSize);
        painter.setFont(font);
        painter.setPen(QColor(Qt::yellow));
        painter.drawText(QPoint(25, 50 + ascent), text);
        target.drawImage(0, 0, bitmap);
    }

    QPainter& painter;
    const QImage& bitmap;
    QPainter& target;
    QFont font;
    int ascent = 0;
    const QString text = QStringLiteral("Zelmo VCL!");
};

// Both paths once, each picture kept, then compared.
bool SamePicture(ElementScene& scene, DirectPainting& direct) {
    scene.Repaint();
    QImage byElements = direct.bitmap.copy();
    direct.Repaint();
    return byElements == direct.bitmap.copy();
}

// Thread CPU time, so that another process taking the processor is not
// counted against either path.
std::int64_t CpuNanoseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Each iteration repaints through the elements and then directly, timing
// and counting allocations of each apart: the two share the machine's
// state of the moment, which on a busy machine drifts more than they differ.
void BM_SceneSideBySide(benchmark::State& state) {
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    ElementScene scene(width, height);
    DirectPainting direct(scene);
    if (!SamePicture(scene, direct)) {
        state.SkipWithError("the elements and the direct painting give different pictures");
        return;
    }
    std::int64_t elementsTime = 0, directTime = 0;
    std::uint64_t elementsAllocations = 0, directAllocations = 0;
    for (auto _ : state) {
        std::uint64_t a0 = Allocations();
        std::int64_t t0 = CpuNanoseconds();
        scene.Repaint();
        std::int64_t t1 = CpuNanoseconds();
        std::uint64_t a1 = Allocations();
        direct.Repaint();
        std::int64_t t2 = CpuNanoseconds();
        std::uint64_t a2 = Allocations();
        benchmark::ClobberMemory();
        elementsTime += t1 - t0;
        directTime += t2 - t1;
        elementsAllocations += a1 - a0;
        directAllocations += a2 - a1;
    }
    auto perRepaint = [&](double total) { return total / static_cast<double>(state.iterations()); };
    state.counters["elements_ns"] = perRepaint(static_cast<double>(elementsTime));
    state.counters["direct_ns"] = perRepaint(static_cast<double>(directTime));
    state.counters["ratio"] = static_cast<double>(elementsTime) / static_cast<double>(directTime);
    state.counters["elements_allocs"] = perRepaint(static_cast<double>(elementsAllocations));
    state.counters["direct_allocs"] = perRepaint(static_cast<double>(directAllocations));
}

BENCHMARK(BM_SceneSideBySide)->Args({290, 200})->Args({1920, 1080})->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // The program opens its debug window, which reads and writes its place:
    // in a store of this run's own.
    std::string store = "/tmp/zelmo-bench-draw-" + std::to_string(getpid()) + ".sqlite3";
    setenv("ZELMO_REGISTRY", store.c_str(), 1);
    PlatformStartup(1, argv);
    WinVCL_Startup();
    zeSimpleForm_Startup();
    InitializeBenchmarks(argc, argv, "3");
    ResultCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    // The cases' names as the library reports them: sizes, then the minimum time.
    auto name = [](const char* size) { return std::string("BM_SceneSideBySide/") + size + "/min_time:1.000"; };
    std::printf(
        "\nOne repaint of the scene (clear, hub, rectangle, text, copy), CPU time, side by side, median of %zu "
        "repetitions\n",
        results.Repetitions(name("290/200")));
    for (const char* size : {"290/200", "1920/1080"}) {
        auto figure = [&](const char* counter) { return results.Counter(name(size), counter); };
        double direct = figure("direct_ns"), ratio = figure("ratio");
        if (direct <= 0) {
            std::printf("  %-10s not measured\n", size);
            continue;
        }
        std::printf("  %-10s elements %8.0f ns, direct QPainter %8.0f ns, ratio %.3fx (goal <= 1.1x) %s\n", size,
                    figure("elements_ns"), direct, ratio, ratio <= 1.1 ? "met" : "missed");
        std::printf("  %-10s allocations per repaint (every malloc): elements %.2f, direct %.2f\n", "",
                    figure("elements_allocs"), figure("direct_allocs"));
    }
    benchmark::Shutdown();
    std::remove(store.c_str());
    Halt(0);
}
