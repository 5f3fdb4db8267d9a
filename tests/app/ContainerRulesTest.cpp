// A small container written the way the generator writes them, with test
// elements that note what happens to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainBlock.h"

namespace {

std::vector<std::string> Journal;

struct TTestContainer;
TTestContainer* TestProgram = nullptr;

// Stands in for the main form element: a window element made with no owner.
struct TTestForm {
    explicit TTestForm(void* owner) {
        Journal.push_back(std::string("create form, owner ") + (owner ? "set" : "none") + ", program " +
                          (TestProgram ? "set" : "unset"));
    }
    ~TTestForm() { Journal.push_back("destroy form"); }
    void Init() {
        Journal.push_back("init form " + Caption);
        SendNull(OnShow);  // fired before the links exist: reaches nobody
    }
    std::string Caption;
    int PlatformForm = 0;
    TPointLink OnShow;
};

// Stands in for a window element placed on the form.
struct TTestBox {
    explicit TTestBox(void* owner) : Owner(owner) { Journal.push_back("create box"); }
    ~TTestBox() { Journal.push_back("destroy box"); }
    void Init() {
        Journal.push_back("init box " + std::to_string(Width) + " " + Font.Name.str() +
                          (OnRedraw.Handler ? " linked" : " unlinked"));
        SendNull(OnRedraw);
    }
    void* Owner;
    int Width = 0;
    TFontRec Font;
    TPointLink OnRedraw;
};

// A plain element: zeroed by its default construction.
struct TTestCounter {
    TTestCounter() { Journal.push_back("create counter"); }
    ~TTestCounter() { Journal.push_back("destroy counter"); }
    void Count(TData& data, std::uint16_t index) {
        ++Calls;
        LastIndex = index;
        LastKind = data.Kind;
    }
    int Calls = 0;
    int LastIndex = -1;
    int LastKind = -1;
};

struct TTestContainer {
    TTestContainer() {
        TestProgram = this;

        MainForm = new TTestForm(nullptr);
        MainForm->Caption = "Test";
        MainForm->Init();

        Box = new TTestBox(&MainForm->PlatformForm);
        Box->Width = 290;
        Box->Font = FontRec("MS Sans Serif", 8, 0, 0x000000, 1);
        Box->Init();

        Counter = new TTestCounter();

        FillLink<&TTestCounter::Count>(Box->OnRedraw, Counter);
        FillLink<&TTestCounter::Count>(MainForm->OnShow, Counter);
    }
    ~TTestContainer() {
        delete Counter;
        delete Box;
        delete MainForm;
    }
    TTestForm* MainForm = nullptr;
    TTestBox* Box = nullptr;
    TTestCounter* Counter = nullptr;
};

class ContainerRules : public testing::Test {
protected:
    void SetUp() override {
        Journal.clear();
        // As when the debug window opens during construction: dispatch is on.
        EnableDispatch();
    }
    void TearDown() override {
        MuteDispatch();
        TestProgram = nullptr;
    }
};

TEST_F(ContainerRules, BuildsInFieldOrderAndConnectsOnlyAfterEveryElementExists) {
    new TTestContainer();
    ASSERT_NE(TestProgram, nullptr);
    EXPECT_EQ(Journal, (std::vector<std::string>{
                           "create form, owner none, program set",
                           "init form Test",
                           "create box",
                           "init box 290 MS Sans Serif unlinked",
                           "create counter",
                       }));
    EXPECT_EQ(TestProgram->Box->Owner, &TestProgram->MainForm->PlatformForm);
    // What Init fired reached nobody; the filled links do.
    EXPECT_EQ(TestProgram->Counter->Calls, 0);
    SendNull(TestProgram->Box->OnRedraw);
    SendInteger(TestProgram->MainForm->OnShow, 3);
    EXPECT_EQ(TestProgram->Counter->Calls, 2);
    EXPECT_EQ(TestProgram->Counter->LastIndex, 0);
    EXPECT_EQ(TestProgram->Counter->LastKind, dkInteger);

    Journal.clear();
    delete TestProgram;
    EXPECT_EQ(Journal, (std::vector<std::string>{"destroy counter", "destroy box", "destroy form"}));
}

TEST(FillLink, ReplacesTheWholeFieldWithAFreshIndex0Link) {
    TTestCounter counter;
    TPointLink field;
    field.Index = 9;
    field.Target = &field;
    FillLink<&TTestCounter::Count>(field, &counter);
    EXPECT_EQ(field.Target, &counter);
    EXPECT_EQ(field.Index, 0);
    ASSERT_NE(field.Handler, nullptr);
    TData value;
    field.Handler(field.Target, value, field.Index);
    EXPECT_EQ(counter.Calls, 1);
}

}  // namespace
