// Shared set-up of the fuzz targets: the kernel state the readers need is
// made once per process, and every input runs with the output going to a
// capture stream that is released afterwards, so nothing piles up between
// inputs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/interp/interp_state.h"
#include "kernel/interp/mem_block.h"
#include "kernel/interp/macro_store.h"
#include "kernel/output/kmcl_capture.h"

namespace fuzz {

// Blocks above this size are refused, as on a machine with little memory:
// the language may build values of up to 2 GB ("x" * 2e9), which is its
// behaviour and not a fault, but would exceed the fuzzer's memory limit.
constexpr size_t BLOCK_LIMIT = size_t(256) << 20;

inline void *limited_pages(size_t len)
{
    return len > BLOCK_LIMIT ? nullptr : mem_default_source()->pages_alloc(len);
}

// The capped block source, macro storage and the interpreter switches the unit tests use.
inline void init_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static mem_source limited = *mem_default_source();
    limited.pages_alloc = limited_pages;
    mem_set_source(&limited);
    mac_capacity_ensure();
    interp.version = 1510;
    interp.exec_switch = 1;
    interp.output_level = 2;
    interp.quiet_level = 0;
}

// Captures the output of one input for its lifetime.
struct output_sink {
    kmcl_capture cap;
    output_sink() { kmcl_capture_begin(&cap); }
    ~output_sink() { kmcl_capture_end(&cap); }
};

// The input as a C string; embedded NULs end it, as they would in a line.
inline std::string text_of(const uint8_t *data, size_t size)
{
    std::string s(reinterpret_cast<const char *>(data), size);
    size_t nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return s;
}

}  // namespace fuzz
