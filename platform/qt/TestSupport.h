// Test support of the platform layer: lets tests act on the toolkit the way a
// user would (dismiss a box, later click, type, move the pointer) without
// including toolkit headers themselves.
#pragma once

#include <functional>
#include <string>

namespace platformtest {

struct ModalBoxText {
    std::string title;  // UTF-8
    std::string text;   // UTF-8
};

// Waits in the event loop for the next modal message box, reports its title
// and text, then presses Return on it, as a user would to dismiss it.
void DismissNextMessageBox(std::function<void(const ModalBoxText&)> seen);

// Number of top-level windows that are visible now.
int VisibleTopLevelWindows();

}  // namespace platformtest
