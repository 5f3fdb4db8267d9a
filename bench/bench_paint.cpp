// One full paint of the test program's 290 by 200 paint box through its
// paint message (the hook, the clear, OnRedraw to nothing, the copy onto the
// window) beside the same clear and copy done directly with QPainter. The
// two arms take turns in one loop, each on a bitmap and a window made the
// same way, so that neither gets a warmer cache or better-placed memory.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/ResultCollector.h"
#include "bench/TestProgram.h"
#include "platform/System.h"
#include "platform/qt/QtPrivate.h"

namespace {

// The window a paint box is shown on, as a paint event would lend it.
struct Target {
    QImage image{400, 300, QImage::Format_RGB32};
    QPainter painter{&image};
};

// The test program, its paint box's redraw output disconnected, so that
// the paint box's own work is what is timed.
struct Program : TestProgram {
    Program() { box->OnRedraw = TPointLink{}; }
};

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

void BM_PaintBoxInterleaved(benchmark::State& state) {
    Program scene;
    TZEPaintBoxVCL* box = scene.box;
    Target elementTarget, directTarget;
    HDC dc = qtbackend::CreatePainterDC(&elementTarget.painter);
    // The direct arm's bitmap is made as the paint box's is, one painter for
    // its whole life.
    kol::TBitmap directBitmap(box->bitmap->Width(), box->bitmap->Height());
    QPainter& bitmapPainter = *qtbackend::PainterOf(directBitmap.Canvas()->Handle());
    auto& bitmap = *static_cast<QImage*>(bitmapPainter.device());
    const QColor skyBlue(0xA6, 0xCA, 0xF0);

    Clock::duration element{}, direct{};
    std::uint64_t elementAllocations = 0, directAllocations = 0;
    for (auto _ : state) {
        std::uint64_t a0 = Allocations();
        Clock::time_point t0 = Clock::now();
        box->PaintBox->Perform(WM_PAINT, dc, 0);
        benchmark::ClobberMemory();
        Clock::time_point t1 = Clock::now();
        std::uint64_t a1 = Allocations();
        Clock::time_point t2 = Clock::now();
        bitmapPainter.fillRect(QRect(0, 0, bitmap.width(), bitmap.height()), skyBlue);
        directTarget.painter.drawImage(0, 0, bitmap);
        benchmark::ClobberMemory();
        Clock::time_point t3 = Clock::now();
        std::uint64_t a2 = Allocations();
        element += t1 - t0;
        direct += t3 - t2;
        elementAllocations += a1 - a0;
        directAllocations += a2 - a1;
    }
    auto perPaint = [&](double total) { return total / static_cast<double>(state.iterations()); };
    state.counters["element_ns"] = perPaint(Nanoseconds(element));
    state.counters["direct_ns"] = perPaint(Nanoseconds(direct));
    state.counters["element_allocs"] = perPaint(static_cast<double>(elementAllocations));
    state.counters["direct_allocs"] = perPaint(static_cast<double>(directAllocations));
    qtbackend::DestroyDC(dc);
}

// A message through a window-procedure hook and on to the control: a wheel
// notch on the paint box (an output fired, nothing allocated), or a
// character on the form, where the hook's one-character string and then the
// one of the control's own key-press event are the only allocations.
void BM_WindowProcHook(benchmark::State& state) {
    Program scene;
    bool character = state.range(0) != 0;
    TControl* control = character ? static_cast<TControl*>(scene.program->MainForm->Form) : scene.box->PaintBox;
    UINT message = character ? WM_CHAR : WM_MOUSEWHEEL;
    WPARAM wParam = character ? 'a' : (WPARAM{0xFF88} << 16);
    std::uint64_t before = Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(control->Perform(message, wParam, 0));
    state.counters["allocs_per_message"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_PaintBoxInterleaved);
BENCHMARK(BM_WindowProcHook)->ArgName("char")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    PlatformStartup(1, argv);
    WinVCL_Startup();
    zeSimpleForm_Startup();
    benchmark::Initialize(&argc, argv);
    ResultCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const std::string paint = "BM_PaintBoxInterleaved";
    double element = collector.Counter(paint, "element_ns"), direct = collector.Counter(paint, "direct_ns");
    if (element > 0 && direct > 0) {
        std::printf(
            "\nPaint of the test program's paint box, the arms interleaved: element %.0f ns, direct QPainter "
            "%.0f ns, ratio %.2fx (goal <= 1.1x)\n",
            element, direct, element / direct);
        std::printf("Allocations per paint: element %.2f, direct %.2f (goal 0 in the element)\n",
                    collector.Counter(paint, "element_allocs"), collector.Counter(paint, "direct_allocs"));
    }
    benchmark::Shutdown();
    Halt(0);
}
