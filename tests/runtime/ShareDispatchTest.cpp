// Events: the hooks, the dispatcher's walk along redirects, the private copy
// that every send makes, links built from member handlers, start-up
// procedures, and the value builders that events rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShareTestSupport.h"
#include "platform/kol/Bitmap.h"
#include "runtime/Share.h"

using namespace sharetest;

namespace {

// Handlers running right now, and the most that ever ran at once: a
// handler called from inside another shows up as a depth above 1.
int activeHandlers = 0;
int deepestNesting = 0;

struct TNode;

// One entry for each call of TNode::In. The value is a copy taken on arrival, while record and
// frame are bare addresses: compare them, but do not follow them, because the record may be gone
// once the send has returned.
struct TVisit {
    const TNode* node;
    TData seen;           // the value as it arrived
    const TData* record;  // which record was handed over
    std::uint16_t index;
    const char* frame;  // where on the stack the handler ran
};

// An element with one event input. It notes what arrives, may change the
// value, and may ask for it to be passed on through its output.
struct TNode {
    std::vector<TVisit>* visits = nullptr;
    // Null leaves the value alone. This is a plain function pointer, so only lambdas without
    // captures fit.
    void (*change)(TData&) = nullptr;
    // 0 ends the walk at this node and 1 passes the value on to Out. With 2 the flag is added
    // twice and cancels itself, since the kind byte wraps at 256.
    int redirects = 0;  // SetRedirect calls as the handler's last step
    TPointLink Out;

    void In(TData& data, std::uint16_t index) {
        // The count goes up on entry and down on exit, so a second handler started before this one
        // returns would record a depth of 2.
        ++activeHandlers;
        deepestNesting = std::max(deepestNesting, activeHandlers);
        // The visit is noted before the value is changed or redirected, so the copy shows what was
        // delivered. The frame address is that of this very call.
        visits->push_back({this, data, &data, index, static_cast<const char*>(__builtin_frame_address(0))});
        if (change) change(data);
        // Redirecting must follow the change: both write to the same record, and a change that
        // assigns Kind would wipe out a flag set earlier.
        for (int i = 0; i < redirects; ++i) SetRedirect(data, Out);
        --activeHandlers;
    }
};

// The three nodes share one visit list, so its order is the order in which handlers ran across all
// of them. Only toA is wired here; a test that needs a longer path connects the outputs itself.
class ShareEvents : public DispatchOn {
protected:
    void SetUp() override {
        DispatchOn::SetUp();
        // These two are globals and outlive the fixture object, which GoogleTest builds anew for
        // every test, so they have to be reset by hand.
        activeHandlers = deepestNesting = 0;
        for (TNode* node : {&a, &b, &c}) node->visits = &visits;
        MakeLink<&TNode::In>(0, toA, &a);
    }

    // Reduces the visits to the nodes alone, so one comparison with a list such as {a, b} catches
    // a missing, an extra and a swapped call.
    std::vector<const TNode*> Order() const {
        std::vector<const TNode*> order;
        for (const TVisit& visit : visits) order.push_back(visit.node);
        return order;
    }

