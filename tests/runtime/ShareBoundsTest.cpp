// The dispatcher's bounds: events and pulls nested past the stack they may
// take, and one send walking through too many redirects, are dropped as on
// an unconnected link, whatever cycle of links leads there; the first drop
// of a process is said once on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ShareTestSupport.h"
#include "platform/kol/Bitmap.h"
#include "runtime/Share.h"

using namespace sharetest;

namespace {

// Fans each event out to its outputs, each a nested send, as a hub does.
struct TFanOut {
    std::vector<TPointLink> Out;
    int Calls = 0;
    explicit TFanOut(std::size_t outputs = 1) : Out(outputs) {}
    void Fire(TData& data, std::uint16_t) {
        ++Calls;
        for (TPointLink link : Out) SendEvent(link, data);
    }
};

// Passes each event on through its output, as a trace element does.
struct TPassOn {
    TPointLink Out;
    int Calls = 0;
    void Pass(TData& data, std::uint16_t) {
        ++Calls;
        SetRedirect(data, Out);
    }
};

// A value output that pulls its own input and adds one, as a point pulls its
// coordinates.
struct TPlusOne {
    TPointLink In;
    std::int32_t Default = 0;
    int Calls = 0;
    void Get(TData& data, std::uint16_t) {
        ++Calls;
        SetInteger(data, PullInteger(data, In, Default) + 1);
    }
};

// Notes what reaches it.
struct TSink {
    int Calls = 0;
    TData Last;
    void Take(TData& data, std::uint16_t) {
        ++Calls;
        Last = data;
    }
    void Give(TData& data, std::uint16_t) {
        ++Calls;
        SetInteger(data, 99);
    }
};

class ShareBounds : public DispatchOn {
protected:
    // The process's one line on standard error is not what these tests
    // look at: the death tests below do.
    void SetUp() override {
        DispatchOn::SetUp();
        previousNamer = SetLinkNamer(nullptr);
    }
    void TearDown() override {
        SetLinkNamer(previousNamer);
        DispatchOn::TearDown();
    }

    // One more event along a fresh link: it arrives, so no depth is left
    // over from what ran before.
    void ExpectDispatchStillWorks() {
        TSink sink;
        TPointLink link;
        MakeLink<&TSink::Take>(0, link, &sink);
        SendInteger(link, 3);
        TPlusOne reader;
        MakeLink<&TSink::Give>(0, reader.In, &sink);
        TData delivered;
        EXPECT_EQ(PullInteger(delivered, reader.In, 0), 99);
        EXPECT_EQ(sink.Calls, 2);
    }

