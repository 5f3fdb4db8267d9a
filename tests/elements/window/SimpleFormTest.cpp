#include <signal.h>

#include <cstdio>

#include "tests/elements/window/WindowFixture.h"

namespace {

using platformtest::Button;

class SimpleForm : public WindowTest {};

TEST_F(SimpleForm, IsNamedForm0WhateverFormsExistedBefore) {
    MakeForm();
    EXPECT_EQ(form->Form->Name(), "Form0");
    delete form;
    form = nullptr;
    // Startup runs again with the first form already deleted, so the name and the count of one
    // below belong to a second start in the same process.
    zeSimpleForm_Startup();
    MakeForm();
    EXPECT_EQ(form->Form->Name(), "Form0");
    EXPECT_EQ(WindowElements->Count(), 1);
}

TEST_F(SimpleForm, TakesItsPropertiesAndIsCentredWhateverLeftAndTopSay) {
    MakeForm();
    TForm* f = form->Form;
    EXPECT_EQ(f, AppMainForm);
    EXPECT_EQ(f->Width(), 400);
    EXPECT_EQ(f->Height(), 300);
    // Half the space left over, in whole pixels: a screen 1920 wide puts the left edge at (1920 -
    // 400) / 2 = 760.
    EXPECT_EQ(f->Left(), (Screen->Width() - 400) / 2);
    EXPECT_EQ(f->Top(), (Screen->Height() - 300) / 2);
    EXPECT_EQ(f->Caption(), "Test PaintBoxVCL");
    EXPECT_EQ(f->Color(), clBtnFace);
    EXPECT_EQ(f->BorderStyle(), bsSizeable);
    EXPECT_TRUE(f->TabStop());
    ASSERT_NE(f->Menu, nullptr);
    EXPECT_EQ(f->Menu->Name(), "MainMenu1");
    EXPECT_TRUE(f->Menu->AutoMerge);
    EXPECT_EQ(f->Menu->ItemCount(), 0);
    EXPECT_FALSE(f->Visible());
    EXPECT_TRUE(form->SavedVisible);

    // From here the checks read the shown window itself, not the form's properties.
    ShowForm();
    EXPECT_EQ(platformtest::WindowTitle(f), "Test PaintBoxVCL");
    EXPECT_EQ(platformtest::WindowWidth(f), 400);
    EXPECT_EQ(platformtest::WindowHeight(f), 300);
    EXPECT_EQ(platformtest::WindowLeft(f), (Screen->Width() - 400) / 2);
    EXPECT_TRUE(platformtest::WindowResizable(f));
}

TEST_F(SimpleForm, FirstShowWaitsForTheApplicationToBeActive) {
    MakeForm();
    MakePaintBox();
    Watch(form->OnStart, "form start");
    Watch(paintBox->OnStart, "box start");
    Watch(form->OnShow, "show");
    bool done = true;
    platformtest::SetApplicationActive(false);
    form->FirstShow(Application, done);
    EXPECT_EQ(Journal, std::vector<std::string>{});
    EXPECT_FALSE(form->Shown);

    platformtest::SetApplicationActive(true);
    form->FirstShow(Application, done);
    // The second active call finds the form already shown and must add nothing: three journal
    // entries, not six.
    form->FirstShow(Application, done);
    EXPECT_EQ(Journal, (std::vector<std::string>{"form start null", "box start null", "show null"}));
    EXPECT_TRUE(form->Form->Visible());
    EXPECT_TRUE(done);
}

// A receiver of the first registered element's OnStart frees the last one:
// the walk goes on with those still registered and never reaches the freed
// one (the address sanitizer sees any call through it).
struct TFreeOnEvent {
    // Points at the caller's own variable, so that the variable is null after the delete and the
    // caller can't use or free the box again.
    TZEPaintBoxVCL** victim;
    void Free(TData&, std::uint16_t) {
        // This also takes the element off WindowElements while the walk is still under way; the
        // count falls from 3 to 2 in the next test.
        delete *victim;
        *victim = nullptr;
    }
};

TEST_F(SimpleForm, TheFirstShowWalkSkipsAnElementFreedByAnEarlierOnesStart) {
    MakeForm();
    MakePaintBox();
    TZEPaintBoxVCL* second = paintBox;
    TZEPaintBoxVCL* last = MakePaintBox();
    paintBox = second;  // the fixture frees this one
    Watch(second->OnStart, "box start");
    Watch(last->OnStart, "freed box start");
    Watch(form->OnShow, "show");
    TFreeOnEvent freer{&last};
    // The form registered first, so its OnStart fires before the walk reaches either box.
    FillLink<&TFreeOnEvent::Free>(form->OnStart, &freer);
    ASSERT_EQ(WindowElements->Count(), 3);

    platformtest::SetApplicationActive(true);
    bool done = true;
    form->FirstShow(Application, done);

    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(WindowElements->Count(), 2);
    EXPECT_EQ(Journal, (std::vector<std::string>{"box start null", "show null"}));
}

TEST_F(SimpleForm, RunShowsTheWindowAtTheFirstIdleMomentOnceTheApplicationIsActive) {
    MakeForm();
    MakePaintBox();
    Watch(form->OnShow, "show");
    Watch(paintBox->OnStart, "box start");
    // The loop shows the main form, which makes the application active; the
    // first idle moment after that runs the first show.
    platformtest::Later([] { platformtest::QuitLoop(); }, 300);
    // Blocks until the loop ends, so the delayed QuitLoop has to be queued before this call.
    form->Run();
    EXPECT_TRUE(form->Shown);
    EXPECT_EQ(Journal, (std::vector<std::string>{"box start null", "show null"}));
    EXPECT_TRUE(platformtest::WindowVisible(form->Form));
}

TEST_F(SimpleForm, AnInactiveApplicationDefersTheFirstShowUntilItIsActivated) {
    MakeForm();
    Watch(form->OnShow, "show");
    Watch(form->OnActivate, "activate");
    platformtest::SetApplicationActive(false);
    // Starts true so that the test fails if the callback that samples it never runs.
    bool shownWhileInactive = true;
    platformtest::Later(
        [&] {
            shownWhileInactive = form->Shown;
            platformtest::SetApplicationActive(true);
        },
        150);
    // Later than the activation at 150, which leaves the loop time for an idle moment in which the
    // first show can run.
    platformtest::Later([] { platformtest::QuitLoop(); }, 400);
    form->Run();
    EXPECT_FALSE(shownWhileInactive);
    EXPECT_TRUE(form->Shown);
    ASSERT_FALSE(Journal.empty());
    EXPECT_EQ(Journal.front(), "activate null");
    EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "show null"), 1);
}