    std::vector<TVisit> visits;
    TNode a, b, c;
    TPointLink toA;
};

// Lets one test put the same question to every way of sending. The name goes into the failure
// trace.
struct TSender {
    const char* name;
    void (*send)(const TPointLink& link);
};

const TSender senders[] = {
    {"SendEvent", [](const TPointLink& link) { SendEvent(link, IntegerValue(1)); }},
    {"SendInteger", [](const TPointLink& link) { SendInteger(link, 1); }},
    {"SendString", [](const TPointLink& link) { SendString(link, "1"); }},
    {"SendNull", [](const TPointLink& link) { SendNull(link); }},
};

TEST_F(ShareEvents, SendersDeliverAFreshValueOfTheirKind) {
    // Must stay alive until the sends are over, because the full value below points to it twice.
    TData other = IntegerValue(8);
    TData full = RealValue(2.5);
    full.IntValue = 3;
    full.RefValue = &other;
    full.StrValue = "s";
    // The link is mere cargo here: the kind is plain dkReal without the flag, so the walk must not
    // follow it. If it did, node a would be visited a second time and the size check would fail.
    full.Redirect = &toA;
    full.Next = &other;

    struct Case {
        const char* name;
        // The full value comes in as a parameter because a lambda that captured it could not
        // become a function pointer.
        void (*send)(const TPointLink& link, const TData& full);
        TData expected;
    };
    const Case cases[] = {
        {"SendInteger", [](const TPointLink& l, const TData&) { SendInteger(l, -7); }, IntegerValue(-7)},
        {"SendString", [](const TPointLink& l, const TData&) { SendString(l, "abc"); }, StringValue("abc")},
        {"SendNull", [](const TPointLink& l, const TData&) { SendNull(l); }, TData{}},
        // Every field travels, references included.
        {"SendEvent", [](const TPointLink& l, const TData& value) { SendEvent(l, value); }, full},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The list is shared by all cases; without this, entry 0 would still be the visit of the
        // first case.
        visits.clear();
        test.send(toA, full);
        ASSERT_EQ(visits.size(), 1u);
        EXPECT_EQ(Show(visits[0].seen), Show(test.expected));
    }
}

TEST_F(ShareEvents, SendEventGivesTheHandlersAPrivateCopy) {
    // Overwrites the kind, the number, the text and the chain pointer, so a record shared with the
    // sender would differ from its earlier text in several places.
    a.change = [](TData& data) {
        data.Kind = dkString;
        data.IntValue = 99;
        data.StrValue = "changed";
        data.Next = nullptr;
    };
    TData next = IntegerValue(2);
    TData value = StringValue("original");
    value.IntValue = 1;
    value.Next = &next;
    // Taken as text before the send, so nothing the handler does can alter the side it is compared
    // with.
    const std::string before = Show(value);

    SendEvent(toA, value);

    ASSERT_EQ(visits.size(), 1u);
    // The sender's value is still alive here, so a different address proves that the handler was
    // given another record.
    EXPECT_NE(visits[0].record, &value);
    EXPECT_EQ(Show(value), before);
    EXPECT_EQ(Show(next), Show(IntegerValue(2)));
}

// A link is connected when its handler is set; the target is not looked at.
// Sending on a link without a handler must simply do nothing.
TEST_F(ShareEvents, OnlyTheHandlerMakesALinkConnected) {
    // Static, because the handler is a lambda without captures and can reach only variables of
    // static storage.
    static int calls;
    static void* target;
    TPointLink noTarget;
    noTarget.Handler = [](void* t, TData&, std::uint16_t) {
        ++calls;
        target = t;
    };
    TPointLink noHandler;
    noHandler.Target = &a;

    for (const TSender& sender : senders) {
        SCOPED_TRACE(sender.name);
        calls = 0;
        // Starts as some address other than null, so the null found below must have been written
        // by the handler and cannot be left over.
        target = &calls;
        sender.send(noHandler);
        sender.send(TPointLink{});
        sender.send(noTarget);
        // Three sends but one call: the link with only a target and the empty link both stay
        // silent, while the link with only a handler runs and passes its null target along.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(target, nullptr);
    }
}

TEST_F(ShareEvents, MutedDispatchReachesNobody) {
    // The link to node a stays connected throughout, so the silence that follows comes from the
    // hooks alone.
    MuteDispatch();
    EXPECT_EQ(EventHook, &NoDispatch);
    EXPECT_EQ(PullHook, &NoDispatch);
    for (const TSender& sender : senders) {
        SCOPED_TRACE(sender.name);
        sender.send(toA);
    }
    EXPECT_TRUE(visits.empty());

    EnableDispatch();
    EXPECT_EQ(EventHook, &DispatchEvent);
    EXPECT_EQ(PullHook, &DispatchPull);
    // One visit in total also shows that the muted sends were dropped and not kept for later;
    // otherwise the four from above would turn up here too.
    SendNull(toA);
    EXPECT_EQ(visits.size(), 1u);
}

// Sends go through the hook, not straight to a dispatcher.
TEST_F(ShareEvents, EverySendPassesTheEventHook) {
    static const TPointLink* hookedLink;
    static std::vector<std::uint8_t> hookedKinds;
    // Statics keep their contents when the test is repeated in the same process, so both are reset
    // first.
    hookedLink = nullptr;
    hookedKinds.clear();
    // This hook only takes notes and does not call the dispatcher, which is why node a must see
    // nothing at the end.
    EventHook = [](const TPointLink& link, TData& data) {
        hookedLink = &link;
        hookedKinds.push_back(data.Kind);
    };
    SendEvent(toA, RealValue(1));
    SendInteger(toA, 1);
    SendString(toA, "x");
    SendNull(toA);
    // Comparing addresses shows that the hook receives the caller's own link and not a copy of it.
    EXPECT_EQ(hookedLink, &toA);
    EXPECT_EQ(hookedKinds, (std::vector<std::uint8_t>{dkReal, dkInteger, dkString, dkNull}));
    EXPECT_TRUE(visits.empty());
}

TEST_F(ShareEvents, RedirectsAreWalkedOneHandlerAfterAnotherOnTheSameRecord) {
    // Long enough that nested calls would be plain in the depth.
    std::vector<TNode> chain(1000);
    // The links hold addresses of vector elements, so the vector has its full size from the start
    // and must not grow afterwards.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        chain[i].visits = &visits;
        // The last node gets neither a redirect nor a link, so 999 redirects lead to 1000 visits
        // and the walk ends there.
        if (i + 1 < chain.size()) {
            chain[i].redirects = 1;
            MakeLink<&TNode::In>(0, chain[i].Out, &chain[i + 1]);
        }
    }
    TPointLink toFirst;
    MakeLink<&TNode::In>(0, toFirst, &chain[0]);