    TLinkNamer previousNamer = nullptr;
};

// Far more levels than any schema nests on purpose, in every build.
constexpr int EnoughLevels = 1000;

TEST_F(ShareBounds, AHubLinkedToItselfNestsDeepAndStops) {
    TFanOut hub;
    MakeLink<&TFanOut::Fire>(0, hub.Out[0], &hub);
    TPointLink start;
    MakeLink<&TFanOut::Fire>(0, start, &hub);
    SendInteger(start, 1);
    int levels = hub.Calls;
    EXPECT_GT(levels, EnoughLevels);
    // Again, from the top: every level was given back.
    hub.Calls = 0;
    SendInteger(start, 1);
    EXPECT_EQ(hub.Calls, levels);
    ExpectDispatchStillWorks();
}

TEST_F(ShareBounds, TwoHubsFeedingEachOtherStopToo) {
    TFanOut a, b;
    MakeLink<&TFanOut::Fire>(0, a.Out[0], &b);
    MakeLink<&TFanOut::Fire>(0, b.Out[0], &a);
    SendNull(b.Out[0]);
    EXPECT_GT(a.Calls + b.Calls, EnoughLevels);
    EXPECT_LE(a.Calls - b.Calls, 1);
    EXPECT_GE(a.Calls - b.Calls, 0);
    ExpectDispatchStillWorks();
}

// Only the events that would go too deep are dropped: at every level above
// the deepest, the hub's other outputs still fire.
TEST_F(ShareBounds, TheOtherOutputsOfEveryLevelStillFire) {
    TFanOut hub(2);
    TSink sink;
    MakeLink<&TFanOut::Fire>(0, hub.Out[0], &hub);
    MakeLink<&TSink::Take>(0, hub.Out[1], &sink);
    SendString(hub.Out[0], "v");
    EXPECT_GT(hub.Calls, EnoughLevels);
    EXPECT_EQ(sink.Calls, hub.Calls - 1);
    EXPECT_EQ(sink.Last.Kind, dkString);
    EXPECT_EQ(sink.Last.StrValue.str(), "v");
}

TEST_F(ShareBounds, AnAcyclicChainDeeperThanTheBoundEndsThere) {
    // As many as a schema of 70,000 hubs in a row: none overflows the stack.
    std::vector<TFanOut> hubs(70000);
    for (std::size_t i = 0; i + 1 < hubs.size(); ++i) MakeLink<&TFanOut::Fire>(0, hubs[i].Out[0], &hubs[i + 1]);
    TPointLink start;
    MakeLink<&TFanOut::Fire>(0, start, &hubs[0]);
    SendNull(start);
    auto reached = static_cast<std::size_t>(
        std::find_if(hubs.begin(), hubs.end(), [](const TFanOut& h) { return h.Calls == 0; }) - hubs.begin());
    EXPECT_GT(reached, static_cast<std::size_t>(EnoughLevels));
    EXPECT_LT(reached, hubs.size());
    EXPECT_TRUE(std::all_of(hubs.begin() + static_cast<std::ptrdiff_t>(reached), hubs.end(),
                            [](const TFanOut& h) { return h.Calls == 0; }));
    ExpectDispatchStillWorks();
}

TEST_F(ShareBounds, ARedirectCycleWalksTheBoundAndEnds) {
    struct Case {
        const char* name;
        std::size_t elements;
    };
    for (Case c : {Case{"one element passing on to itself", 1}, Case{"three in a ring", 3}}) {
        SCOPED_TRACE(c.name);
        std::vector<TPassOn> ring(c.elements);
        for (std::size_t i = 0; i < ring.size(); ++i)
            MakeLink<&TPassOn::Pass>(0, ring[i].Out, &ring[(i + 1) % ring.size()]);
        SendInteger(ring.back().Out, 5);
        int calls = 0;
        for (const TPassOn& e : ring) calls += e.Calls;
        EXPECT_EQ(calls, static_cast<int>(MaxWalkHops));
        ExpectDispatchStillWorks();
    }
}

TEST_F(ShareBounds, AnAcyclicRedirectChainLongerThanTheBoundEndsThere) {
    std::vector<TPassOn> chain(MaxWalkHops + 2);
    TSink sink;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) MakeLink<&TPassOn::Pass>(0, chain[i].Out, &chain[i + 1]);
    MakeLink<&TSink::Take>(0, chain.back().Out, &sink);
    TPointLink start;
    MakeLink<&TPassOn::Pass>(0, start, &chain[0]);
    TData value = IntegerValue(4);
    SendEvent(start, value);
    EXPECT_EQ(chain[MaxWalkHops - 1].Calls, 1);
    EXPECT_EQ(chain[MaxWalkHops].Calls, 0);
    EXPECT_EQ(sink.Calls, 0);
    // The first handler counts as a hop too: a walk of exactly the bound,
    // the sink included, reaches its end.
    TPointLink nearEnd;
    MakeLink<&TPassOn::Pass>(0, nearEnd, &chain[3]);
    SendEvent(nearEnd, value);
    EXPECT_EQ(sink.Calls, 1);
    EXPECT_EQ(ShowContent(sink.Last), ShowContent(value));
}

// Each send walks its own hops: a hub's outputs each start afresh.
TEST_F(ShareBounds, EverySendCountsItsOwnHops) {
    std::vector<TPassOn> chain(MaxWalkHops - 1);
    TSink sink;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) MakeLink<&TPassOn::Pass>(0, chain[i].Out, &chain[i + 1]);
    MakeLink<&TSink::Take>(0, chain.back().Out, &sink);
    TFanOut hub(3);
    for (TPointLink& out : hub.Out) MakeLink<&TPassOn::Pass>(0, out, &chain[0]);
    TPassOn before;
    MakeLink<&TFanOut::Fire>(0, before.Out, &hub);
    TPointLink start;
    MakeLink<&TPassOn::Pass>(0, start, &before);
    SendNull(start);
    EXPECT_EQ(sink.Calls, 3);
}

TEST_F(ShareBounds, APullOfItselfFallsBackAtTheBound) {
    TPlusOne point;
    point.Default = 7;
    MakeLink<&TPlusOne::Get>(0, point.In, &point);
    TPointLink consumer;
    MakeLink<&TPlusOne::Get>(0, consumer, &point);
    TData delivered;
    // The deepest pull takes the default, 7; every level adds one.
    std::int32_t value = PullInteger(delivered, consumer, 0);
    EXPECT_GT(point.Calls, EnoughLevels);
    EXPECT_EQ(value, 7 + point.Calls);
    ExpectDispatchStillWorks();
}

