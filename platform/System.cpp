#include "platform/System.h"

#include <cstdlib>
#include <vector>

#include "platform/kol/Params.h"
#include "platform/qt/Backend.h"
#include "platform/vcl/Forms.h"

namespace {

std::vector<void (*)()>& ExitProcs() {
    static std::vector<void (*)()> procs;
    return procs;
}

bool halting = false;

}  // namespace

void PlatformStartup(int argc, char** argv) {
    kol::SetArgumentVector(argc, argv);
    qtbackend::CreateApplication(argc > 0 ? argv[0] : nullptr);
    FormsStartup();
}

void AddExitProc(void (*proc)()) { ExitProcs().push_back(proc); }

void Halt(int exitCode) {
    // An exit procedure that halts again must not run the list twice.
    if (!halting) {
        halting = true;
        auto& procs = ExitProcs();
        while (!procs.empty()) {
            auto proc = procs.back();
            procs.pop_back();
            proc();
        }
        // Inside the event loop (a close handler ending the program) the
        // toolkit application stays: its frames are still on the stack.
        if (!qtbackend::EventLoopRunning()) qtbackend::DestroyApplication();
    }
    std::exit(exitCode);
}
