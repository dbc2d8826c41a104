// The state the output layer reads and writes: the level of the text being
// written against the quiet level, the current and the Results streams,
// the Results stream's settings and the Break words the stream tests while
// it writes. It is the first part of the interpreter's state (interp_state
// derives from it), so the interpreter reaches the same fields as
// interp.<field>; the output layer reaches them as out_state.<field>, a
// plain data reference with no call on the output path.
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

// The interpreter's state seen as its output part (defined beside it).
extern output_state &out_state;