// As if the stack that dispatch may take were used up where the test runs.
class TStackUsedUp {
public:
    TStackUsedUp() : saved_(share_detail::StackFloor) { share_detail::StackFloor = share_detail::StackHere() + 1; }
    ~TStackUsedUp() { share_detail::StackFloor = saved_; }
    TStackUsedUp(const TStackUsedUp&) = delete;
    TStackUsedUp& operator=(const TStackUsedUp&) = delete;

private:
    std::uintptr_t saved_;
};

TEST_F(ShareBounds, AnEventPastTheBoundReachesNobody) {
    TSink sink;
    TPointLink link;
    MakeLink<&TSink::Take>(0, link, &sink);
    {
        TStackUsedUp full;
        SendInteger(link, 1);
        SendString(link, "s");
        SendNull(link);
        SendEvent(link, IntegerValue(2));
        TData value = IntegerValue(3);
        EventHook(link, value);
    }
    EXPECT_EQ(sink.Calls, 0);
    ExpectDispatchStillWorks();
}

// A pull made past the bound gives what the same pull gives on an
// unconnected link, and leaves the delivered value as that one does.
struct TPullCase {
    const char* name;
    // The pull, through link, with the delivered value; its result as text.
    std::string (*pull)(TData& delivered, const TPointLink& link);
    TData (*delivered)();
};

std::string PullIntegerWithDefault(TData& d, const TPointLink& l) { return std::to_string(PullInteger(d, l, 7)); }
std::string PullIntegerOfDelivered(TData& d, const TPointLink& l) { return std::to_string(PullInteger(d, l, 0)); }
std::string PullStringOfDelivered(TData& d, const TPointLink& l) { return PullString(d, l, "").str(); }
std::string PullStringWithDefault(TData& d, const TPointLink& l) { return PullString(d, l, "default").str(); }
std::string PullBitmapOfDelivered(TData& d, const TPointLink& l) {
    kol::TBitmap* bitmap = PullBitmap(d, l, nullptr);
    return bitmap ? std::to_string(bitmap->Width()) : "null";
}
std::string PullLinkIntegerAlone(TData&, const TPointLink& l) { return std::to_string(PullLinkInteger(l)); }

TData DeliveredInteger() { return IntegerValue(5); }
TData DeliveredString() { return StringValue("delivered"); }
TData DeliveredBitmap() {
    static kol::TBitmap bitmap(3, 1);
    return ReferenceValue(dkBitmap, &bitmap);
}

class ShareBoundsPull : public ShareBounds, public testing::WithParamInterface<TPullCase> {
protected:
    struct TOutcome {
        std::string Result, DeliveredAfter;
    };
    TOutcome Pull(bool connected) {
        TPointLink link;
        if (connected) MakeLink<&TSink::Give>(0, link, &provider);
        TData delivered = GetParam().delivered();
        std::string result = GetParam().pull(delivered, link);
        return {result, ShowContent(delivered)};
    }
    TSink provider;
};

