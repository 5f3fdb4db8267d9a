// The point element's packed value and the hub's fan-out.
#include <algorithm>

#include "elements/draw/zeHub.h"
#include "elements/draw/zeImg_Rectangle.h"
#include "elements/draw/zePointXY.h"
#include "tests/elements/draw/DrawFixture.h"

namespace {

using namespace drawtest;

using Point = DrawTest;
using Hub = DrawTest;

// The argument is copied first because Point writes its answer into the object it is handed. The
// two checks here run for every caller, so each test that uses this also proves that the result is
// a lone integer with no chain left hanging on it.
std::int32_t PointOf(TZEPointXY& point, const TData& consumersValue = {}) {
    TData value = consumersValue;
    point.Point(value, 0);
    EXPECT_EQ(value.Kind, dkInteger);
    EXPECT_EQ(value.Next, nullptr);
    return value.IntValue;
}

// Y fills the high half and X the low half: 150 * 65536 + 250 = 9830650. A negative X must not
// borrow from Y, so (-1, 0) gives 65535 and not -1.
TEST_F(Point, PacksXLowAndYHighKeepingSixteenBitsOfEach) {
    const struct {
        std::int32_t x, y, packed;
    } cases[] = {
        {10, 10, 655370},     // 0x000A000A
        {250, 150, 9830650},  // 0x009600FA
        {-1, 0, 65535},       // decoded as (-1, 0)
        {70000, 0, 4464},     // 70000 - 65536
        {0, -1, static_cast<std::int32_t>(0xFFFF0000u)},
        {-32768, 32767, 0x7FFF8000},
    };
    for (const auto& c : cases) {
        TZEPointXY point;
        point.X = c.x;
        point.Y = c.y;
        EXPECT_EQ(PointOf(point), c.packed) << c.x << ", " << c.y;
    }
}

// Both providers log their name when asked, so Seen gives the order of the pulls.
TEST_F(Point, AsksYBeforeXAndNeverTakesTheConsumersValue) {
    TZEPointXY point;
    FillLink<&TValue::Get>(point.XLink, Value("X", 3));
    FillLink<&TValue::Get>(point.YLink, Value("Y", 4));
    EXPECT_EQ(PointOf(point, Integer(99)), Packed(3, 4));
    EXPECT_EQ(Seen, (std::vector<std::string>{"Y", "X"}));

    // Unlinked with zero properties, the consumer's chain still stays out.
    TZEPointXY bare;
    // Two different non-zero values, so taking either one as X or Y would make the result differ
    // from 0.
    TChain consumers({Integer(5), Integer(6)});
    EXPECT_EQ(PointOf(bare, consumers.Head()), 0);
}

// A receiver that takes two values from its copy of a chained value.
struct TConsumer {
    TPointLink Input;
    // Each pull moves data one step along its chain, so 1, 2, 3 gives a = 1 and b = 2. The pulls
    // are separate statements because the order of evaluation inside one expression is not fixed.
    void Take(TData& data, std::uint16_t) {
        std::int32_t a = PullInteger(data, Input, 0);
        std::int32_t b = PullInteger(data, Input, 0);
        Seen.push_back("consumer " + std::to_string(a) + " " + std::to_string(b));
    }
};

TEST_F(Hub, EachOutputsWholeRunEndsBeforeTheNextFires) {
    TBitmapSource target;
    TZEImg_Rectangle rectangle;
    rectangle.Point2 = Packed(20, 20);
    FillLink<&TBitmapSource::Bitmap>(rectangle.Bitmap, &target);
    FillLink<&TProbe::Record>(rectangle.OnDraw, Probe("rectangle OnDraw"));
    TZEHub hub;
    hub.SetOutCount(2);
    FillLink<&TZEImg_Rectangle::Draw>(hub.OnEvent[0], &rectangle);
    FillLink<&TProbe::Record>(hub.OnEvent[1], Probe("second"));
    Send<&TZEHub::Fire>(&hub, Integer(7));
    // "Bitmap" is logged when the rectangle pulls its target, inside the first output's call. Both
    // probes still report 7, whatever the rectangle's own inputs took.
    EXPECT_EQ(Seen, (std::vector<std::string>{"Bitmap", "rectangle OnDraw 7", "second 7"}));
}

TEST_F(Hub, EveryOutputSeesTheValueAsItArrived) {
    TZEHub hub;
    hub.SetOutCount(3);
    TConsumer consumer;
    TProbe* last = Probe("last");
    FillLink<&TConsumer::Take>(hub.OnEvent[0], &consumer);
    FillLink<&TConsumer::Take>(hub.OnEvent[1], &consumer);
    FillLink<&TProbe::Record>(hub.OnEvent[2], last);
    TChain incoming({Integer(1), Integer(2), Integer(3)});
    TData value = incoming.Head();
    // Called directly and not through Send, so that the caller's own value can be inspected
    // afterwards.
    hub.Fire(value, 0);
    EXPECT_EQ(Seen, (std::vector<std::string>{"consumer 1 2", "consumer 1 2", "last 1"}));
    // Compares addresses: the last output gets the original chain, although two consumers have
    // already walked along it.
    EXPECT_EQ(last->Last.Next, incoming.At(1));
    // Fire itself neither changes nor redirects what it got.
    EXPECT_EQ(value.Kind, dkInteger);
    EXPECT_EQ(value.IntValue, 1);
    EXPECT_EQ(value.Next, incoming.At(1));
}

TEST_F(Hub, FiresNothingWithoutOutputs) {
    TZEHub fresh;
    TData value = Integer(1);
    fresh.Fire(value, 0);
    TZEHub none;
    none.SetOutCount(0);
    none.Fire(value, 0);
    EXPECT_EQ(fresh.OutCount, 0);
    EXPECT_TRUE(none.OnEvent.empty());
    EXPECT_TRUE(Seen.empty());
}

TEST_F(Hub, ResizingKeepsTheLinksThatRemainAndSkipsUnconnectedOnes) {
    TZEHub hub;
    hub.SetOutCount(1);
    FillLink<&TProbe::Record>(hub.OnEvent[0], Probe("first"));
    hub.SetOutCount(3);
    // Slot 1 stays unlinked on purpose, so Fire has to step over a gap to reach the third probe.
    FillLink<&TProbe::Record>(hub.OnEvent[2], Probe("third"));
    EXPECT_EQ(hub.OutCount, 3);
    Send<&TZEHub::Fire>(&hub, Integer(5));
    EXPECT_EQ(Seen, (std::vector<std::string>{"first 5", "third 5"}));

    Seen.clear();
    // Shrinking drops slot 2 together with its link, so "third" falls silent while "first" keeps
    // working.
    hub.SetOutCount(1);
    Send<&TZEHub::Fire>(&hub, Integer(6));
    EXPECT_EQ(Seen, (std::vector<std::string>{"first 6"}));
}

TEST_F(Hub, AboveTwoHundredFiftyFiveOutputsEveryLinkExistsAndTheFirst255Fire) {
    TZEHub hub;
    // The count stops at 255 while the link array takes the full size. Cut to one byte, 300 would
    // have become 44.
    hub.SetOutCount(300);
    ASSERT_EQ(hub.OnEvent.size(), 300u);
    EXPECT_EQ(hub.OutCount, 255);
    TProbe* served = Probe("served");
    TProbe* beyond = Probe("beyond");
    for (std::size_t i = 0; i < 300; ++i) FillLink<&TProbe::Record>(hub.OnEvent[i], i < 255 ? served : beyond);
    Send<&TZEHub::Fire>(&hub, Integer(1));
    EXPECT_EQ(Seen.size(), 255u);
    // Together with the total of 255 this shows that no link from index 255 upwards fired.
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "served 1"), 255);

    hub.SetOutCount(256);
    EXPECT_EQ(hub.OutCount, 255);  // not the 0 of its low byte
}

}  // namespace
