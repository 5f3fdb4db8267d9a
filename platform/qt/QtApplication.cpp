#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/Backend.h"
#include "platform/qt/QtPrivate.h"

namespace qtbackend {
namespace {

// QApplication keeps references to argc and argv for its whole life.
int appArgc = 1;
char appName[256];
char* appArgv[] = {appName, nullptr};

QApplication* app = nullptr;

// ---- The start on a window system ------------------------------------------

// What the toolkit says while it starts, kept until the start succeeds:
// when it fails, its lines (and its advice to reinstall) would only hide
// the one line that says what went wrong.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

std::vector<HeldMessage> heldMessages;
QtMessageHandler toolkitHandler = nullptr;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Why the toolkit could not start, naming the display it tried.
std::string StartFailure() {
    std::string platform = Environment("QT_QPA_PLATFORM");
    if (platform.empty() || platform.rfind("xcb", 0) == 0) {
        std::string display = Environment("DISPLAY");
        return display.empty() ? "cannot open display: DISPLAY is not set" : "cannot open display " + display;
    }
    if (platform.rfind("wayland", 0) == 0) {
        std::string display = Environment("WAYLAND_DISPLAY");
        return "cannot open display " + (display.empty() ? std::string("wayland-0") : display);
    }
    return "cannot start the window system platform " + platform;
}

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // The toolkit aborts once this returns, with a core file.
        const char* slash = std::strrchr(appName, '/');
        std::fprintf(stderr, "%s: %s\n", slash ? slash + 1 : appName, StartFailure().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.file ? context.file : "", context.function ? context.function : "",
                            context.category ? context.category : "", context.line, text});
}

void ReplayStartMessages() {
    for (const HeldMessage& m : heldMessages) {
        QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        if (toolkitHandler)
            toolkitHandler(m.type, context, m.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
    }
    heldMessages.clear();
}

// ---- Windows on a display without a window manager ----------------------

// Makes a window of the program the active one when it is clicked while it
// is not, and keeps the topmost windows above one that is shown, as Windows
// does. A window manager does both too; a bare display does neither.
class WindowHandling : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            // A user's click only: a message sent to a window activates nothing.
            auto* widget = e->spontaneous() ? qobject_cast<QWidget*>(watched) : nullptr;
            auto* window = widget ? dynamic_cast<Widget*>(widget->window()) : nullptr;
            if (window && !window->isActiveWindow()) ActivateWidget(window);
            break;
        }
        case QEvent::Show: {
            // Shown before it is mapped: the topmost windows go above it once
            // the window system has it.
            auto* window = dynamic_cast<Widget*>(watched);
            if (window && window->isWindow() && !window->topmost)
                QMetaObject::invokeMethod(
                    qApp, [] { RaiseTopmostWindows(); }, Qt::QueuedConnection);
            break;
        }
        default: break;
        }
        return false;
    }
};

// ---- Signals that end the process ---------------------------------------

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};
int signalPipe[2] = {-1, -1};
bool signalCaught[NSIG] = {};
TMethod<void()> endSessionHandler;

// Async-signal-safe: one byte into the pipe, which the event loop reads.
void NoteEndSignal(int) {
    int saved = errno;
    const char byte = 1;
    ssize_t written = write(signalPipe[1], &byte, 1);
    (void)written;  // a full pipe holds a note already
    errno = saved;
}

void EndSignalsArrived() {
    char bytes[64];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (endSessionHandler) endSessionHandler();
}

void CatchEndSignals() {
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    for (int number : EndSignals) {
        struct sigaction current {};
        // Ignored by whoever started the program (nohup, a background job):
        // it stays so.
        if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = NoteEndSignal;
        sigemptyset(&action.sa_mask);
        // The first one closes the program in order; a second one of the
        // same kind ends it at once, as before, should the loop be stuck.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        if (sigaction(number, &action, nullptr) == 0) signalCaught[number] = true;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { EndSignalsArrived(); });
}

// Without the application nobody reads the pipe: the signals end the
// process again.
void ReleaseEndSignals() {
    for (int number : EndSignals) {
        if (!signalCaught[number]) continue;
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == NoteEndSignal) signal(number, SIG_DFL);
        signalCaught[number] = false;
    }
}

}  // namespace

void CreateApplication(const char* programName) {
    if (app) return;
    qsnprintf(appName, sizeof appName, "%s", programName && *programName ? programName : "zelmo");
    appArgc = 1;
    toolkitHandler = qInstallMessageHandler(HoldStartMessage);
    app = new QApplication(appArgc, appArgv);
    qInstallMessageHandler(toolkitHandler);
    ReplayStartMessages();
    // Hiding the last window must not end the loop: the program decides.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* handling = new WindowHandling;
    handling->setParent(app);
    app->installEventFilter(handling);
    InstallAccessibility();
    UseDetectableKeyRepeat();
    CatchEndSignals();
}

void DestroyApplication() {
    if (app) ReleaseEndSignals();
    delete app;
    app = nullptr;
}

bool HasApplication() { return app != nullptr; }

// ---- The event loop and the application's state ---------------------------------

namespace {
TMethod<void()> idleHandler;
TMethod<void()> activateHandler;
QMetaObject::Connection idleConnection;
QMetaObject::Connection activateConnection;
int loopDepth = 0;
}  // namespace

void RunEventLoop() {
    ++loopDepth;
    QApplication::exec();
    --loopDepth;
}

void QuitEventLoop() { QCoreApplication::exit(0); }
bool EventLoopRunning() { return loopDepth > 0; }
void ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void SetIdleHandler(TMethod<void()> handler) {
    idleHandler = handler;
    if (!idleConnection && QAbstractEventDispatcher::instance())
        idleConnection =
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [] {
                if (idleHandler) idleHandler();
            });
}

void SetActivateHandler(TMethod<void()> handler) {
    activateHandler = handler;
    if (!activateConnection && qApp)
        activateConnection =
            QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
                if (s == Qt::ApplicationActive && activateHandler) activateHandler();
            });
}

void SetEndSessionHandler(TMethod<void()> handler) { endSessionHandler = handler; }

bool ApplicationActive() { return qApp && QGuiApplication::applicationState() == Qt::ApplicationActive; }

void SetApplicationIcon(HICON icon) {
    QIcon qicon = IconOf(icon);
    QApplication::setWindowIcon(qicon);
    for (QWidget* w : QApplication::topLevelWidgets()) w->setWindowIcon(qicon);
}

}  // namespace qtbackend
