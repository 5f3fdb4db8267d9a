// Zelmo test program: the main block.
#include "app/MainBlock.h"
#include "app/zeSimpleForm_41FA770.h"

int main(int argc, char** argv) {
    // Unit start-up, in dependency order: the platform (the application and
    // the screen), the window element base, the main form element.
    PlatformStartup(argc, argv);
    WinVCL_Startup();
    zeSimpleForm_Startup();

    MainBlock(ClassSimpleForm_41FA770);
}