    SendInteger(toFirst, 5);

    ASSERT_EQ(visits.size(), chain.size());
    EXPECT_EQ(deepestNesting, 1);
    // Each handler runs at the same stack depth; a walk by recursion would
    // go deeper with every link.
    auto [low, high] = std::minmax_element(visits.begin(), visits.end(),
                                           [](const TVisit& x, const TVisit& y) { return x.frame < y.frame; });
    // The limit is far below what recursion needs: even a bare 4-byte return address for each of
    // the 999 steps would take almost 4000 bytes.
    EXPECT_LT(high->frame - low->frame, 1024);
    for (std::size_t i = 0; i < visits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(visits[i].node, &chain[i]);
        EXPECT_EQ(visits[i].record, visits[0].record);
        // The flag is gone before the next handler sees the value.
        EXPECT_EQ(ShowContent(visits[i].seen), Show(IntegerValue(5)));
    }
}

TEST_F(ShareEvents, ARedirectCarriesWhatTheHandlerChanged) {
    // Only the kind and the text are replaced. The number 1 from the send stays in its field, so
    // the value expected at b is a string that still carries IntValue 1.
    a.change = [](TData& data) {
        data.Kind = dkString;
        data.StrValue = "from a";
    };
    a.redirects = 1;
    MakeLink<&TNode::In>(0, a.Out, &b);
    SendInteger(toA, 1);
    // This has to be an ASSERT, since the second visit is read below and would not exist if the
    // walk had stopped at a.
    ASSERT_EQ(Order(), (std::vector<const TNode*>{&a, &b}));
    TData expected = StringValue("from a");
    expected.IntValue = 1;
    EXPECT_EQ(ShowContent(visits[1].seen), Show(expected));
}

TEST_F(ShareEvents, ARedirectToAnUnconnectedLinkEndsTheRunWithTheFlagCleared) {
    a.redirects = 1;  // a.Out stays unconnected
    TData value = IntegerValue(5);
    // Calls the dispatcher directly because it works on the record it is given; SendEvent would
    // work on a private copy, and the final state could not be looked at.
    DispatchEvent(toA, value);
    EXPECT_EQ(Order(), (std::vector<const TNode*>{&a}));
    // KindOf returns the whole kind byte, so a flag left behind would make this differ from
    // dkInteger.
    EXPECT_EQ(KindOf(value), dkInteger);
    EXPECT_EQ(value.IntValue, 5);
}

TEST_F(ShareEvents, ARedirectSetTwiceCancelsItself) {
    // The flag is 0x80, so adding it twice gives 0x100, which is 0 in a byte: the kind is back to
    // what it was. Node b is connected, so only the missing flag keeps the walk from reaching it.
    a.redirects = 2;
    MakeLink<&TNode::In>(0, a.Out, &b);
    for (std::uint8_t kind : {dkNull, dkInteger, dkString, dkType}) {
        SCOPED_TRACE(int(kind));
        visits.clear();
        TData value = LoadedValue(kind);
        DispatchEvent(toA, value);
        EXPECT_EQ(Order(), (std::vector<const TNode*>{&a}));
        EXPECT_EQ(KindOf(value), kind);
    }
}

TEST_F(ShareEvents, WithoutTheFlagTheRunStopsThoughTheOutputIsConnected) {
    a.change = [](TData& data) { data.IntValue = 6; };
    b.redirects = 1;  // never reached: a does not redirect
    MakeLink<&TNode::In>(0, a.Out, &b);
    TData value = IntegerValue(5);
    DispatchEvent(toA, value);
    EXPECT_EQ(Order(), (std::vector<const TNode*>{&a}));
    // The handler's 6 appears in the caller's value because a direct dispatch makes no copy.
    EXPECT_EQ(Show(value), Show(IntegerValue(6)));
}

