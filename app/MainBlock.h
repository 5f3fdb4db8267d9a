// The program's main block and the rules that every generated container
// follows.
//
// A generated container is a plain class with one field per element, in
// creation order, the first being the main form element, named MainForm. Its
// constructor first stores the container in the program-wide variable, then
// for each element: creates it (a window element with its owner, any other
// with its zeroed default constructor), stores it in its field, writes its
// properties in the generated order and, for a window element, calls Init.
// Only when every element exists does it fill the links, with FillLink.
// Its destructor deletes the elements in exactly the reverse order.
#pragma once

#include "platform/System.h"
#include "platform/kol/Params.h"
#include "platform/win32/User.h"
#include "runtime/Share.h"

// "Сделано в Zelmo." in Windows-1251.
inline constexpr char InfoBoxText[] =
    "\xD1\xE4\xE5\xEB\xE0\xED\xEE\x20\xE2\x20"
    "Zelmo"
    "\x2E";
inline constexpr char InfoBoxCaption[] = "Zelmo Info";

// True when the first argument selects the information box: exactly "/ih",
// byte for byte.
inline bool IsInfoSwitch(const AnsiString& firstArgument) { return firstArgument == "/ih"; }

// Builds one link of a container: a zeroed record, MakeLink with index 0 and
// the handler of the element at the other end, then a copy into the source
// element's link field.
template <auto Handler, class Target>
void FillLink(TPointLink& field, Target* target) {
    TPointLink link{};
    MakeLink<Handler>(0, link, target);
    field = link;
}

// The main block. The platform application exists already (unit start-up).
// The ordinary way out is the main form element's close sequence, which ends
// the process from inside the message loop; the steps after Run are reached
// only when the loop ends some other way.
// A container that is built from something (a schema read at run time) gets
// it as its constructor's arguments.
template <class TContainer, class... Args>
[[noreturn]] void MainBlock(TContainer*& program, const Args&... args) {
    if (IsInfoSwitch(kol::ParamStr(1))) {
        MessageBoxA(0, InfoBoxText, InfoBoxCaption, MB_OK);
        Halt(0);
    }
    new TContainer(args...);  // stores itself in program before any element exists
    program->MainForm->Run();
    delete program;
    program = nullptr;
    Halt(0);
}
