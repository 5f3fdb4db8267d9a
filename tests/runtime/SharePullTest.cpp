// Data inputs: the provider first, then the default, then the delivered
// value, which the pull consumes along its chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShareTestSupport.h"
#include "platform/kol/Bitmap.h"
#include "runtime/Share.h"

using namespace sharetest;

namespace {

// The element at the other end of a data input.
struct TProvider {
    // Copied whole over the incoming value, so kind, slots, redirect and chain pointer are
    // replaced together.
    TData answer;         // what it writes into the value it is asked to fill
    bool answers = true;  // false: leaves the value as it came
    int calls = 0;
    TData received;
    // Kept only to compare addresses. The record it points to may be gone once the pull has
    // returned, so it must not be read through.
    const TData* receivedRecord = nullptr;
    std::uint16_t receivedIndex = 0;
    // Has to be linked by the test before redirects is set, since Provide hands it to SetRedirect
    // as it stands.
    TPointLink Out;  // redirected to when redirects is set
    bool redirects = false;

    // Notes how it was called first and answers afterwards, so one call both feeds the pull under
    // test and leaves evidence for the checks that follow.
    void Provide(TData& data, std::uint16_t index) {
        ++calls;
        // The copy comes before the answer is written; taken later it would show the provider's
        // own answer instead of what the pull handed over.
        received = data;
        receivedRecord = &data;
        receivedIndex = index;
        if (answers) data = answer;
        // Comes after the answer, because assigning the whole record would wipe out a redirect set
        // earlier.
        if (redirects) SetRedirect(data, Out);
    }
};

// Silent and Answers are both connected links and both get the provider called. They differ in
// whether the value comes back filled, which keeps "asked but got nothing" apart from "had nobody
// to ask".
enum class Link { Unconnected, Silent, Answers };

// The kind that declines, with every slot loaded (5, "12", 2.5). A pull that read a slot in spite
// of the kind would return one of these instead of moving on to the default.
TData Break() { return LoadedValue(dkBreak); }

// Each table test builds a link with LinkFor, pulls from a copy of the delivered value, then
// checks the result, what is left of the copy and how the provider was asked. Dispatch has to be
// on for this, which the base fixture sees to.
class SharePull : public DispatchOn {
protected:
    // The link for the case; an unconnected one still names the provider as
    // its target, which must not count.
    TPointLink LinkFor(Link kind, const TData& answer) {
        // Resets the counters for every row, so a count of 1 means this row's pull. A link made by
        // an earlier call still points at the same provider and sees the reset as well.
        provider = TProvider{};
        provider.answer = answer;
        provider.answers = kind == Link::Answers;
        TPointLink link;
        if (kind == Link::Unconnected)
            link.Target = &provider;
        else
            MakeLink<&TProvider::Provide>(0, link, &provider);
        // The link refers to the fixture's provider, so it is usable only as long as the fixture
        // lives.
        return link;
    }

    // The provider was asked exactly when the link is connected, with a
    // fresh empty value of its own.
    void ExpectProviderAsked(Link kind, const TData& delivered) {
        if (kind == Link::Unconnected) {
            EXPECT_EQ(provider.calls, 0);
            return;
        }
        EXPECT_EQ(provider.calls, 1);
        // Show prints each field, so equality with a default TData rules out leftovers in any
        // slot, in the redirect and in the chain pointer, not just in the kind.
        EXPECT_EQ(Show(provider.received), Show(TData{}));
        // Different addresses prove that the provider filled a separate record. Had it been given
        // the delivered one, its answer would have overwritten a value that must survive for later
        // pulls.
        EXPECT_NE(provider.receivedRecord, &delivered);
    }

    // A consumed value is checked by its kind alone, which works because the tables deliver single
    // values; with a chain the next value would take its place. A value that was not consumed must
    // match in every field.
    static void ExpectDelivered(const TData& after, const TData& before, bool consumed) {
        if (consumed)
            EXPECT_EQ(KindOf(after), dkNull);
        else
            EXPECT_EQ(Show(after), Show(before));
    }

