// Error messages and return codes: the standard message list, the printer
// of the standard message of a return code, and the small printers of the
// messages that many commands share. Every routine prints in the error
// style through the display primitives and returns the code the caller
// passes up; none of them stops anything or changes other state.
#pragma once
#include <string>

// The standard message list: 73 NUL-terminated texts stored one after
// another. Other subsystems fetch entries by index, so the indexes are fixed.
constexpr int ERR_MSG_COUNT = 73;
extern const char err_msg_list[];

// Entry n of the list, found by skipping n texts from the start; an index
// above 72 yields entry 72 (a negative one entry 0).
const char *err_msg_entry(int index);

// What the messages need of the dataset store, which sits above the core;
// the store sets it when it registers. A null hook prints no note.
struct err_hooks {
    // The note after 902 and 903 on the width of an observation and its
    // maximum.
    void (*width_note)();
};
extern err_hooks err_hook;

// The one-line text of a return code's standard message without its
// line end ("op. sys. refuses to provide memory" for 909), for a window
// that shows it in a box; null for a code whose message is not one line.
const char *err_plain_text(int code);

// Prints the standard message of a return code and returns the code, or
// the public code that stands for an internal one (6101..6106 give 101,
// 7196 gives 180, 7197 and 7198 give 198, 8001..8003 and 2000 give 0).
// Code 0 and codes without a message print nothing.
int err_report(int code);

// Entry 26 formatted with the text ("<text> required"); 100.
int err_on_or_off(const char *text);

// Entry index (a format with one "%s") filled with the text and printed as
// plain text at the error level; returns code.
int err_msg_arg(const char *text, int index, int code);

// Messages about a name: 1 invalid name (198), 2 invalid varname (198),
// 3 already defined (110), 4 ambiguous abbreviation (111), 5 not found
// (111), 6 not labeled (182); any other kind reports 9202. The name may be
// null for kinds 1, 2 and 6.
int err_name_msg(int kind, const char *name);

// "invalid <text>"; 198.
int err_invalid(const char *text);

// "equation [<name> ]not found"; 303.
int err_equation_not_found(const char *name);

// "<name> not found"; 111.
int err_not_found(const char *name);

// Not-found message of a macro by its stored name (locals begin with "_");
// 111.
int err_macro_not_found(const char *stored_name);

// "variable {bf}<name>{sf} not found"; 111.
int err_variable_not_found(const char *name);

// Sets the error level and, when text is given, prints it followed by ":  "
// (shorter than 30 bytes) or a newline.
void err_prefix(const char *text);

// The standard message of code after "<prefix>:" in one hanging paragraph;
// a null or empty prefix gives err_report(code).
int err_report_with_prefix(const char *prefix, int code, bool colon);

// The messages of the numlist reader for codes 121..127 (single: the caller
// asked for one number); any other code prints nothing and returns 0.
int numlist_error(int code, bool single);

// "'<text>' found where <what> expected" as one paragraph; an empty or null
// text or what shows as "nothing"; 198.
int err_found_where_expected(const char *text, bool quote_text, const char *what, bool quote_what);

// Plain text at the error level (braces show as written).
void err_print(const std::string &text);
// KMCL at the error level, the stream's style brought in line first.
void err_print_kmcl(const std::string &kmcl);
