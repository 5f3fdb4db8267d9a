// The toolkit backend of the platform layer. Only platform/ includes this
// header; its signatures carry no toolkit types, so every other file of the
// layer stays toolkit-free and the backend can be replaced file for file.
#pragma once

#include <string>

namespace qtbackend {

// Creates the toolkit application with the program name as its only
// argument. Does nothing when it exists already.
void CreateApplication(const char* programName);
// Destroys the toolkit application, if any.
void DestroyApplication();
bool HasApplication();

// The primary screen's logical resolution, 0 when there is no screen.
int ScreenLogicalDpiX();
int ScreenLogicalDpiY();

// A modal box with an OK button; returns when it is dismissed.
void ShowMessageBox(const std::string& utf8Text, const std::string& utf8Caption);

}  // namespace qtbackend
