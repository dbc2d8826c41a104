// Shared set-up of the fuzz targets: the kernel state the readers need is
// made once per process, and every input runs with the output going to a
// capture stream that is released afterwards, so nothing piles up between
// inputs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/interp/interp_state.h"
#include "kernel/interp/macro_store.h"
#include "kernel/output/kmcl_capture.h"

namespace fuzz {

// Macro storage and the interpreter switches the unit tests use.
inline void init_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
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