    TProvider provider;
};

TEST_F(SharePull, PullIntegerTriesProviderDefaultThenDeliveredValue) {
    struct Case {
        const char* name;
        Link link;
        TData answer;
        std::int32_t defaultValue;
        TData delivered;
        std::int32_t expected;
        bool consumed;
    };
    // The default counts when it is not 0: -1 is used, while 0 lets the pull go on to the
    // delivered value. Only a break passes the question on; a silent provider settles it as 0 even
    // though the default is 7. Halves round to the even neighbour, so 3.5 gives 4 and 2.5 gives 2,
    // and text is read up to its first non-digit, so "12abc" gives 12.
    const std::vector<Case> cases = {
        {"provider wins", Link::Answers, IntegerValue(9), 7, IntegerValue(5), 9, false},
        {"provider text", Link::Answers, StringValue("42"), 7, IntegerValue(5), 42, false},
        {"provider real", Link::Answers, RealValue(3.5), 7, IntegerValue(5), 4, false},
        {"provider non-number is 0", Link::Answers, StringValue("abc"), 7, IntegerValue(5), 0, false},
        {"silent provider is 0", Link::Silent, {}, 7, IntegerValue(5), 0, false},
        {"break then default", Link::Answers, Break(), 7, IntegerValue(5), 7, false},
        {"break then delivered", Link::Answers, Break(), 0, IntegerValue(5), 5, true},
        {"unconnected then default", Link::Unconnected, {}, 7, IntegerValue(5), 7, false},
        {"negative default", Link::Unconnected, {}, -1, IntegerValue(5), -1, false},
        {"nothing delivered", Link::Unconnected, {}, 0, TData{}, 0, false},
        {"delivered text", Link::Unconnected, {}, 0, StringValue("12abc"), 12, true},
        {"delivered real", Link::Unconnected, {}, 0, RealValue(2.5), 2, true},
        {"delivered bitmap", Link::Unconnected, {}, 0, LoadedValue(dkBitmap), 0, true},
        // The kind byte as a whole decides whether there is a value.
        {"delivered null with flag", Link::Unconnected, {}, 0, LoadedValue(dkNull | RedirectFlag), 0, true},
        {"delivered integer with flag", Link::Unconnected, {}, 0, LoadedValue(dkInteger | RedirectFlag), 0, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TPointLink link = LinkFor(test.link, test.answer);
        // A copy, because the pull may empty it and the row's original is needed for the
        // comparison afterwards.
        TData data = test.delivered;
        EXPECT_EQ(PullInteger(data, link, test.defaultValue), test.expected);
        ExpectDelivered(data, test.delivered, test.consumed);
        // Must be given the very object that was pulled from, since its address is what gets
        // compared.
        ExpectProviderAsked(test.link, data);
    }
}

TEST_F(SharePull, PullStringTriesProviderDefaultThenDeliveredValue) {
    struct Case {
        const char* name;
        Link link;
        TData answer;
        const char* defaultValue;
        TData delivered;
        std::string expected;
        bool consumed;
    };
    // Here the empty string stands for no default. Delivered empty text and nothing delivered both
    // give "", so only the consumed column tells them apart: the first is used up, the second was
    // never there. The flagged string carries "12" but gives "", because its kind byte is not
    // exactly dkString.
    const std::vector<Case> cases = {
        {"provider wins", Link::Answers, StringValue("abc"), "d", StringValue("x"), "abc", false},
        {"provider integer", Link::Answers, IntegerValue(-42), "d", StringValue("x"), "-42", false},
        {"provider real", Link::Answers, RealValue(0.5), "d", StringValue("x"), "0.5", false},
        {"provider bitmap is empty", Link::Answers, LoadedValue(dkBitmap), "d", StringValue("x"), "", false},
        {"silent provider is empty", Link::Silent, {}, "d", StringValue("x"), "", false},
        {"break then default", Link::Answers, Break(), "d", StringValue("x"), "d", false},
        {"break then delivered", Link::Answers, Break(), "", StringValue("x"), "x", true},
        {"unconnected then default", Link::Unconnected, {}, "d", StringValue("x"), "d", false},
        {"nothing delivered", Link::Unconnected, {}, "", TData{}, "", false},
        {"delivered integer", Link::Unconnected, {}, "", IntegerValue(12), "12", true},
        {"delivered real", Link::Unconnected, {}, "", RealValue(1e15), "1000000000000000", true},
        {"delivered empty text", Link::Unconnected, {}, "", StringValue(""), "", true},
        {"delivered bitmap", Link::Unconnected, {}, "", LoadedValue(dkBitmap), "", true},
        {"delivered string with flag", Link::Unconnected, {}, "", LoadedValue(dkString | RedirectFlag), "", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TPointLink link = LinkFor(test.link, test.answer);
        TData data = test.delivered;
        EXPECT_EQ(PullString(data, link, test.defaultValue).str(), test.expected);
        ExpectDelivered(data, test.delivered, test.consumed);
        ExpectProviderAsked(test.link, data);
    }
}

TEST_F(SharePull, PullBitmapTakesOnlyBitmapsAndLeavesOtherDeliveredValues) {
    // Bitmaps are compared by address, so each source has its own object. They are declared before
    // the table because its rows hold plain pointers to them.
    kol::TBitmap answered(1, 1), byDefault(2, 2), delivered(3, 3);
    struct Case {
        const char* name;
        Link link;
        TData answer;
        kol::TBitmap* defaultValue;
        TData delivered;
        kol::TBitmap* expected;
        bool consumed;
    };
    const TData deliveredBitmap = ReferenceValue(dkBitmap, &delivered);
    // Unlike the integer and string pulls, this one uses up a delivered value only if its kind is
    // exactly dkBitmap; other kinds, a flagged bitmap included, give null and stay. The kind
    // decides and not the pointer: a dkBitmap holding a null reference also gives null, yet is
    // consumed.
    const std::vector<Case> cases = {
        {"provider wins", Link::Answers, ReferenceValue(dkBitmap, &answered), &byDefault, deliveredBitmap, &answered,
         false},
        {"provider integer is null", Link::Answers, IntegerValue(5), &byDefault, deliveredBitmap, nullptr, false},
        {"provider bitmap with flag is null", Link::Answers, ReferenceValue(dkBitmap | RedirectFlag, &answered),
         &byDefault, deliveredBitmap, nullptr, false},
        {"silent provider is null", Link::Silent, {}, &byDefault, deliveredBitmap, nullptr, false},
        {"break then default", Link::Answers, Break(), &byDefault, deliveredBitmap, &byDefault, false},
        {"break then delivered", Link::Answers, Break(), nullptr, deliveredBitmap, &delivered, true},
        {"unconnected then default", Link::Unconnected, {}, &byDefault, deliveredBitmap, &byDefault, false},
        {"nothing delivered", Link::Unconnected, {}, nullptr, TData{}, nullptr, false},
        {"delivered integer stays", Link::Unconnected, {}, nullptr, IntegerValue(5), nullptr, false},
        {"delivered text stays", Link::Unconnected, {}, nullptr, LoadedValue(dkString), nullptr, false},
        {"delivered bitmap with flag stays",
         Link::Unconnected,
         {},
         nullptr,
         ReferenceValue(dkBitmap | RedirectFlag, &delivered),
         nullptr,
         false},
        {"delivered empty bitmap reference",
         Link::Unconnected,
         {},
         nullptr,
         ReferenceValue(dkBitmap, nullptr),
         nullptr,
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TPointLink link = LinkFor(test.link, test.answer);
        TData data = test.delivered;
        EXPECT_EQ(PullBitmap(data, link, test.defaultValue), test.expected);
        ExpectDelivered(data, test.delivered, test.consumed);
        ExpectProviderAsked(test.link, data);
    }
}

TEST_F(SharePull, PullLinkIntegerReadsTheLinkAlone) {
    struct Case {
        const char* name;
        Link link;
        TData answer;
        std::int32_t expected;
    };
    // With no default and no delivered value to fall back on, a break ends as 0, although the
    // break value carries a 5. In the unconnected row the provider holds a 9, so a 0 there shows
    // that it was not asked.
    const std::vector<Case> cases = {
        {"integer", Link::Answers, IntegerValue(-9), -9},
        {"text", Link::Answers, StringValue("12"), 12},
        {"real", Link::Answers, RealValue(2.5), 2},
        {"break", Link::Answers, Break(), 0},
        {"silent", Link::Silent, {}, 0},
        {"unconnected", Link::Unconnected, IntegerValue(9), 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TPointLink link = LinkFor(test.link, test.answer);
        EXPECT_EQ(PullLinkInteger(link), test.expected);
        EXPECT_EQ(provider.calls, test.link == Link::Unconnected ? 0 : 1);
    }
}

// A chain delivers its values one per pull, then the value empties. The
// records of the chain belong to whoever built them and stay as they were.
TEST_F(SharePull, PullsConsumeAChainOneValuePerPull) {
    // A default-made link has no target and counts as unconnected; with a default of 0, "" or
    // null, the pulls below go straight to the delivered value.
    const TPointLink unconnected;
    {
        SCOPED_TRACE("PullInteger");
        // Built from the tail forward, so that each record exists before the one that points to
        // it.
        TData third = RealValue(3.5);
        TData second = StringValue("22");
        second.Next = &third;
        TData data = IntegerValue(1);
        data.Next = &second;
        // Taken after the links are set, so the snapshots include the chain pointers and would
        // reveal a change to those too.
        const std::string secondBefore = Show(second), thirdBefore = Show(third);

        EXPECT_EQ(PullInteger(data, unconnected, 0), 1);
        // The whole second record has moved up into data, its pointer to the third included; that
        // pointer is what lets the next pull go on.
        EXPECT_EQ(Show(data), secondBefore);
        EXPECT_EQ(PullInteger(data, unconnected, 0), 22);
        EXPECT_EQ(Show(data), thirdBefore);
        EXPECT_EQ(PullInteger(data, unconnected, 0), 4);
        EXPECT_EQ(KindOf(data), dkNull);
        // Pulling from an emptied value is allowed and gives 0 again.
        EXPECT_EQ(PullInteger(data, unconnected, 0), 0);
        // The text "22" must still be in the record, so it has to be copied into data and not
        // moved out of it.
        EXPECT_EQ(Show(second), secondBefore);
        EXPECT_EQ(Show(third), thirdBefore);
    }
    {
        SCOPED_TRACE("PullString");
        // The kinds in a chain may differ: each value is converted when its turn comes, so the
        // integer 2 arrives as "2".
        TData second = IntegerValue(2);
        TData data = StringValue("a");
        data.Next = &second;
        EXPECT_EQ(PullString(data, unconnected, ""), "a");
        EXPECT_EQ(PullString(data, unconnected, ""), "2");
        EXPECT_EQ(PullString(data, unconnected, ""), "");
        EXPECT_EQ(KindOf(data), dkNull);
    }
    {
        SCOPED_TRACE("PullBitmap");
        kol::TBitmap first(1, 1), second(2, 2);
        // An integer at the end of the chain shows where bitmap pulls stop: the third pull gives
        // null and leaves the 5 in data.
        TData tail = IntegerValue(5);
        TData middle = ReferenceValue(dkBitmap, &second);
        middle.Next = &tail;
        TData data = ReferenceValue(dkBitmap, &first);
        data.Next = &middle;
        EXPECT_EQ(PullBitmap(data, unconnected, nullptr), &first);
        EXPECT_EQ(PullBitmap(data, unconnected, nullptr), &second);
        // Not a bitmap: it stays for whoever reads it next.
        EXPECT_EQ(PullBitmap(data, unconnected, nullptr), nullptr);
        EXPECT_EQ(Show(data), Show(tail));
    }
}

TEST_F(SharePull, WhileMutedAConnectedInputGivesNothingAndLeavesTheDeliveredValue) {
    kol::TBitmap answered(1, 1), byDefault(2, 2), delivered(3, 3);
    // Separate from the fixture's provider, which LinkFor resets, so that its call count adds up
    // over all rows.
    TProvider answersEverything;
    TPointLink connected;
    MakeLink<&TProvider::Provide>(0, connected, &answersEverything);
    const TPointLink unconnected;
    // Undoes the fixture's SetUp for the rest of this test; TearDown mutes once more at the end.
    MuteDispatch();

    struct Case {
        const char* name;
        TData answer;
        TData delivered;
        // The four pulls differ in signature and result type. Lambdas without captures convert to
        // this one pointer type, and writing the result as text lets them share a table.
        void (*pull)(TData& data, const TPointLink& link, std::string& result);
        std::string expected;
    };
    // The integer and string rows pass defaults of 7 and "d", yet expect 0 and "". A muted
    // connection therefore counts as an empty answer and not as a break, which would have brought
    // in the default.
    const std::vector<Case> cases = {
        {"PullInteger", IntegerValue(9), IntegerValue(5),
         [](TData& d, const TPointLink& l, std::string& r) { r = std::to_string(PullInteger(d, l, 7)); }, "0"},
        {"PullString", StringValue("p"), StringValue("x"),
         [](TData& d, const TPointLink& l, std::string& r) { r = PullString(d, l, "d").str(); }, ""},
        {"PullBitmap", ReferenceValue(dkBitmap, &answered), ReferenceValue(dkBitmap, &delivered),
         [](TData& d, const TPointLink& l, std::string& r) { r = PullBitmap(d, l, nullptr) ? "bitmap" : "null"; },
         "null"},
        {"PullLinkInteger", IntegerValue(9), IntegerValue(5),
         [](TData&, const TPointLink& l, std::string& r) { r = std::to_string(PullLinkInteger(l)); }, "0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        answersEverything.answer = test.answer;
        TData data = test.delivered;
        std::string result;
        test.pull(data, connected, result);
        EXPECT_EQ(result, test.expected);
        EXPECT_EQ(Show(data), Show(test.delivered));
    }
    EXPECT_EQ(answersEverything.calls, 0);

    // Muting silences providers only: the default and the delivered value
    // of an unconnected input still count.
    TData data = IntegerValue(5);
    EXPECT_EQ(PullInteger(data, unconnected, 7), 7);
    // The 5 is still there because the pull before it was satisfied by its default of 7 and did
    // not touch the delivered value.
    EXPECT_EQ(PullInteger(data, unconnected, 0), 5);
    EXPECT_EQ(KindOf(data), dkNull);
    TData bitmap = ReferenceValue(dkBitmap, &delivered);
    EXPECT_EQ(PullBitmap(bitmap, unconnected, &byDefault), &byDefault);
}

TEST_F(SharePull, PullsOfAConnectedInputPassThePullHook) {
    // Static, so that the hook below can count without capturing anything.
    static int hookCalls;
    // The variable outlives the test, so a repeated run in the same process has to start from 0
    // again.
    hookCalls = 0;
    PullHook = [](const TPointLink&, TData& data) {
        ++hookCalls;
        data.Kind = dkInteger;
        data.IntValue = 33;
    };
    // The provider would answer 9, so a 33 can only come from the hook, which takes the provider's
    // place.
    TPointLink connected = LinkFor(Link::Answers, IntegerValue(9));
    const TPointLink unconnected;
    TData data;
    EXPECT_EQ(PullInteger(data, connected, 0), 33);
    EXPECT_EQ(PullString(data, connected, ""), "33");
    // The hook's answer is an integer, which a bitmap pull turns into null; the hook is still
    // asked and counted.
    EXPECT_EQ(PullBitmap(data, connected, nullptr), nullptr);
    EXPECT_EQ(PullLinkInteger(connected), 33);
    EXPECT_EQ(hookCalls, 4);
    EXPECT_EQ(provider.calls, 0);

    // An unconnected input does not ask at all.
    EXPECT_EQ(PullInteger(data, unconnected, 0), 0);
    EXPECT_EQ(PullString(data, unconnected, ""), "");
    EXPECT_EQ(PullBitmap(data, unconnected, nullptr), nullptr);
    EXPECT_EQ(hookCalls, 4);
}

TEST_F(SharePull, APullCallsTheProviderOnceAndDoesNotFollowItsRedirect) {
    TProvider first, second;
    first.answer = IntegerValue(4);
    first.redirects = true;
    MakeLink<&TProvider::Provide>(0, first.Out, &second);
    TPointLink link;
    // Index 3 differs from the 0 used elsewhere, which shows that the link's own index reaches the
    // provider.
    MakeLink<&TProvider::Provide>(3, link, &first);

    TData value;
    DispatchPull(link, value);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.receivedIndex, 3);
    EXPECT_EQ(second.calls, 0);
    // The flag remains in the kind byte, so it is left to the caller to see that a redirect was
    // asked for.
    EXPECT_EQ(KindOf(value), dkInteger | RedirectFlag);

    // Through a pull the flagged answer is no integer, yet no decline either.
    TData delivered = IntegerValue(5);
    // The kind is dkInteger with the flag added, which equals neither dkInteger nor dkBreak. The 4
    // is therefore not read, the default of 7 is not tried, and the delivered 5 stays.
    EXPECT_EQ(PullInteger(delivered, link, 7), 0);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(Show(delivered), Show(IntegerValue(5)));
}

}  // namespace