// A handler reads its data input from the delivered value, which consumes
// it, then passes the value on as it arrived.
struct TReader {
    TPointLink Input;  // unconnected: the delivered value is read
    TPointLink Out;
    std::int32_t read = 0;
    void In(TData& data, std::uint16_t) {
        // The copy has to come first, as the read on the next line uses up the delivered value.
        TData saved = data;
        read = PullInteger(data, Input, 0);
        // Puts the saved value back and then marks it for Out. Keep this last: a later change to
        // the record would travel on to the next handler.
        PassOn(data, Out, saved);
    }
};

TEST_F(ShareEvents, PassOnHandsTheNextHandlerTheValueAsItArrived) {
    TReader reader;
    TPointLink toReader;
    MakeLink<&TReader::In>(0, toReader, &reader);
    MakeLink<&TNode::In>(0, reader.Out, &b);
    TData second = IntegerValue(2);
    TData first = IntegerValue(1);
    // The chained second value makes the restoring visible: b must get 1 with its Next still
    // pointing to 2, although the reader has already consumed the 1.
    first.Next = &second;

    SendEvent(toReader, first);

    EXPECT_EQ(reader.read, 1);
    // The reader writes no visit of its own, so b stands alone in the list.
    ASSERT_EQ(Order(), (std::vector<const TNode*>{&b}));
    EXPECT_EQ(ShowContent(visits[0].seen), Show(first));
}

// ---- Links -----------------------------------------------------------------

TEST_F(ShareEvents, MakeLinkWiresHandlerTargetAndIndex) {
    static void* target;
    static std::uint16_t index;
    int object = 0;
    TPointLink link;
    MakeLink(
        7, link,
        [](void* t, TData&, std::uint16_t i) {
            target = t;
            index = i;
        },
        &object);
    SendNull(link);
    EXPECT_EQ(target, &object);
    EXPECT_EQ(index, 7);

    // Wires the same link again, which must replace handler, target and index together. 0xFFFF is
    // the largest 16-bit index, so a narrower type anywhere on the way would lose part of it.
    MakeLink<&TNode::In>(0xFFFF, link, &a);
    SendNull(link);
    ASSERT_EQ(Order(), (std::vector<const TNode*>{&a}));
    EXPECT_EQ(visits[0].index, 0xFFFF);
}

// Both handlers have the same signature and class, so only the template argument tells them apart;
// the journal records which one really ran.
struct TTwoInputs {
    std::string journal;
    void First(TData& data, std::uint16_t) { journal += "first " + std::to_string(data.IntValue) + ";"; }
    void Second(TData& data, std::uint16_t) { journal += "second " + std::to_string(data.IntValue) + ";"; }
};

TEST_F(ShareEvents, EachMemberHandlerGetsItsOwnEntry) {
    TTwoInputs element;
    TPointLink toFirst, toSecond;
    MakeLink<&TTwoInputs::First>(0, toFirst, &element);
    MakeLink<&TTwoInputs::Second>(0, toSecond, &element);
    // Sent in the reverse order of the wiring, so mixed-up entries would show in the words and not
    // only in the numbers.
    SendInteger(toSecond, 2);
    SendInteger(toFirst, 1);
    EXPECT_EQ(element.journal, "second 2;first 1;");
}

// Takes up the start of the derived object. The words are zero so that a stray write into them can
// be seen.
struct TPadding {
    std::int64_t words[3] = {};
};

struct TListener {
    const TListener* self = nullptr;
    std::int32_t value = 0;
    void In(TData& data, std::uint16_t) {
        self = this;
        value = data.IntValue;
    }
};

// The handler lives in a base that does not start the object.
struct TDerivedListener : TPadding, TListener {};

TEST_F(ShareEvents, AMemberHandlerOfALaterBaseRunsOnThatBase) {
    TDerivedListener element;
    const TListener* base = &element;
    // Both sides go through void pointers on purpose: compared as typed pointers, the derived
    // address would first be converted to the base and the two would always be equal. The check
    // makes sure that the base really lies at an offset.
    ASSERT_NE(static_cast<const void*>(base), static_cast<const void*>(&element));

    TPointLink link;
    MakeLink<&TDerivedListener::In>(0, link, &element);
    // The link must hold the adjusted address, because the handler receives it as an untyped
    // pointer and nothing can correct it later.
    EXPECT_EQ(link.Target, base);
    SendInteger(link, 4);

    EXPECT_EQ(element.self, base);
    EXPECT_EQ(element.value, 4);
    // Had the handler run on the start of the object, its writes to self and value would have
    // landed in these words.
    for (std::int64_t word : element.words) EXPECT_EQ(word, 0);
}

