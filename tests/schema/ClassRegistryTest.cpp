// The class registry: a description that takes a name already taken stops
// the program at registration, naming the clash, instead of one of the two
// silently losing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "elements/ElementClass.h"

namespace {

// Every description below points at members of this one class. The handler bodies are empty
// because these tests are about registration: only the names and the kinds of the members matter.
class TProbe : public TObject {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TPointLink OnDone;
    TPointLink OnAgain;
    TPointLink WidthLink;
    void SetWidth(std::int32_t value) { Width = value; }
    void Go(TData&, std::uint16_t) {}
    void Stop(TData&, std::uint16_t) {}
};

// Starts a description with all but the class name fixed, so a case differs from the next only in
// what it chains on. The builder comes back unfinished; the caller ends it with Done(). The
// "TProbe" given here is what a refusal shows in parentheses after the class name.
TClassBuilder<TProbe> Probe(const char* name) {
    return TClassBuilder<TProbe>(name, "TProbe", "tests/schema/ClassRegistryTest.cpp", TCreateKind::Plain);
}

// Description is a function and not a finished TElementClass, so that setting up the table builds
// nothing: the clash first arises when the test calls it.
struct TClash {
    const char* Name;
    std::function<TElementClass()> Description;
    const char* Message;  // a regular expression
};

const TClash Clashes[] = {
    {"ClassName", [] { return Probe("Hub").Done(); },
     "the element class Hub \\(TProbe\\) is refused: the class name \"Hub\" is already taken"},
    {"Property",
     [] {
         // The clash is between the first and the third property, with Height between them, so
         // comparing neighbours alone would not find it. The third has another member, SetWidth,
         // behind it: the name given counts, not the member.
         return Probe("Probe")
             .Integer(ZE_MEMBER(TProbe, Width), 1)
             .Integer(ZE_MEMBER(TProbe, Height), 2)
             .Integer("Width", ZE_MEMBER(TProbe, SetWidth), 3)
             .Done();
     },
     "the property \"Width\" is already taken"},
    {"LinkField",
     [] {
         // Outputs and inputs draw on one set of names, as both are link fields. OnDone and
         // WidthLink are different fields, yet naming the second "OnDone" is a clash.
         return Probe("Probe").Output(ZE_MEMBER(TProbe, OnDone)).Input("OnDone", ZE_MEMBER(TProbe, WidthLink)).Done();
     },
     "the output event or data input \"OnDone\" is already taken"},
    {"Handler", [] { return Probe("Probe").Handler(ZE_MEMBER(TProbe, Go)).Value(ZE_MEMBER(TProbe, Go)).Done(); },
     "the input handler or value output \"Go\" is already taken"},
};

class ClassRegistrationDeathTest : public testing::TestWithParam<TClash> {};

TEST_P(ClassRegistrationDeathTest, RefusesANameAlreadyTaken) {
    const TClash& clash = GetParam();
    // The description is built inside the death statement, so it runs in the child process, and a
    // refusal counts whether building or registering raises it. The message is matched as a
    // regular expression, hence the escaped parentheses in the Hub case.
    EXPECT_DEATH(RegisterElementClass(clash.Description()), clash.Message);
}

INSTANTIATE_TEST_SUITE_P(Clashes, ClassRegistrationDeathTest, testing::ValuesIn(Clashes),
                         [](const testing::TestParamInfo<TClash>& info) { return std::string(info.param.Name); });

// Names that are alike only across kinds stay apart: a data input may share
// its property's name, and a handler a link field's.
TEST(ClassRegistryDeathTest, TakesNamesSharedAcrossKinds) {
    // Registers in a child process too, so this Probe never enters the registry the other tests
    // see. Exit code 0 needs both that registration went through and that the lookup gives back
    // the very object that was registered.
    EXPECT_EXIT(
        {
            const TElementClass& c = RegisterElementClass(Probe("Probe")
                                                              .Integer(ZE_MEMBER(TProbe, Width), 1)
                                                              .Input("Width", ZE_MEMBER(TProbe, WidthLink))
                                                              .Input("Stop", ZE_MEMBER(TProbe, OnAgain))
                                                              .Handler(ZE_MEMBER(TProbe, Stop))
                                                              .Done());
            std::exit(FindElementClass("Probe") == &c ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
