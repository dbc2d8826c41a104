// The printed-output pager: rendered lines of output that is printed or
// translated into a paged document are cut into pages of the device's
// length. Each page starts with a header line (title, date and time, page
// number); the first page carries a logo block and the user and project
// lines; command lines are numbered in the left margin when there is room;
// pages break before a command line or after an empty line within the last
// 12 lines of a page, and always where a line carries a form-feed mark. The
// pager knows nothing about the device: every decision goes to a device
// callback with a code, and the device draws.
#pragma once
#include <cstdint>

struct kmcl_stream;

// Device codes.
enum : int {
    PAGER_LINE = 1,            // an ordinary line
    PAGER_ASK_LENGTH = 1000,   // start: page length wanted
    PAGER_ASK_WIDTH = 1001,
    PAGER_ASK_TOP = 1002,      // asked without user data
    PAGER_ASK_LEFT = 1003,
    PAGER_FIRST_PAGE = 1004,
    PAGER_HEADER = 1005,
    PAGER_NUMBER = 1006,       // a command number for the left margin
    PAGER_END_PAGE = 1007,
    PAGER_END_DOC = 1009,
    PAGER_START = 1010,        // the device may refuse with PAGER_STOP
    PAGER_CLOSE = 1011,
    PAGER_STOP = -9999,        // a device's answer that stops the run
};

// The device: (user data, rendered line record or null, code) -> answer.
using pager_device = int (*)(void *user, const uint8_t *line, int code);

constexpr int PAGER_HOLD_LINES = 12;
constexpr int PAGER_HOLD_SLOT = 3216;   // bytes of one held line record
constexpr int PAGER_TEXT_SIZE = 256;    // header, user and project texts

// The hold area, shared by all pagers (one runs at a time).
struct pager_hold_area {
    uint8_t slot[PAGER_HOLD_LINES][PAGER_HOLD_SLOT];
};
extern pager_hold_area pager_hold;

struct pager {
    kmcl_stream *own_stream = nullptr;   // renders the pager's own texts into line_buffer
    int32_t state = 0;        // 0 not started, 1 started, 2 page ended or document open,
                              // 3 page header written, 4 finished, 5 refused or stopped
    int32_t width = 79;
    int32_t page_length = 0;  // 0: no pages, no headers
    int32_t left_margin = 0;
    int32_t top_margin = 0;
    int32_t command_counter = 1;
    int32_t lines_on_page = 0;
    int32_t held = 0;
    int32_t page_count = 0;
    pager_device device = nullptr;
    void *user = nullptr;
    uint8_t first_page = 1;
    uint8_t logo = 0;
    uint8_t stopping = 0;     // a device answered PAGER_STOP; the run is being ended
    char header_text[PAGER_TEXT_SIZE] = {};
    char user_text[PAGER_TEXT_SIZE] = {};
    char project_text[PAGER_TEXT_SIZE] = {};
    uint8_t line_buffer[4096] = {};   // the line the own stream rendered last
};

// Resets the pager and asks the device to start; a width, page length or
// margin of -1 is asked of the device. A caller stream, when given, sends
// its lines to pager_put_line from then on, at the pager's width. 0, or
// PAGER_STOP when the device refused (state 5).
int pager_start(kmcl_stream *caller, pager *p, pager_device device, void *user, int width, int page_length,
                int left_margin, int top_margin, int logo);
// The device routine of a paged stream: kind 1 a rendered line, 4 or 1009
// the end of the output. 0.
int pager_put_line(pager *p, const uint8_t *line, int kind);
// Sends one line with the page start, page break and command number it
// needs.
void pager_number_command(pager *p, const uint8_t *line);
// Finishes the run.
void pager_flush(pager *p);
// The steps of a run.
void pager_page_header(pager *p);
void pager_page_start(pager *p);
void pager_end_page(pager *p);
void pager_break_held(pager *p);
// The device call: a PAGER_STOP answer ends the run through pager_flush.
int pager_call(pager *p, const uint8_t *line, int code);
// Frees the pager's own stream (and disconnects nothing else).
void pager_free(pager *p);
// Starts the pager (as pager_start without a caller stream) and prints the
// lines first .. last of a window (line: line n of window, null when it is
// not held) while the run lasts, then the lines it holds back and the end
// of the document; the lines handed to it.
int32_t pager_print_lines(pager *p, pager_device device, void *user, int width, int page_length, int left_margin,
                          int top_margin, int logo, const uint8_t *(*line)(void *window, int32_t n), void *window,
                          int32_t first, int32_t last);
