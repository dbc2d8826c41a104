// The text windows' side of the kernel (the Results window and the Viewer
// pages): the line stores that hold their rendered lines, the rendered
// line record (`kmcl_line`) and its style runs, the Results stream whose
// device the Results window is, the "more" pause, and the printed-output
// pager and the translators' window hooks through which they print
// (kernel/output/text/linelist.h, textidx.h, kernel/output/kmcl/,
// kernel/interp/help/print_pager.h, kernel/graphics/translators/).
#pragma once
#include <cstdint>

// The kernel's line stores, opaque to the desktop: the ring of the
// Results' scroll-back (lines numbered from 1, the oldest dropped as new
// ones come) and the file store of a page (lines 1 .. count).
struct linelist;
struct textidx;

// ---- the rendered line record -------------------------------------------------
// Device events of a text stream.
enum : int32_t {
    HOST_KMCL_EV_LINE = 1,        // a finished line
    HOST_KMCL_EV_PARTIAL = 2,     // the unfinished current line, at a flush
    HOST_KMCL_EV_MORE = 5,        // the "more" pause; the answer is the key
    HOST_KMCL_EV_FOLLOW = 11,     // the window follows the end of the output again
    HOST_KMCL_EV_VIEWER_DIALOG = 13,
    HOST_KMCL_EV_VIEWER_JUMPTO = 14,
    HOST_KMCL_EV_VIEWER_ALSOSEE = 15,
};
// Style bits of a run.
enum : uint16_t {
    HOST_KMCL_ST_CLASS = 0x0007,  // colour class: 1 result, 2 text, 4 error, 5 command, 6 link, 7 highlight
    HOST_KMCL_ST_ITALIC = 0x0008,
    HOST_KMCL_ST_BOLD = 0x0010,
    HOST_KMCL_ST_FONT = 0x0018,
    HOST_KMCL_ST_UL = 0x0020,
    HOST_KMCL_ST_LINE = 0x0080,   // line drawing (codes 1 .. 8 in the text)
};
// The blocks of a rendered line record, read in one call. links: a count
// byte, then per link its start and end byte, its kind, the length of its
// target and the target (NUL-terminated). markers: NUL-terminated names,
// an empty one last.
struct host_kmcl_line {
    int size = 0;                 // bytes of the record
    const char *text = nullptr;   // the line's text (UTF-8), text_length bytes
    int text_length = 0;
    const uint8_t *runs = nullptr;   // the run table (host_textwin_run_end reads it)
    const uint8_t *links = nullptr;
    const char *markers = nullptr;
};
host_kmcl_line host_textwin_line_parts(const uint8_t *rec);
// Bytes of the record.
int host_textwin_line_size(const uint8_t *rec);
// The end of the run that covers the text position (0 past the last run);
// its style in *style.
int host_textwin_run_end(const uint8_t *runs, int position, uint16_t *style);
// Bytes of text that fill the first columns display columns.
int host_textwin_bytes_for_columns(const char *text, int length, int columns);

// ---- the Results' ring --------------------------------------------------------
// A new empty ring of that many bytes, else of the fallback size (10,240
// bytes); null when neither can be had. Frees one (null is ignored).
linelist *host_textwin_ring_new(int32_t bytes);
void host_textwin_ring_free(linelist *ring);
// Line n (first .. next - 1) as a record; null when it is not held.
const uint8_t *host_textwin_ring_line(linelist *ring, int32_t n);
// Appends a record: its line number, or 0 when it cannot fit at all.
int32_t host_textwin_ring_append(linelist *ring, const uint8_t *rec, int32_t length);
// The output path of long output: a short record (16 to 128 bytes) that
// fits ahead of the write position is appended (its line number, with the
// number of the oldest line then held in *first), any other is left for
// host_textwin_ring_append (0).
int32_t host_textwin_ring_append_short(linelist *ring, const uint8_t *rec, int32_t *first);
// Removes the newest line.
void host_textwin_ring_remove_last(linelist *ring);
// The number of the oldest line held, and the number the next line gets.
int32_t host_textwin_ring_first(const linelist *ring);
int32_t host_textwin_ring_next(const linelist *ring);

// ---- the file store of a page ---------------------------------------------
// A new store with an empty temporary file (null when none can be had);
// one freed with its file (null is ignored).
textidx *host_textwin_file_new();
void host_textwin_file_free(textidx *file);
// Empties it (false on success); reopens a closed file (false when it was
// open; true without a store or when it cannot be opened).
bool host_textwin_file_reset(textidx *file);
bool host_textwin_file_open(textidx *file);
// Line n (1 .. count) read into the store's buffer, valid until the next
// read, with its length in *length (may be null); null when not held.
const uint8_t *host_textwin_file_line(textidx *file, int32_t n, int32_t *length);
// Appends a record: its number, or 0 when it is not taken.
int32_t host_textwin_file_append(textidx *file, const uint8_t *rec, int32_t length);
void host_textwin_file_remove_last(textidx *file);
// The lines held (0 without a store).
int32_t host_textwin_file_count(const textidx *file);

