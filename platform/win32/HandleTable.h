// A table of objects reached by small integer handles. Handles start at 1,
// are never 0, and a freed slot's handle is not reused until the table has
// gone round, so a stale handle is rejected instead of reaching a new object.
#pragma once

#include <cstdint>
#include <vector>

template <class T>
class HandleTable {
public:
    std::uint32_t Add(T object) {
        std::uint32_t handle = next_;
        next_ = next_ == 0x7FFFFFFF ? 1 : next_ + 1;
        slots_.push_back({handle, object});
        return handle;
    }

    T* Find(std::uint32_t handle) {
        if (handle == 0) return nullptr;
        for (auto& slot : slots_)
            if (slot.handle == handle) return &slot.object;
        return nullptr;
    }

    bool Remove(std::uint32_t handle) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if (it->handle == handle) {
                slots_.erase(it);
                return true;
            }
        }
        return false;
    }

    std::size_t Count() const { return slots_.size(); }

    // Whether test is true of any object in the table.
    template <class Test>
    bool Any(Test test) const {
        for (const auto& slot : slots_)
            if (test(slot.object)) return true;
        return false;
    }

private:
    struct Slot {
        std::uint32_t handle;
        T object;
    };
    std::vector<Slot> slots_;
    std::uint32_t next_ = 1;
};
