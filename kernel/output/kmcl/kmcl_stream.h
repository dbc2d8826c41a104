// The KMCL output stream: turns writes of KMCL text into finished line
// records (`kmcl_line`) and hands each one to the stream's device through a
// callback. It keeps the current line with its styles, links, markers and
// font faces, wraps lines at the line width, lays out paragraphs word by
// word and pauses for a key every page when "more" is on.
#pragma once
#include <cstdint>

#include "kernel/output/log/kmcl_log.h"

// Device callback: (device data, data, event code) -> result.
typedef int32_t (*kmcl_device_fn)(void *device_data, const void *data, int32_t event);

// Input modes.
enum : uint32_t {
    KMCL_MODE_ASIS = 1,     // no directives, lines placed as written
    KMCL_MODE_LINES = 2,    // directives interpreted, a newline ends the line
    KMCL_MODE_PARA = 3,     // directives interpreted, words flow between indents
    KMCL_MODE_OLDHELP = 4,  // each line goes to the old-style help renderer
};

// Device events.
enum : int32_t {
    KMCL_EV_LINE = 1,        // a finished line
    KMCL_EV_PARTIAL = 2,     // the unfinished current line, at a flush
    KMCL_EV_FLUSHED = 3,     // end of a flush, and when the stream is freed
    KMCL_EV_FREED = 4,       // the stream is freed
    KMCL_EV_MORE = 5,        // the "more" pause; the result is the key
    KMCL_EV_HELP_END = 12,   // end of a paged help text
    KMCL_EV_VIEWER_DIALOG = 13,
    KMCL_EV_VIEWER_JUMPTO = 14,
    KMCL_EV_VIEWER_ALSOSEE = 15,
};

// Style word bits.
enum : uint16_t {
    KMCL_ST_CLASS = 0x0007,  // colour class: 1 result, 2 text, 4 error, 5 command, 6 link, 7 highlight
    KMCL_ST_ITALIC = 0x0008,
    KMCL_ST_BOLD = 0x0010,
    KMCL_ST_FONT = 0x0018,
    KMCL_ST_UL = 0x0020,
    KMCL_ST_FACE = 0x0040,   // toggled at every recorded change of font face
    KMCL_ST_LINE = 0x0080,   // line drawing
    KMCL_ST_SUP = 0x0100,
    KMCL_ST_SUB = 0x0200,
};

// Link states.
enum : uint32_t { KMCL_LINK_NONE = 1, KMCL_LINK_OPEN = 2, KMCL_LINK_SUSPENDED = 3 };

// Sizes of the line buffers.
constexpr int KMCL_TEXT_MAX = 255;       // text bytes of one line (plus its NUL): a full line of the widest line size
constexpr int KMCL_RUNS_MAX = 255;       // style runs of one line
constexpr int KMCL_LINKS_SIZE = 765;     // link block: count, records, end mark
constexpr int KMCL_MARKERS_SIZE = 387;
constexpr int KMCL_FACES_SIZE = 765;
constexpr int KMCL_HELD_SIZE = 1024;
constexpr int KMCL_WORD_SIZE = 256;
// Largest `kmcl_line` record: header, the three blocks, text, run table.
constexpr int KMCL_LINE_MAX = 12 + KMCL_LINKS_SIZE + KMCL_MARKERS_SIZE + KMCL_FACES_SIZE + 256 + 8 + 1024 + 16;

