// A refused allocation is a return code. The C++ library reports that it
// cannot give memory by throwing: std::bad_alloc (and bad_array_new_length)
// from new, std::length_error from a container asked to grow past its
// largest size. No such exception may cross a routine: the routines that
// run a piece of work another routine asked for (a command's handler, a
// line's expansion, a call from the desktop) run it through alloc_guarded,
// which turns the refusal into r(909) with its message.
#pragma once
#include <new>
#include <stdexcept>

#include "kernel/interp/core/err_msg.h"

// The code of a refused allocation.
constexpr int RC_NO_MEMORY = 909;

// Runs work (a callable returning a return code) and gives its code, or
// 909 with "op. sys. refuses to provide memory" when the library refused
// it memory on the way.
// The message of a refused allocation, and its code; a message that
// itself finds no memory is left out.
inline int alloc_refused()
{
    try {
        return err_report(RC_NO_MEMORY);
    } catch (const std::bad_alloc &) {
        return RC_NO_MEMORY;
    } catch (const std::length_error &) {
        return RC_NO_MEMORY;
    }
}

template <typename Work>
int alloc_guarded(Work &&work)
{
    try {
        return work();
    } catch (const std::bad_alloc &) {
        return alloc_refused();
    } catch (const std::length_error &) {
        return alloc_refused();
    }
}

// Runs work (a callable) that what the user asked for does not need: a
// note on the list of recent files, a window's title. Memory refused to it
// passes it over, silently, so that a command whose work is done is not
// reported as failed, and a restore run while a failure unwinds completes.
template <typename Work>
void alloc_optional(Work &&work) noexcept
{
    try {
        work();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
}
