// Memory held by a reader: the heap bytes that one call leaves allocated,
// from the sanitizer's allocator. A reader may hold at most 64 times the
// bytes it was given plus a small constant; an input that makes it hold
// more (cells that each copy one shared string, sheets that name one part
// many times) fails the target.
#pragma once
#include <sanitizer/allocator_interface.h>

#include <cstddef>

namespace fuzz {

constexpr size_t HELD_FACTOR = 64;
constexpr size_t HELD_CONSTANT = size_t(1) << 20;

struct held_meter {
    size_t before = __sanitizer_get_current_allocated_bytes();
    size_t now() const
    {
        const size_t after = __sanitizer_get_current_allocated_bytes();
        return after > before ? after - before : 0;
    }
    // Traps when the reader holds more than the bound for input bytes.
    void check(size_t input) const
    {
        if (now() > HELD_FACTOR * input + HELD_CONSTANT) __builtin_trap();
    }
};

}  // namespace fuzz
