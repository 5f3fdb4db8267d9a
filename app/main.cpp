// Zelmo test program.
#include <cstdio>

#include "app/MainBlock.h"

namespace {

// The generated container of the test schema comes with the window and
// drawing elements; until then the program answers its information switch
// only.
struct TNoContainer {
    struct TNoForm {
        void Run() {}
    };
    TNoContainer();
    TNoForm* MainForm = nullptr;
};

TNoContainer* Program = nullptr;

TNoContainer::TNoContainer() {
    Program = this;
    std::fprintf(stderr, "zelmo: this build has no elements yet; run it with /ih for the information box\n");
    Halt(2);
}

}  // namespace

int main(int argc, char** argv) {
    // Unit start-up, in dependency order.
    PlatformStartup(argc, argv);

    MainBlock(Program);
}
