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
#include <map>
#include <string>

#include "app/MainBlock.h"
#include "bench/AllocationCounter.h"
#include "elements/draw/zeHub.h"
#include "elements/draw/zeImg_Rectangle.h"
#include "elements/draw/zeImg_Text.h"
#include "elements/draw/zePointXY.h"
#include "elements/window/zePaintBoxVCL.h"
#include "elements/window/zeSimpleForm.h"
#include "platform/System.h"
#include "platform/qt/QtPrivate.h"

namespace {

// The window the paint box is shown on, as a paint event would lend it.
struct Target {
    Target(int width, int height) : image(width, height, QImage::Format_RGB32), painter(&image) {}
    QImage image;
    QPainter painter;
};

// The program's form, paint box and drawing elements, wired as its
// container wires them, with the paint box's size given.
struct ElementScene {
    ElementScene(int width, int height) : target(width, height) {
        form = new TZESimpleForm(nullptr);
        form->Width = width + 110;
        form->Height = height + 100;
        form->Visible = form->Enabled = true;
        form->Init();
        box = new TZEPaintBoxVCL(form->Form);
        box->Left = 40;
        box->Top = 30;
        box->Width = width;
        box->Height = height;
        box->ClearColor = clSkyBlue;
        box->ClearOnPaint = true;
        box->Visible = box->Enabled = true;
        box->Init();

        rectangle.SetDrawSource(0);
        rectangle.Size = 5;
        rectangle.CornerWidth = rectangle.CornerHeight = 5;
        rectangle.Color = clRed;
        rectangle.BgColor = clTeal;
        rectangle.Transparent = 1;
        first.X = first.Y = 10;
        second.X = 250;
        second.Y = 150;
        text.X = 25;
        text.Y = 50;
        text.SetDrawSource(0);
        text.SetFont(FontRec("Arial Black", 24, 1, clYellow, 204));
        text.Text = "Zelmo VCL!";
        hub.SetOutCount(2);
        FillLink<&TZEHub::Fire>(box->OnRedraw, &hub);
        FillLink<&TZEPaintBoxVCL::Bitmap>(rectangle.Bitmap, box);
        FillLink<&TZEPointXY::Point>(rectangle.Point1Link, &first);
        FillLink<&TZEPointXY::Point>(rectangle.Point2Link, &second);
        FillLink<&TZEPaintBoxVCL::Bitmap>(text.Bitmap, box);
        FillLink<&TZEImg_Rectangle::Draw>(hub.OnEvent[0], &rectangle);
        FillLink<&TZEImg_Text::Draw>(hub.OnEvent[1], &text);

        dc = qtbackend::CreatePainterDC(&target.painter);
        box->control->Canvas()->Handle = dc;
    }
    ~ElementScene() {
        box->control->Canvas()->Handle = 0;
        qtbackend::DestroyDC(dc);
        delete box;
        delete form;
        zeSimpleForm_Startup();  // the next run gets a main form again
    }
    void Repaint() { box->PaintHandler(box->control); }

    Target target;
    TZESimpleForm* form;
    TZEPaintBoxVCL* box;
    TZEImg_Rectangle rectangle;
    TZEPointXY first, second;
    TZEImg_Text text;
    TZEHub hub;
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

struct Figures {
    double elements = 0, direct = 0, ratio = 0, elementsAllocs = 0, directAllocs = 0;
};

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            auto get = [&](const char* name) {
                auto it = run.counters.find(name);
                return it == run.counters.end() ? 0.0 : it->second.value;
            };
            // Repetitions overwrite: the summary shows the last one.
            figures[run.run_name.args] = {get("elements_ns"), get("direct_ns"), get("ratio"), get("elements_allocs"),
                                          get("direct_allocs")};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Figures> figures;
};

}  // namespace

int main(int argc, char** argv) {
    PlatformStartup(1, argv);
    WinVCL_Startup();
    zeSimpleForm_Startup();
    EnableDispatch();
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\nOne repaint of the scene (clear, hub, rectangle, text, copy), CPU time, side by side\n");
    for (const char* size : {"290/200", "1920/1080"}) {
        auto found = collector.figures.find(size);
        if (found == collector.figures.end() || found->second.direct <= 0) {
            std::printf("  %-10s not measured\n", size);
            continue;
        }
        const Figures& f = found->second;
        std::printf("  %-10s elements %8.0f ns, direct QPainter %8.0f ns, ratio %.3fx (goal <= 1.1x) %s\n", size,
                    f.elements, f.direct, f.ratio, f.ratio <= 1.1 ? "met" : "missed");
        std::printf("  %-10s allocations per repaint (operator new): elements %.2f, direct %.2f\n", "",
                    f.elementsAllocs, f.directAllocs);
    }
    benchmark::Shutdown();
    Halt(0);
}