struct kmcl_stream {
    uint32_t mode = 0;
    uint8_t off = 0;
    uint8_t logs_locked = 0;
    kmcl_device_fn line_callback = nullptr;
    kmcl_device_fn event_callback = nullptr;
    void *device_data = nullptr;
    int32_t line_width = 79;
    int32_t header_held = 0;
    uint16_t style = 2;
    uint8_t newline_armed = 1;
    uint8_t mode_just_set = 1;
    uint8_t underline_capable = 0;
    uint8_t at_more = 0;
    uint8_t korva_link_kind = 21;
    uint8_t kavucmd_link_kind = 23;
    int32_t page_length = 0;
    int32_t lines_since_pause = 0;
    uint8_t more_enabled = 1;
    uint8_t symbols_allowed = 0;
    int32_t depth = 0;
    uint8_t skip_newline = 0;
    uint8_t paragraph_last = 0;
    int32_t first_indent = 0;
    int32_t next_indent = 0;
    int32_t paragraph_lines = 0;
    int32_t saved_width = 79;
    uint8_t paragraph_fresh = 0;
    uint32_t mode_serial = 0;      // rises at every mode change (a directive may change and re-enter a mode)
    log_file_set kmcl_logs;
    log_file_set text_logs;
    log_buffer *kmcl_log_buffer = nullptr;
    log_buffer *text_log_buffer = nullptr;
    int32_t held_length = 0;
    char held[KMCL_HELD_SIZE];
    int32_t word_length = 0;
    char word[KMCL_WORD_SIZE];
    uint16_t word_styles[KMCL_WORD_SIZE];
    uint8_t word_has_link = 0;
    // Two-column settings: column-1 start, column-2 start, column-2
    // continuation, right margin, dent.
    int32_t p2col[5] = {1, 31, 35, 0, 2};
    uint8_t word_break_kind = 1;
    int32_t blanks_seen = 2;
    uint16_t blanks_style = 2;
    int32_t marker_end = 0;        // bytes of marker names (each with its NUL)
    int32_t face_end = 0;          // bytes of face names (each with its NUL)
    char face[255];
    char previous_face[255];
    uint8_t face_busy = 0;
    uint8_t face_changed = 0;
    uint32_t link_state = KMCL_LINK_NONE;
    int32_t link_end = 1;          // end of the link records in `links` (after the count byte)
    int32_t open_link = -1;        // offset of the open link's record in `links`, or -1
    uint8_t link_kind = 0;
    const char *link_target = nullptr;
    char link_target_copy[256];
    int32_t line_length = 0;
    uint8_t line_empty = 1;
    uint8_t links[KMCL_LINKS_SIZE];
    char markers[KMCL_MARKERS_SIZE];
    char faces[KMCL_FACES_SIZE];
    // Run table: [0] index of the last run, [1] zero, then pairs of style
    // word and end offset.
    uint16_t runs[512];
    char line_text[KMCL_TEXT_MAX + 1];
    char argument_buffer[256];
    uint8_t map_symbols_line = 0;
    // The prompt stands at the end of the current line while the session
    // waits for a line (the line reader sets it): the first output of
    // anything but that line's echo ends the prompt's line first, so that
    // it never runs on after the prompt, and sets prompt_broken, which
    // asks the line reader for a new prompt.
    uint8_t prompt_open = 0;
    uint8_t prompt_broken = 0;
};

// Offsets of the `kmcl_line` record (little-endian 16-bit fields).
inline uint16_t kmcl_u16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline int kmcl_line_size(const uint8_t *rec) { return kmcl_u16(rec); }
inline const uint8_t *kmcl_line_links(const uint8_t *rec) { return rec + 12; }
inline const char *kmcl_line_markers(const uint8_t *rec) { return (const char *)rec + kmcl_u16(rec + 2); }
inline const char *kmcl_line_faces(const uint8_t *rec) { return (const char *)rec + kmcl_u16(rec + 4); }
inline const char *kmcl_line_text(const uint8_t *rec) { return (const char *)rec + kmcl_u16(rec + 6); }
inline const uint8_t *kmcl_line_runs(const uint8_t *rec) { return rec + kmcl_u16(rec + 8); }
// The text length byte holds the length plus 1 kept to 8 bits: a line of
// 255 bytes (a full line at the widest line size) stores 0.
inline int kmcl_line_text_length(const uint8_t *rec) { return rec[11] == 0 ? KMCL_TEXT_MAX : (int)rec[11] - 1; }

