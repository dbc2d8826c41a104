// The state the output layer reads and writes: the level of the text being
// written against the quiet level, the current and the Results streams,
// the Results stream's settings and the Break words the stream tests while
// it writes. It is the first part of the interpreter's state (interp_state
// derives from it), so the interpreter reaches the same fields as
// interp.<field>; the output layer reaches them as out_state.<field>, a
// plain pointer's record with no call on the output path.
#pragma once
#include <cstdint>

struct kmcl_stream;

struct output_state {
    uint8_t output_level = 0;      // level of the text being written: 0 result .. 4 command
    uint8_t quiet_level = 0;       // text shows only when output_level >= quiet_level
    int32_t break_flag = 0;        // non-zero once a Break has been requested
    kmcl_stream *current_stream = nullptr;  // stream all display primitives write to
    kmcl_stream *results_stream = nullptr;  // the Results stream (its device is the terminal)
    // Output settings the stream and the renderer read (the set command fills them).
    int32_t linesize = 79;            // line width of the Results stream, 40..255
    int32_t pagesize = 23;            // page length of the Results stream; 0 no pages
    uint8_t more = 0;                 // set more: the Results stream pauses every page
    uint8_t mapsymbols = 0;           // entities as Symbol-font letters in streams with symbols
    uint8_t netdebug = 0;             // status notes also reach the Results
    uint8_t debug = 0;
    uint8_t use_console_font_length = 0;  // graph text widths from the built-in table
    uint8_t graphexttext = 1;
    // The Break words: a Break held back while breaks are disabled, and the
    // words break_enable keeps.
    int32_t pending_break = 0;
    int32_t breaks_enabled = 1;
    int32_t breaks_held = 0;
};

// The record the output layer writes through. The core points it at the
// interpreter's state where that state is defined, before the program's
// own code runs; until then, and in a program without the core, it is the
// layer's own record. out_state names the record as a plain variable would.
extern output_state *out_state_at;
#define out_state (*out_state_at)
