// The translators to plain text and logs: a KMCL file (kmcl2txt, kmcl2log)
// or a window's lines (Viewer2txt, Results2txt) rendered through the pager
// with a left margin, command numbers and CR LF line ends.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/graphics/translators/tr_settings.h"

// The front ends; their return codes are the command's.
int translate_text_txt(int fd, const char *target, int open_mode, const txt_settings *stored, int kind);
// A window's lines (window null or without a window: "Viewer not open").
struct tr_window;
int translate_viewer_txt(const tr_window *window, const char *target, int open_mode, const txt_settings *stored);

// The options of these translators, read into the working copy.
int txt_options_parse(txt_settings *copy);

// The page device of the plain-text writer (user data: a txt_writer).
struct txt_writer {
    txt_settings rec;
    uint8_t margin_done = 0;
    uint8_t failed = 0;   // a write to the output failed
    std::string out;      // output not yet written
    std::string line;     // the line being built
};
int txt_page_callback(void *user, const uint8_t *line, int code);
void txt_write_line(txt_writer *w, const uint8_t *line);
