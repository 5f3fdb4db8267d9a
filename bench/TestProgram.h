// The test program as its container builds it, made afresh for a benchmark
// run and freed with the debug window it opened.
#pragma once

#include "app/zeSimpleForm_41FA770.h"
#include "elements/trace/zeDebug.h"

struct TestProgram {
    TestProgram() : program(new TClassSimpleForm_41FA770()), box(program->PaintBoxVCL_2) {}
    ~TestProgram() {
        delete program;
        delete DebugWindow.DebugForm;  // the next run opens a fresh one
        zeSimpleForm_Startup();        // and gets a main form again
    }
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    TClassSimpleForm_41FA770* program;
    TZEPaintBoxVCL* box;
};