// --- creating, writing, ending ---
kmcl_stream *kmcl_stream_new(int symbols_allowed);
void kmcl_stream_free(kmcl_stream *s);
void kmcl_write(kmcl_stream *s, const char *bytes, int32_t count);
void kmcl_write_text(kmcl_stream *s, const char *bytes, int32_t count);
void kmcl_write_lines(uint8_t *cr_state, kmcl_stream *s, const char *bytes, int32_t count);
void kmcl_write_crlf(uint8_t *cr_state, kmcl_stream *s, const char *bytes, int32_t count);
void kmcl_process(kmcl_stream *s, const char *bytes, int32_t count);
void kmcl_flush(kmcl_stream *s);
void kmcl_set_mode(kmcl_stream *s, uint32_t mode);
void kmcl_end_line(int skip_text_log);
int32_t kmcl_replay_line(kmcl_stream *s, const uint8_t *line, int copy_to_text_log);
int32_t kmcl_more_wait(kmcl_stream *s);
// A command begins: the count of lines toward the next "more" pause starts
// again, so that the pause comes after a page of the command's own output,
// never after what earlier commands left on the page.
void kmcl_more_restart(kmcl_stream *s);
bool kmcl_has_directive(const char *line_markers);

// --- line building, for the directive interpreter and the renderer ---
// Place a run of text; a final newline ends the line (when armed).
void kmcl_text_run(kmcl_stream *s, const char *bytes, int32_t count);
// Place bytes in the current line in the current style, wrapping hard at
// the line width (no newline handling).
void kmcl_place_wrapped(kmcl_stream *s, const char *bytes, int32_t count);
void kmcl_line_out(kmcl_stream *s);
// Send the current line; the text-log copy gets a line end (EOL), none
// (NO_EOL, the do-file runner writes what follows) or is skipped (NONE).
enum { KMCL_TEXTLOG_EOL = 0, KMCL_TEXTLOG_NO_EOL = 1, KMCL_TEXTLOG_NONE = 2 };
void kmcl_line_send(kmcl_stream *s, int textlog);
// Copy a rendered line's text (line drawing as ASCII) to the text logs.
void kmcl_text_log_line(kmcl_stream *s, const uint8_t *rec, int eol);
// Paragraph mode: lay out text (no braces) word by word.
void kmcl_para_text(kmcl_stream *s, const char *bytes, int32_t count);
void kmcl_new_line(kmcl_stream *s, int continuation);
// Paragraph mode: place the unfinished word, making room for it first.
void kmcl_finish_word(kmcl_stream *s);
// Paragraph mode: make room for a word of the given width.
void kmcl_make_room(kmcl_stream *s, int width);
// Add a marker name; 0 when added, 1 when it does not fit or is empty.
int kmcl_add_marker(kmcl_stream *s, const char *name, int length);
// Begin a link; 0 on success, 1 when refused. The target is copied.
int kmcl_link_begin(kmcl_stream *s, uint8_t kind, const char *target);
// Add the record of a link starting at the current position; 0 or 1.
int kmcl_link_record(kmcl_stream *s, uint8_t kind, const char *target);
void kmcl_link_end(kmcl_stream *s);
// Display column of the current line (its display width).
int kmcl_line_column(const kmcl_stream *s);

// Display width of UTF-8 bytes (the byte count when not valid UTF-8), and
// the bytes of the longest prefix that fits in the given columns.
int kmcl_width(const char *bytes, int32_t count);
int kmcl_bytes_for_columns(const char *bytes, int32_t count, int columns);

// The global state of the stream module: the "more" prompt shared by all
// streams.
struct kmcl_shared_state {
    uint8_t prompt_ready = 0;
    uint8_t prompt[80];
};
extern kmcl_shared_state kmcl_shared;