// The close sequence runs to its end only in a process of its own: it ends
// the process. What happened goes to stderr for the parent to check.
class SimpleFormClose : public WindowTest {
protected:
    // testing::Test leaves this pure virtual; the empty body lets a death test create the object
    // directly.
    void TestBody() override {}

public:
    void (*BeforeRun)(TZESimpleForm* form, TZEPaintBoxVCL* box) = nullptr;
    // The signal that ends the program; 0 for a close request, as a window
    // manager's close button sends.
    static inline int EndSignal = 0;

    [[noreturn]] void CloseAfterFirstShow() {
        SetUp();
        MakeForm();
        MakePaintBox();
        Watch(form->OnStop, "form stop");
        Watch(paintBox->OnStop, "box stop");
        Watch(form->OnClose, "close");
        form->OnShow.Handler = [](void*, TData&, std::uint16_t) {
            platformtest::Later([] {
                if (EndSignal)
                    raise(EndSignal);
                else
                    platformtest::RequestClose(AppMainForm);
            });
        };
        platformtest::Later([] { platformtest::QuitLoop(); }, 5000);  // in case nothing closes it
        if (BeforeRun) {
            BeforeRun(form, paintBox);
            paintBox = nullptr;  // the test owns it now
        }
        std::atexit([] {
            std::string all;
            for (auto& line : Journal) all += "[" + line + "]";
            if (EventHook == NoDispatch && PullHook == NoDispatch) all += "[muted]";
            std::fprintf(stderr, "%s", all.c_str());
        });
        form->Run();
        std::fprintf(stderr, "Run returned%s", Application->Terminated() ? ", terminated" : "");
        std::_Exit(3);
    }
};

TEST(SimpleFormDeathTest, ClosingStopsEveryElementInOrderThenEndsTheProcessWithExitCode0) {
    // The pattern is tied to the end of stderr only, so other output may come before the journal.
    EXPECT_EXIT(SimpleFormClose().CloseAfterFirstShow(), testing::ExitedWithCode(0),
                "\\[form stop null\\]\\[box stop null\\]\\[close null\\]\\[muted\\]$");
}