// ---- the Results stream ---------------------------------------------------
// A text stream's device: (device data, line record or event text, event)
// -> the answer (the key of a "more" pause).
using host_text_device = int32_t (*)(void *data, const void *bytes, int32_t event);
// Makes fn with data the device of the Results stream, its held output
// written out first; false when there is no Results stream yet.
bool host_textwin_results_attach(host_text_device fn, void *data);
// Gives the Results stream back to the terminal device when data is its
// device; clears the device of the Results and the current stream wherever
// it is data.
void host_textwin_results_detach(void *data);
void host_textwin_device_release(void *data);
// The Results hooks: cls clears the window, set linegap sets its line gap.
void host_textwin_results_hooks(void (*clear)(), void (*line_gap)(int32_t gap));
// The Results window's size as the output's line size and page length
// (set linesize, pagesize), and as the Results stream's when data is its
// device.
void host_textwin_results_size(void *data, int linesize, int pagesize);
// Writes out what the current output stream holds.
void host_textwin_flush_current();
// The "more" pause's key, read from the keyboard queue (waiting for one) in a
// single-key wait: a line queued meanwhile ends the wait with a blank.
int host_textwin_read_key();
// The main window's title brought up to date (force: at once).
void host_textwin_title_update(int force);

// ---- printing ---------------------------------------------------------
// The printed-output pager (opaque): it cuts lines into pages with their
// header, logo block and command numbers, and hands every step to a
// device with a code.
struct pager;
enum : int {
    HOST_PAGER_LINE = 1,
    HOST_PAGER_FIRST_PAGE = 1004,
    HOST_PAGER_HEADER = 1005,
    HOST_PAGER_NUMBER = 1006,
    HOST_PAGER_END_PAGE = 1007,
    HOST_PAGER_END_DOC = 1009,
    HOST_PAGER_STOP = -9999,   // a device's answer that stops the run
};
using host_pager_device = int (*)(void *user, const uint8_t *line, int code);
// The page's layout and texts (header, user and project lines).
struct host_pager_layout {
    host_pager_device device = nullptr;
    void *user = nullptr;
    int width = 0, page_length = 0, left_margin = 0, top_margin = 0, logo = 0;
    const char *header = "", *user_text = "", *project = "";
};
// A text window's lines by number, for the pager and the translators.
using host_text_lines = const uint8_t *(*)(void *window, int32_t n);
// A pager made (null without memory) and freed.
pager *host_textwin_pager_new();
void host_textwin_pager_free(pager *p);
// Prints lines first .. last of a window through the pager laid out so,
// then the lines it holds back and the end of the document; the lines
// handed to it.
int32_t host_textwin_pager_print(pager *p, const host_pager_layout &layout, host_text_lines line, void *window,
                                 int32_t first, int32_t last);
// Prints a file (KMCL, or plain text with plain set) through a pager laid
// out so: 0, the Break flag's value, or a return code.
int host_textwin_pager_print_file(int fd, const host_pager_layout &layout, int plain);

// The print settings of a printer translator, as a window print takes
// them.
struct prn_settings;
struct host_print_pen {
    int32_t red = 0, green = 0, blue = 0;
    uint8_t bold = 0, underline = 0;
};
struct host_print_settings {
    const char *section = "";
    host_print_pen pens[4][8];
    int32_t scheme = 0;
    const char *header = "", *user = "", *project = "";
    uint8_t logo = 1, print_header = 1, line_numbers = 1;
    double left = 1.0, top = 1.0, right = 1.0, bottom = 1.0;   // inches
    int32_t font_size = 11;   // points
    uint8_t to_file = 0;
    const char *print_path = "";
};
host_print_settings host_textwin_print_settings(const prn_settings *copy);
// The translators' window hooks (kernel/graphics/translators/tr_windows.h):
// a window source (@Results, @Viewer) reads the lines of a text window,
// and the printer translators print through the text windows' printing.
// One text window's lines: numbers first up to, not including, end.
struct tr_window {
    void *window = nullptr;    // the host's window
    uint8_t viewer = 0;        // 1 a Viewer window, 0 the Results window
    int32_t first = 1, end = 1;
    // Line n (first <= n < end) as a rendered line record; null when not held.
    const uint8_t *(*line)(void *window, int32_t n) = nullptr;
};
struct tr_windows_hooks {
    // The window of a window source: the Results window (viewer 0) or a
    // Viewer (viewer 1) by its name, "#n" for unnamed Viewer n, or the
    // active Viewer for an empty name. False when there is none.
    bool (*find)(int viewer, const char *name, tr_window *out) = nullptr;
    // Prints a window's lines (the settings copy's font size, margins,
    // texts and flags; its print-to-file path when to_file is set) on the
    // default printer. 0, or the return code after the message.
    int (*print_window)(const tr_window *w, const prn_settings *copy) = nullptr;
    // Prints a source file (KMCL, or plain text with plain set) the same
    // way.
    int (*print_file)(int fd, const prn_settings *copy, int plain) = nullptr;
};
// The table the translators call, for the text windows to install their
// handlers in.
tr_windows_hooks &host_textwin_translators();