// ---- Start-up procedures --------------------------------------------------------

class ShareInitProcs : public testing::Test {
protected:
    // The list belongs to the whole process and its entries point to locals of the tests, so it is
    // emptied on both sides of each test.
    void SetUp() override { InitProcs.clear(); }
    void TearDown() override { InitProcs.clear(); }
};

struct TStarter {
    std::string* journal;
    std::string name;
    int adds = 0;  // procedures this one adds while it runs
    // The entries made from these elements hold their addresses, so the vector must not grow
    // between adding them and running them.
    std::vector<TStarter>* added = nullptr;

    void Start() {
        *journal += name + ";";
        for (int i = 0; i < adds; ++i) AddInitProc(MethodOf<&TStarter::Start>(&(*added)[i]));
    }
};

TEST_F(ShareInitProcs, RunInOrderIncludingThoseAddedMeanwhileThenTheListIsEmpty) {
    std::string journal;
    // Enough additions that the list has to grow while it is being run.
    std::vector<TStarter> late;
    std::string expectedLate;
    for (int i = 0; i < 100; ++i) {
        // The vector may still move its elements here, since their addresses are first taken when
        // the first starter runs.
        late.push_back({&journal, "late" + std::to_string(i)});
        expectedLate += late.back().name + ";";
    }
    // Adds its 100 procedures while the second one is still waiting, so they line up behind it:
    // first, second, late0 and so on up to late99.
    TStarter first{&journal, "first", 100, &late};
    TStarter second{&journal, "second"};
    AddInitProc(MethodOf<&TStarter::Start>(&first));
    AddInitProc(MethodOf<&TStarter::Start>(&second));

    RunInitProcs();

    EXPECT_EQ(journal, "first;second;" + expectedLate);
    EXPECT_TRUE(InitProcs.empty());

    journal.clear();
    RunInitProcs();
    EXPECT_EQ(journal, "");
}

// A procedure that runs the list again, as opening the trace window does.
struct TReentrantStarter {
    std::string* journal;
    int runs = 0;
    void Start() {
        *journal += "reentrant;";
        if (++runs < 10) RunInitProcs();  // bounded: the fault recursed without end
    }
};

TEST_F(ShareInitProcs, ARunFromInsideAProcedureRunsEachPendingProcedureOnce) {
    std::string journal;
    TStarter before{&journal, "before"};
    TReentrantStarter reentrant{&journal};
    TStarter after{&journal, "after"};
    TStarter last{&journal, "last"};
    // One procedure stands before the reentrant one and two after it. Whichever run takes up the
    // last two, each name may appear just once; a nested run that started over would repeat the
    // first.
    AddInitProc(MethodOf<&TStarter::Start>(&before));
    AddInitProc(MethodOf<&TReentrantStarter::Start>(&reentrant));
    AddInitProc(MethodOf<&TStarter::Start>(&after));
    AddInitProc(MethodOf<&TStarter::Start>(&last));

    RunInitProcs();

    EXPECT_EQ(journal, "before;reentrant;after;last;");
    EXPECT_EQ(reentrant.runs, 1);
    EXPECT_TRUE(InitProcs.empty());
}

TEST_F(ShareInitProcs, ALaterRunFindsOnlyWhatWasAddedSince) {
    std::string journal;
    TStarter early{&journal, "early"};
    TStarter later{&journal, "later"};
    AddInitProc(MethodOf<&TStarter::Start>(&early));
    RunInitProcs();
    AddInitProc(MethodOf<&TStarter::Start>(&later));
    RunInitProcs();
    // Had the first run left its entry in the list, the journal would read early twice.
    EXPECT_EQ(journal, "early;later;");
}

// The process starts muted and with no start-up procedures. Only a fresh
// process shows it; the child reports through its exit code.
TEST(ShareStartDeathTest, AFreshProcessStartsMutedWithNoInitProcs) {
    // Each failed check sets its own bit, so exit code 5 would mean the event hook and the list.
    // GoogleTest runs suites whose names end in DeathTest before the others, which matters when
    // the child is forked and inherits the state of this process.
    EXPECT_EXIT(
        {
            int failures = 0;
            if (EventHook != &NoDispatch) failures |= 1;
            if (PullHook != &NoDispatch) failures |= 2;
            if (!InitProcs.empty()) failures |= 4;
            std::_Exit(failures);
        },
        testing::ExitedWithCode(0), "");
}

