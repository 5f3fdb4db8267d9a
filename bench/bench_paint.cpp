// One full paint of a 290 by 200 paint box through the element (clear,
// OnRedraw to nothing, copy onto the control) beside the same clear and copy
// done directly with QPainter, each keeping one painter per surface.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <map>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/ResultCollector.h"
#include "elements/window/zePaintBoxVCL.h"
#include "elements/window/zeSimpleForm.h"
#include "platform/System.h"
#include "platform/qt/QtPrivate.h"

namespace {

constexpr int BoxWidth = 290, BoxHeight = 200;

// The window the paint box is shown on, as a paint event would lend it.
struct Target {
    QImage image{400, 300, QImage::Format_RGB32};
    QPainter painter{&image};
};

// The test program's main form and paint box, as its container makes them.
struct Window {
    Window() {
        form = new TZESimpleForm(nullptr);
        form->Width = 400;
        form->Height = 300;
        form->Visible = form->Enabled = true;
        form->Init();
        box = new TZEPaintBoxVCL(form->Form);
        box->Left = 40;
        box->Top = 30;
        box->Width = BoxWidth;
        box->Height = BoxHeight;
        box->ClearColor = clSkyBlue;
        box->ClearOnPaint = true;
        box->Visible = box->Enabled = true;
        box->Init();
    }
    ~Window() {
        delete box;
        delete form;
        zeSimpleForm_Startup();  // the next run gets a main form again
    }
    TZESimpleForm* form;
    TZEPaintBoxVCL* box;
};

void BM_PaintBoxElement(benchmark::State& state) {
    Window window;
    TZEPaintBoxVCL* box = window.box;
    Target target;
    HDC dc = qtbackend::CreatePainterDC(&target.painter);
    box->control->Canvas()->Handle = dc;

    std::uint64_t before = Allocations();
    for (auto _ : state) {
        box->PaintHandler(box->control);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_paint"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
    box->control->Canvas()->Handle = 0;
    qtbackend::DestroyDC(dc);
}

// A message through a window-procedure hook and on to the control: a wheel
// notch on the paint box (an output fired, nothing allocated), or a
// character on the form, where the hook's one-character string and then the
// one of the control's own key-press event are the only allocations.
void BM_WindowProcHook(benchmark::State& state) {
    Window window;
    bool character = state.range(0) != 0;
    TControl* control = character ? static_cast<TControl*>(window.form->Form) : window.box->control;
    UINT message = character ? WM_CHAR : WM_MOUSEWHEEL;
    WPARAM wParam = character ? 'a' : (WPARAM{0xFF88} << 16);
    std::uint64_t before = Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(control->Perform(message, wParam, 0));
    state.counters["allocs_per_message"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
}

void BM_PaintDirectQPainter(benchmark::State& state) {
    QImage bitmap(BoxWidth, BoxHeight, QImage::Format_RGB32);
    QPainter bitmapPainter(&bitmap);
    Target target;
    const QColor skyBlue(0xA6, 0xCA, 0xF0);
    std::uint64_t before = Allocations();
    for (auto _ : state) {
        bitmapPainter.fillRect(QRect(0, 0, BoxWidth, BoxHeight), skyBlue);
        target.painter.drawImage(0, 0, bitmap);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_paint"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_PaintBoxElement);
BENCHMARK(BM_PaintDirectQPainter);
BENCHMARK(BM_WindowProcHook)->ArgName("char")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    PlatformStartup(1, argv);
    WinVCL_Startup();
    zeSimpleForm_Startup();
    benchmark::Initialize(&argc, argv);
    ResultCollector collector("allocs_per_paint");
    benchmark::RunSpecifiedBenchmarks(&collector);
    double element = collector.cpu["BM_PaintBoxElement"], direct = collector.cpu["BM_PaintDirectQPainter"];
    if (element > 0 && direct > 0) {
        std::printf(
            "\nPaint of a %dx%d paint box: element %.0f ns, direct QPainter %.0f ns, ratio %.2fx (goal <= 1.1x)\n",
            BoxWidth, BoxHeight, element, direct, element / direct);
        std::printf("Allocations per paint: element %.2f, direct %.2f (goal 0 in the element)\n",
                    collector.counters["BM_PaintBoxElement"], collector.counters["BM_PaintDirectQPainter"]);
    }
    benchmark::Shutdown();
    Halt(0);
}
