// Display primitives: every piece of text a command shows goes through
// these. They gate the text by the output level against the quiet level,
// give it the style of its level, write it to the current output stream as
// raw KMCL or as plain text with its braces escaped, and return the Break
// flag so that a long loop of output can stop at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Text to be written inside KMCL with its braces shown as characters
// ("{c -(}" and "{c )-}"), so that it cannot add directives.
std::string kmcl_escape(const std::string &text);

// KMCL (disp_kmcl_at) or plain text (disp_text_at) written at the given
// output level in that level's style; the output level is put back.
int disp_kmcl_at(uint8_t level, const std::string &kmcl);
int disp_text_at(uint8_t level, const std::string &text);

// Text in the style of output_level, braces escaped.
int disp_text(const char *text);
// Mode 0: bring the style in line, then the text escaped; 1: the text as
// raw KMCL; 2: the text escaped without touching the style.
int disp_text_mode(const char *text, int mode);
int disp_kmcl(const char *text);
int disp_text_nostyle(const char *text);
int disp_char(char c);
int disp_repeat_char(char c, int count);
int disp_newline();
// The shared display buffer of the number formatter.
int disp_buffer();
void disp_set_style();
void disp_flush();
void disp_kmcl_header();
int disp_error_kmcl(const char *text);
int disp_hilite(int kind, const char *text);
// len bytes of text line by line (a line ends at CR, LF, CR LF or LF CR):
// as KMCL, or as plain text in the current style. The Break flag.
int disp_text_lines(const char *bytes, size_t len, int as_kmcl);
// The host's status bar, set by the host at its start; with a hook null
// the texts reach no status bar (they reach the Results only while
// debugging, which the primitives decide). note shows a status note while
// the main frame exists, show a text as it is, show_cwd the current folder.
struct status_bar_hooks {
    void (*note)(const char *text, int conversion) = nullptr;
    void (*show)(const char *text) = nullptr;
    void (*show_cwd)() = nullptr;
};
extern status_bar_hooks status_bar;
int disp_status_note(const char *text, int conversion);
int disp_http_note(const char *text, int conversion);
int disp_cwd_status();
