/*
 * Checks how the main block chooses between showing an information box and building, running and
 * destroying a container. The switch test works in process on a joined command line. The other two
 * call MainBlock inside death tests, because it ends the process: the child sets its arguments
 * first, and what happens there comes back as stderr text and an exit code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/MainBlock.h"
#include "platform/qt/TestSupport.h"

namespace {

struct SwitchCase {
    std::vector<const char*> argv;
    bool info;
};

TEST(MainBlock, OnlyAFirstArgumentOfExactlySlashIhSelectsTheInformationBox) {
    const SwitchCase cases[] = {
        {{"zelmo"}, false},
        {{"zelmo", "/ih"}, true},
        {{"zelmo", "/ih", "more", "args"}, true},
        {{"zelmo", "\"/ih\""}, true},  // enclosing quotes are the reader's
        {{"zelmo", "/IH"}, false},
        {{"zelmo", "-ih"}, false},
        {{"zelmo", "/ihx"}, false},
        {{"zelmo", "/ih x"}, false},  // one argument holding a blank
        {{"zelmo", "x", "/ih"}, false},
        {{"zelmo", "", "/ih"}, true},  // an empty argument is only a separator
    };
    for (const auto& c : cases) {
        // Going through one joined line is what drops quotes and empty arguments: for zelmo, an
        // empty argument and /ih, parameter 1 is /ih.
        AnsiString line = kol::JoinArguments(static_cast<int>(c.argv.size()), c.argv.data());
        SCOPED_TRACE(line.str());
        EXPECT_EQ(IsInfoSwitch(kol::ParamStrOf(line.view(), 1)), c.info);
    }
}

void SetArguments(std::vector<const char*> argv) {
    kol::SetArgumentVector(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
}

// A container in the generated form, whose elements write what happens to
// them on stderr (a death test's parent reads it there).
struct TJournalElement {
    explicit TJournalElement(const char* name) : Name(name) { std::fprintf(stderr, "[create %s]", Name); }
    ~TJournalElement() { std::fprintf(stderr, "[destroy %s]", Name); }
    void Run() { std::fprintf(stderr, "[run %s]", Name); }
    const char* Name;
};

struct TJournalContainer;
TJournalContainer* JournalProgram = nullptr;

struct TJournalContainer {
    TJournalContainer() {
        // Set before the first element is created, so the pointer is already valid while the
        // elements are constructed.
        JournalProgram = this;
        MainForm = new TJournalElement("form");
        Second = new TJournalElement("second");
    }
    ~TJournalContainer() {
        delete Second;
        delete MainForm;
    }
    TJournalElement* MainForm = nullptr;
    TJournalElement* Second = nullptr;
};

struct TMustNotBeBuilt {
    // _Exit runs no destructors or exit handlers, so nothing later can turn the 7 into the
    // expected 0.
    TMustNotBeBuilt() { std::_Exit(7); }
    TJournalElement* MainForm = nullptr;
};
TMustNotBeBuilt* NoProgram = nullptr;

TEST(MainBlockDeathTest, InformationBoxShowsTheDecodedTextAndEndsWithExitCode0) {
    EXPECT_EXIT(
        {
            SetArguments({"zelmo", "/ih", "ignored"});
            platformtest::DismissNextMessageBox([](const platformtest::ModalBoxText& box) {
                std::fprintf(stderr, "title=<%s> text=<%s> windows=%d", box.title.c_str(), box.text.c_str(),
                             platformtest::VisibleTopLevelWindows());
            });
            MainBlock(NoProgram);  // builds no element: its container would exit with 7
        },
        testing::ExitedWithCode(0), "title=<Zelmo Info> text=<Сделано в Zelmo\\.> windows=1");
}

// /IH differs from the switch only in case. The journal must match as one unbroken run, so a step
// missing, swapped or added between these five fails the test.
TEST(MainBlockDeathTest, WithoutTheSwitchTheContainerIsBuiltRunAndDestroyedInReverse) {
    EXPECT_EXIT(
        {
            SetArguments({"zelmo", "/IH"});
            MainBlock(JournalProgram);
        },
        testing::ExitedWithCode(0),
        "\\[create form\\]\\[create second\\]\\[run form\\]\\[destroy second\\]\\[destroy form\\]");
}

}  // namespace
