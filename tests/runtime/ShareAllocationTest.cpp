// Events copy their value on every send, so copying must not touch the
// heap: the string is shared, nothing else is allocated.
//
// This file replaces the global allocation functions of the test program
// with ones that forward to malloc and, while a test arms them on its own
// thread, count the allocations made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "ShareTestSupport.h"
#include "runtime/Share.h"

namespace {

thread_local bool countingAllocations = false;
thread_local int allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (countingAllocations) ++allocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

using namespace sharetest;

namespace {

// Counts the allocations of what runs between construction and Count().
class AllocationCounter {
public:
    AllocationCounter() {
        allocations = 0;
        countingAllocations = true;
    }
    ~AllocationCounter() { countingAllocations = false; }
    int Count() {
        countingAllocations = false;
        return allocations;
    }
};

TEST(ShareAllocation, CountingSeesAnAllocation) {
    // The counter sees the string's own allocation; without that the tests
    // below would pass whatever happened.
    AllocationCounter counter;
    AnsiString text("x");
    EXPECT_EQ(counter.Count(), 1);
}

TEST(ShareAllocation, CopyingAValueSharesItsStringWhateverItsLength) {
    for (std::size_t length : {1u, 7u, 15u, 16u, 23u, 24u, 1000u, 1u << 20}) {
        SCOPED_TRACE(length);
        TData value = StringValue(std::string(length, 'x'));
        TData next;
        value.Next = &next;
        const std::int32_t refs = value.StrValue.RefCount();

        AllocationCounter counter;
        TData copy = value;
        TData assigned;
        assigned = value;
        EXPECT_EQ(counter.Count(), 0);

        EXPECT_EQ(value.StrValue.RefCount(), refs + 2);
        EXPECT_EQ(copy.StrValue.c_str(), value.StrValue.c_str());
        EXPECT_EQ(assigned.StrValue.c_str(), value.StrValue.c_str());
        EXPECT_EQ(copy.Next, &next);
    }
}

// A pass-through element: counts, then hands the value on.
struct TPassThrough {
    int calls = 0;
    TPointLink Out;
    void In(TData& data, std::uint16_t) {
        ++calls;
        SetRedirect(data, Out);
    }
};

// The provider of a string input.
struct TTextSource {
    AnsiString text;
    void Provide(TData& data, std::uint16_t) {
        data.Kind = dkString;
        data.StrValue = text;
    }
};

class ShareAllocationOfDispatch : public DispatchOn {};

TEST_F(ShareAllocationOfDispatch, EventsAndPullsAllocateNothing) {
    TPassThrough chain[3];
    MakeLink<&TPassThrough::In>(0, chain[0].Out, &chain[1]);
    MakeLink<&TPassThrough::In>(0, chain[1].Out, &chain[2]);
    TPointLink toChain;
    MakeLink<&TPassThrough::In>(0, toChain, &chain[0]);
    TTextSource source{AnsiString(std::string(1000, 't'))};
    TPointLink toSource;
    MakeLink<&TTextSource::Provide>(0, toSource, &source);
    const AnsiString text(std::string(1000, 's'));
    const TData value = StringValue(std::string(1000, 'v'));
    TData delivered = IntegerValue(5);

    AllocationCounter counter;
    SendEvent(toChain, value);
    SendString(toChain, text);
    SendInteger(toChain, 1);
    SendNull(toChain);
    AnsiString pulled = PullString(delivered, toSource, AnsiString());
    std::int32_t number = PullInteger(delivered, TPointLink{}, 0);
    EXPECT_EQ(counter.Count(), 0);

    for (const TPassThrough& element : chain) EXPECT_EQ(element.calls, 4);
    EXPECT_EQ(pulled.c_str(), source.text.c_str());
    EXPECT_EQ(number, 5);
}

}  // namespace
