// Whole-process start of the program to the first drawn pixel of its paint
// box (the headline), to its window's first show and to its exit, wall time
// and peak memory, beside a minimal Qt Widgets program that shows one 400 by
// 300 window and paints the same scene once. Both run on the X display, are
// watched with Xlib for their window "Test PaintBoxVCL", whose contents are
// polled until the paint box's sky blue shows, and are closed by the window
// manager's close request. With --schema, the test program's schema run by
// zelmo-schema is measured beside the compiled program in the same
// interleaved rounds.
//   bench_startup PROGRAM MINIMAL-QT [RUNS] [--schema ZELMO-SCHEMA SCHEMA-FILE]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/CloseRequest.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double pictureMs = 0, showMs = 0, exitMs = 0, peakMiB = 0;
    int exitCode = -1;
};

// A pixel inside the paint box (left 40, top 30 in the window), away from
// the rectangle and the text, and the sky blue it is cleared to.
constexpr int PictureX = 44, PictureY = 34;
constexpr unsigned long SkyBlue = 0xA6CAF0;

// A window that is not viewable yet (or gone) answers XGetImage with an
// error; it only means "not drawn yet".
int IgnoreError(Display*, XErrorEvent*) { return 0; }

bool PictureShown(Display* display, Window window) {
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    XImage* image = XGetImage(display, window, PictureX, PictureY, 1, 1, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image) return false;
    bool shown = (XGetPixel(image, 0, 0) & 0xFFFFFF) == SkyBlue;
    XDestroyImage(image);
    return shown;
}

bool IsTheWindow(Display* display, Window window) {
    char* name = nullptr;
    bool match = XFetchName(display, window, &name) && name && std::strcmp(name, "Test PaintBoxVCL") == 0;
    if (name) XFree(name);
    return match;
}

Sample RunOnce(Display* display, std::vector<const char*> command) {
    const char* program = command.front();
    command.push_back(nullptr);
    Sample sample;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);  // forget what earlier runs left
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("ZELMO_REGISTRY", "/tmp/zelmo-bench-registry.sqlite3", 1);
        execv(program, const_cast<char* const*>(command.data()));
        _exit(127);
    }
    // The first map of the titled window is its first show.
    Window shown = 0;
    int status = 0;
    while (!shown) {
        while (!shown && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && IsTheWindow(display, event.xmap.window)) shown = event.xmap.window;
        }
        if (shown) break;
        if (waitpid(pid, &status, WNOHANG) == pid || Clock::now() - start > std::chrono::seconds(20)) {
            std::fprintf(stderr, "bench_startup: %s showed no window\n", program);
            kill(pid, SIGKILL);
            std::exit(1);
        }
        usleep(200);
    }
    sample.showMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Polled, as a user's eye would see it: what the window shows now.
    while (!PictureShown(display, shown)) {
        if (waitpid(pid, &status, WNOHANG) == pid || Clock::now() - start > std::chrono::seconds(20)) {
            std::fprintf(stderr, "bench_startup: %s drew no picture\n", program);
            kill(pid, SIGKILL);
            std::exit(1);
        }
        usleep(200);
    }
    sample.pictureMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    SendCloseRequest(display, shown);
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.exitMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    sample.peakMiB = usage.ru_maxrss / 1024.0;
    sample.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return sample;
}

Sample Median(std::vector<Sample> samples) {
    auto pick = [&](auto field) {
        std::vector<double> values;
        for (auto& s : samples) values.push_back(s.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Sample m;
    m.pictureMs = pick(&Sample::pictureMs);
    m.showMs = pick(&Sample::showMs);
    m.exitMs = pick(&Sample::exitMs);
    m.peakMiB = pick(&Sample::peakMiB);
    m.exitCode = 0;
    for (auto& s : samples)
        if (s.exitCode != 0) m.exitCode = s.exitCode;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<const char*> schemaRun;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--schema" && i + 2 < args.size()) {
            schemaRun = {argv[i + 2], "run", argv[i + 3]};
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 3);
            break;
        }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_startup PROGRAM MINIMAL-QT [RUNS] [--schema ZELMO-SCHEMA SCHEMA-FILE]\n");
        return 2;
    }
    int runs = args.size() > 2 ? std::atoi(args[2].c_str()) : 11;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 1;
    }
    std::vector<Sample> program, floor, schema;
    for (int i = 0; i < runs; ++i) {
        program.push_back(RunOnce(display, {args[0].c_str()}));
        floor.push_back(RunOnce(display, {args[1].c_str()}));
        if (!schemaRun.empty()) schema.push_back(RunOnce(display, schemaRun));
    }
    Sample p = Median(program), f = Median(floor);
    std::printf("Start of the whole process, median of %d runs each (wall time, peak resident memory):\n", runs);
    std::printf(
        "  %-22s first picture %6.1f ms   peak %5.1f MiB   (first show %6.1f ms, exit %6.1f ms, exit code %d)\n",
        "program", p.pictureMs, p.peakMiB, p.showMs, p.exitMs, p.exitCode);
    std::printf("  %-22s first picture %6.1f ms   peak %5.1f MiB   (first show %6.1f ms, exit %6.1f ms)\n",
                "minimal Qt program", f.pictureMs, f.peakMiB, f.showMs, f.exitMs);
    std::printf("  ratio: start to first picture %.2fx (goal <= 1.2x), peak memory %.2fx (goal <= 1.1x)\n",
                p.pictureMs / f.pictureMs, p.peakMiB / f.peakMiB);
    std::printf("  detail: first show %.2fx, exit %.2fx\n", p.showMs / f.showMs, p.exitMs / f.exitMs);
    int exitCode = p.exitCode;
    if (!schema.empty()) {
        Sample s = Median(schema);
        std::printf(
            "  %-22s first picture %6.1f ms   peak %5.1f MiB   (first show %6.1f ms, exit %6.1f ms, exit code %d)\n",
            "zelmo-schema run", s.pictureMs, s.peakMiB, s.showMs, s.exitMs, s.exitCode);
        std::printf("  ratio: first picture of the schema run to the compiled program %.2fx (goal <= 1.05x)\n",
                    s.pictureMs / p.pictureMs);
        if (s.exitCode != 0) exitCode = s.exitCode;
    }
    XCloseDisplay(display);
    return exitCode == 0 ? 0 : 1;
}
