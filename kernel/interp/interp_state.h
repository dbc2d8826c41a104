// The interpreter's global state: one instance, `interp`, zero at program
// load, changed only by commands and the routines they call.
#pragma once
#include <cstdint>

struct kmcl_stream;

struct interp_state {
    // --- output (display primitives and stream) ---
    uint8_t output_level = 0;      // level of the text being written: 0 result .. 4 command
    uint8_t quiet_level = 0;       // text shows only when output_level >= quiet_level
    int32_t break_flag = 0;        // non-zero once a Break has been requested
    kmcl_stream *current_stream = nullptr;  // stream all display primitives write to

    // --- executor (main loop, dispatcher, do-files) ---
    // Further fields are added here by the executor as it is built.
};

extern interp_state interp;
