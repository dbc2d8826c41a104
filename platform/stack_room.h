// How much of the calling thread's stack is left: the guard of the
// recursive readers and runners, which refuse to go deeper when too little
// remains (a small stack limit, or the larger frames of an instrumented
// build), on top of their own nesting bounds.
#pragma once
#include <cstddef>

// Bytes between the current frame and the end of the calling thread's
// stack; SIZE_MAX when the stack's extent cannot be found out.
size_t plat_stack_room();

// The room a runner keeps free below its deepest level for the work that
// level does (a command, an expression, a pump of the window events): 1 MB,
// 2 MB under AddressSanitizer, whose frames are several times larger, and
// at most a quarter of a small stack.
size_t plat_stack_reserve();

// True when less than plat_stack_reserve() bytes of stack are left.
bool plat_stack_low();

// The calling thread goes over to a stack of its own, the bytes
// [low, low + size) (a call run on a mapped block), until plat_stack_leave
// puts back what plat_stack_enter gave: the room is measured on that block
// meanwhile.
struct plat_stack_saved {
    bool known;
    size_t low;
    size_t size;
};
plat_stack_saved plat_stack_enter(const void *low, size_t size);
void plat_stack_leave(plat_stack_saved saved);