TEST_P(ShareBoundsPull, PastTheBoundFallsBackAsAnUnconnectedLink) {
    TOutcome unconnected = Pull(false);
    TOutcome past;
    {
        TStackUsedUp full;
        past = Pull(true);
    }
    EXPECT_EQ(provider.Calls, 0);
    EXPECT_EQ(past.Result, unconnected.Result);
    EXPECT_EQ(past.DeliveredAfter, unconnected.DeliveredAfter);
    // Within the bound the same pull reaches its provider.
    Pull(true);
    EXPECT_EQ(provider.Calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Pulls, ShareBoundsPull,
                         testing::Values(TPullCase{"PullIntegerWithDefault", PullIntegerWithDefault, DeliveredInteger},
                                         TPullCase{"PullIntegerOfDelivered", PullIntegerOfDelivered, DeliveredInteger},
                                         TPullCase{"PullStringOfDelivered", PullStringOfDelivered, DeliveredString},
                                         TPullCase{"PullStringWithDefault", PullStringWithDefault, DeliveredString},
                                         TPullCase{"PullBitmapOfDelivered", PullBitmapOfDelivered, DeliveredBitmap},
                                         TPullCase{"PullLinkInteger", PullLinkIntegerAlone, DeliveredInteger}),
                         [](const testing::TestParamInfo<TPullCase>& info) { return std::string(info.param.name); });

// A handler that throws leaves no level taken behind it.
TEST_F(ShareBounds, LevelsLeftByAnExceptionAreGivenBack) {
    struct TThrower {
        TPointLink Down;
        int Calls = 0;
        void Dive(TData& data, std::uint16_t) {
            if (++Calls == 100) throw std::runtime_error("deep");
            SendEvent(Down, data);
        }
    } thrower;
    MakeLink<&TThrower::Dive>(0, thrower.Down, &thrower);
    for (int i = 0; i < 50; ++i) {
        thrower.Calls = 0;
        EXPECT_THROW(SendNull(thrower.Down), std::runtime_error);
    }
    TFanOut hub;
    MakeLink<&TFanOut::Fire>(0, hub.Out[0], &hub);
    SendNull(hub.Out[0]);
    EXPECT_GT(hub.Calls, EnoughLevels);
}

// ---- The line on standard error ---------------------------------------------------

std::string NameOfLink(const TPointLink&) { return "Probe.Fire"; }

void CycleOfHubs() {
    TFanOut hub;
    MakeLink<&TFanOut::Fire>(0, hub.Out[0], &hub);
    SendNull(hub.Out[0]);
}

void CycleOfRedirects() {
    TPassOn pass;
    MakeLink<&TPassOn::Pass>(0, pass.Out, &pass);
    SendNull(pass.Out);
}

void CycleOfPulls() {
    TPlusOne point;
    MakeLink<&TPlusOne::Get>(0, point.In, &point);
    PullLinkInteger(point.In);
}

// The lines of the runtime's own in what a child wrote on standard error,
// which also has the toolkit's.
std::string OwnLines(const std::string& stderrText) {
    std::string own;
    std::size_t at = 0;
    while (at < stderrText.size()) {
        std::size_t end = stderrText.find('\n', at);
        end = end == std::string::npos ? stderrText.size() : end + 1;
        if (stderrText.compare(at, 7, "zelmo: ") == 0) own.append(stderrText, at, end - at);
        at = end;
    }
    return own;
}

struct TLineCase {
    const char* name;
    void (*cycle)();
    bool named;
    const char* line;
};

class ShareBoundsLineDeathTest : public testing::TestWithParam<TLineCase> {};

TEST_P(ShareBoundsLineDeathTest, TheFirstDropIsSaidOnceWithItsPlace) {
    const TLineCase& c = GetParam();
    EXPECT_EXIT(
        {
            EnableDispatch();
            if (c.named) SetLinkNamer(NameOfLink);
            // Each of the three a few times: only the first drop is said.
            for (int i = 0; i < 3; ++i) c.cycle();
            for (int i = 0; i < 2; ++i) {
                CycleOfHubs();
                CycleOfRedirects();
                CycleOfPulls();
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::ResultOf(OwnLines, testing::StrEq(c.line)));
}

INSTANTIATE_TEST_SUITE_P(
    Drops, ShareBoundsLineDeathTest,
    testing::Values(TLineCase{"NestedEvents", CycleOfHubs, true,
                              "zelmo: dropped an event to Probe.Fire: events and pulls nested in one another used up "
                              "the 2048 KiB of stack they may take (a cycle of links, or a chain too long); later "
                              "drops are not reported\n"},
                    TLineCase{"NestedPulls", CycleOfPulls, true,
                              "zelmo: dropped a pull from Probe.Fire: events and pulls nested in one another used up "
                              "the 2048 KiB of stack they may take (a cycle of links, or a chain too long); later "
                              "drops are not reported\n"},
                    TLineCase{"LongWalk", CycleOfRedirects, true,
                              "zelmo: dropped an event to Probe.Fire: one event passed on through more than 65536 "
                              "handlers (a cycle of links, or a chain too long); later drops are not reported\n"},
                    TLineCase{"Unnamed", CycleOfHubs, false,
                              "zelmo: dropped an event: events and pulls nested in one another used up the 2048 KiB "
                              "of stack they may take (a cycle of links, or a chain too long); later drops are not "
                              "reported\n"}),
    [](const testing::TestParamInfo<TLineCase>& info) { return std::string(info.param.name); });

// The namer is asked about the link that was dropped, and only once.
TEST(ShareBoundsNamerDeathTest, IsAskedAboutTheDroppedLinkOnce) {
    EXPECT_EXIT(
        {
            static int asked = 0;
            EnableDispatch();
            SetLinkNamer([](const TPointLink& link) {
                ++asked;
                return std::string(link.Index == 3 ? "the dropped link" : "another link");
            });
            TPassOn pass;
            MakeLink<&TPassOn::Pass>(3, pass.Out, &pass);
            for (int i = 0; i < 3; ++i) SendNull(pass.Out);
            std::fprintf(stderr, "asked %d\n", asked);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        testing::AllOf(testing::HasSubstr("to the dropped link: one event passed on"),
                       testing::EndsWith("\nasked 1\n")));
}

}  // namespace
