// Process start and end of the platform: the application's exit procedures
// and the orderly end of the process.
#pragma once

#include "platform/Method.h"

// Called by the platform's start-up with the process arguments. It keeps the
// arguments for the parameter reader and creates the toolkit application
// with the program name only: the user's arguments are never given to the
// toolkit, so an argument such as -platform stays the program's own.
void PlatformStartup(int argc, char** argv);

// Registers a procedure to run at the orderly end of the process. They run
// in reverse order of registration, once each.
void AddExitProc(void (*proc)());

// Runs the exit procedures (the units' end code and the platform's own,
// which releases the toolkit application) and ends the process with the
// given exit code.
[[noreturn]] void Halt(int exitCode);