// ---- Building values --------------------------------------------------------------

TEST(ShareValues, BuildersSetTheKindAndDropRedirectAndNext) {
    TPointLink link;
    TData next;
    struct Case {
        const char* name;
        void (*build)(TData& data);
        std::uint8_t kind;
    };
    const Case cases[] = {
        {"SetNull", [](TData& d) { SetNull(d); }, dkNull},
        {"SetInteger", [](TData& d) { SetInteger(d, 3); }, dkInteger},
        {"SetString", [](TData& d) { SetString(d, "s"); }, dkString},
        {"SetBitmap", [](TData& d) { SetBitmap(d, nullptr); }, dkBitmap},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Starts with a flagged real and both pointers set, so anything a builder forgets to reset
        // stays visible.
        TData data = LoadedValue(dkReal | RedirectFlag);
        data.Redirect = &link;
        data.Next = &next;
        test.build(data);
        EXPECT_EQ(KindOf(data), test.kind);
        EXPECT_EQ(data.Redirect, nullptr);
        EXPECT_EQ(data.Next, nullptr);
    }
}

TEST(ShareValues, BuildersStoreTheirValue) {
    TData data;
    // The smallest 32-bit integer is written as a difference because 2147483648 alone does not fit
    // an int.
    SetInteger(data, -2147483647 - 1);
    EXPECT_EQ(data.IntValue, -2147483647 - 1);

    AnsiString text("shared text");
    SetString(data, text);
    // Equal buffer addresses, not merely equal text, show that the string is shared.
    EXPECT_EQ(data.StrValue.c_str(), text.c_str());

    kol::TBitmap bitmap(1, 1);
    SetBitmap(data, &bitmap);
    EXPECT_EQ(data.RefValue, &bitmap);
    // A reference is not an integer.
    EXPECT_EQ(DataToInteger(data), 0);
}

TEST(ShareValues, IsNullAndKindOfReadTheWholeKindByte) {
    struct Case {
        std::uint8_t kind;
        bool null;
    };
    // 0x80 is the null kind with the redirect flag added. It does not count as null, because the
    // byte is compared whole.
    for (const Case test :
         {Case{0x00, true}, Case{0x01, false}, Case{0x80, false}, Case{0x81, false}, Case{0xFF, false}}) {
        SCOPED_TRACE(int(test.kind));
        TData data = LoadedValue(test.kind);
        EXPECT_EQ(IsNull(data), test.null);
        EXPECT_EQ(KindOf(data), test.kind);
    }
}

TEST(ShareValues, SetRedirectAddsTheFlagModulo256AndReferencesTheLink) {
    struct Case {
        std::uint8_t before, after;
    };
    TPointLink link;
    // The flag is added, not merged in: 0x81 + 0x80 = 0x101 leaves 0x01, and 0xFF + 0x80 = 0x17F
    // leaves 0x7F. A bitwise OR would have kept 0x81 and 0xFF.
    for (const Case test : {Case{0x00, 0x80}, Case{0x01, 0x81}, Case{0x16, 0x96}, Case{0x81, 0x01}, Case{0xFF, 0x7F}}) {
        SCOPED_TRACE(int(test.before));
        TData data = LoadedValue(test.before);
        // Built like the input but with the new kind byte, so apart from the kind and the link
        // every slot shown must be unchanged.
        TData expected = LoadedValue(test.after);
        expected.Redirect = &link;
        SetRedirect(data, link);
        EXPECT_EQ(Show(data), Show(expected));
    }
}

TEST(ShareValues, PassOnRestoresTheSavedValueAndRedirectsIt) {
    TPointLink link, elsewhere;
    TData next;
    TData saved = LoadedValue(dkString);
    saved.Next = &next;
    // A saved value may bring a link of its own; the one given to PassOn has to replace it.
    saved.Redirect = &elsewhere;
    TData data = IntegerValue(9);

    PassOn(data, link, saved);

    TData expected = saved;
    expected.Kind = dkString | RedirectFlag;
    expected.Redirect = &link;
    EXPECT_EQ(Show(data), Show(expected));
    EXPECT_EQ(data.StrValue.c_str(), saved.StrValue.c_str());
}

}  // namespace