// A signal that asks the process to end ends it as the end of the user's
// session does: through the ordinary close, with exit code 0.
struct EndSignalCase {
    const char* name;
    int number;
};

class SimpleFormEndSignal : public testing::TestWithParam<EndSignalCase> {};

TEST_P(SimpleFormEndSignal, ClosesTheProgramInOrderWithExitCode0) {
    EXPECT_EXIT(
        {
            SimpleFormClose::EndSignal = GetParam().number;
            SimpleFormClose().CloseAfterFirstShow();
        },
        testing::ExitedWithCode(0), "\\[form stop null\\]\\[box stop null\\]\\[close null\\]\\[muted\\]$");
}

INSTANTIATE_TEST_SUITE_P(Signals, SimpleFormEndSignal,
                         testing::Values(EndSignalCase{"SIGTERM", SIGTERM}, EndSignalCase{"SIGHUP", SIGHUP},
                                         EndSignalCase{"SIGINT", SIGINT}),
                         [](const testing::TestParamInfo<EndSignalCase>& info) {
                             return std::string(info.param.name);
                         });

// A session's end cannot be refused: when SkipClose keeps the close sequence
// from running, the form still closes the platform's way and Run returns.
TEST(SimpleFormDeathTest, AnEndSignalEndsTheRunWhenSkipCloseKeepsTheSequenceFromRunning) {
    EXPECT_EXIT(
        {
            SimpleFormClose close;
            SimpleFormClose::EndSignal = SIGTERM;
            close.BeforeRun = [](TZESimpleForm* form, TZEPaintBoxVCL*) {
                static struct TOne {
                    void Value(TData& data, std::uint16_t) { SetInteger(data, 1); }
                } one;
                FillLink<&TOne::Value>(form->SkipClose, &one);
            };
            close.CloseAfterFirstShow();
        },
        testing::ExitedWithCode(3), "Run returned, terminated$");
}

// The first signal closes in order; should the program not get to it, a
// second one of the same kind ends the process at once, as it always did.
TEST(SimpleFormDeathTest, ASecondEndSignalOfTheSameKindEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            raise(SIGTERM);
            raise(SIGTERM);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// The same when the form's stop receiver frees the paint box: the close walk
// skips it and the close goes on to its end.
TEST(SimpleFormDeathTest, TheCloseWalkSkipsAnElementFreedByAnEarlierOnesStop) {
    // The victim and its freer are static because the lambda below can't capture locals, and both
    // must still exist when the stop event fires inside Run.
    EXPECT_EXIT(
        {
            static TZEPaintBoxVCL* victim = nullptr;
            static TFreeOnEvent freer{&victim};
            SimpleFormClose close;
            close.BeforeRun = [](TZESimpleForm* form, TZEPaintBoxVCL* box) {
                victim = box;
                FillLink<&TFreeOnEvent::Free>(form->OnStop, &freer);
            };
            close.CloseAfterFirstShow();
        },
        testing::ExitedWithCode(0), "\\[close null\\]\\[muted\\]$");
}

TEST_F(SimpleForm, SkipCloseKeepsEveryElementRunningAndRunReturns) {
    MakeForm();
    MakePaintBox();
    Watch(form->OnStop, "form stop");
    Watch(form->OnClose, "close");
    struct TOne {
        void Value(TData& data, std::uint16_t) { SetInteger(data, 1); }
    } one;
    // The form pulls this value during the close; the answer 1 makes it skip the stop and close
    // events.
    FillLink<&TOne::Value>(form->SkipClose, &one);
    form->OnShow.Handler = [](void*, TData&, std::uint16_t) {
        platformtest::Later([] { platformtest::RequestClose(AppMainForm); });
    };
    form->OnShow.Target = form;
    platformtest::Later([] { platformtest::QuitLoop(); }, 3000);  // in case it never closes
    form->Run();
    // The application has terminated, yet the journal is empty and CloseCount is still 0: the loop
    // ended without the close sequence.
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Journal, std::vector<std::string>{});
    EXPECT_EQ(CloseCount, 0);
    // The main block then frees the container: reverse order, nothing twice.
    delete paintBox;
    paintBox = nullptr;
    delete form;
    form = nullptr;
    // Deleting the form also clears the global main form pointer and takes the last element off
    // the list.
    EXPECT_EQ(AppMainForm, nullptr);
    EXPECT_EQ(WindowElements->Count(), 0);
}

}  // namespace
