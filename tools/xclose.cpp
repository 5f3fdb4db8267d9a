// Asks a top-level window to close, as a window manager's close button does.
//   xclose WINDOW-ID
#include <cstdio>
#include <cstdlib>

#include "tools/CloseRequest.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xclose WINDOW-ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xclose: cannot open the display\n");
        return 1;
    }
    bool sent = SendCloseRequest(display, std::strtoul(argv[1], nullptr, 0));
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
