// Text conversion between the kernel's UTF-8 and the interface's QString,
// and the thin wrappers the kernel's procedural code uses for the clipboard,
// the desktop shell, the folder browser, and the word classes of the
// do-file editor's lexer. Invalid UTF-8 is repaired with U+FFFD.
#pragma once
#include <string>

#include <QString>

class QObject;
class QWidget;

// --- conversions ---

// The text as a QString; empty for null, empty or invalid UTF-8.
QString gui_utf8_to_cstring_raw(const char *text);
// The text as a QString, each invalid byte replaced by U+FFFD; empty only
// when even the repair fails.
QString gui_cstring_from_utf8(const char *text);
// The same with "?" as the replacement (graph export).
QString gui_utf8_to_cstring_fallback(const char *text);
// A new kernel memory block (mem_alloc) holding the UTF-8 form and its NUL,
// or null when the block cannot be had.
char *gui_cstring_to_utf8(const QString &text);
// A UTF-8 text cut to at most n bytes, never inside a character.
std::string gui_utf8_cut(const std::string &s, size_t n);
// A stored setting read as an int: the whole text a decimal integer
// (leading blanks and a sign allowed) within the range of an int; false
// for anything else, a number past that range included.
bool gui_int_from_text(const char *text, int *out);
// Positions in a text as the kernel counts them (characters, that is code
// points) and as the toolkit does (UTF-16 units, two for a character
// outside the basic plane): the characters before the unit position, and
// the unit position of a character position (both bounded by the text).
int gui_chars_before(const QString &text, int units);
int gui_units_of_chars(const QString &text, int chars);
// With n > 0 copies at most n bytes of the UTF-8 form into buffer (never a
// part of a character) and a NUL at most at position n (buffer holds n + 1
// bytes); nothing is written when n <= 0. Returns the bytes copied.
int gui_cstring_to_utf8_buf(const QString &text, char *buffer, int n);
// The kernel's byte comparison of text with the UTF-8 form of s.
int gui_compare_utf8_cstring(const char *text, const QString &s);
// True when the text (at most length bytes of its UTF-8 form) is NOT a
// valid display format.
bool gui_check_display_format(const QString &text, int length);
// Formatted print into a buffer of 460 bytes; -1 when it does not fit.
int gui_sprintf_small(char *buffer, const char *format, ...) __attribute__((format(printf, 2, 3)));

// --- window texts and properties ---

// The text a widget shows: a label's, a button's, a line edit's, else the
// window title. Set returns 1, 0 without a widget.
int gui_set_window_text(QWidget *w, const char *text);
// Its UTF-8 copy, at most size - 1 bytes and a NUL; the byte length.
int gui_get_window_text(QWidget *w, char *buffer, int size);
// A named property of an object (UTF-8 name); get gives null when unset.
void *gui_get_prop(QObject *o, const char *name);
int gui_set_prop(QObject *o, const char *name, void *value);

// The program's plain message box titled "Korva" over owner; type and the
// result as gui_dialog_message_box takes and gives them (buttons in the low
// four bits, icon in the next four; 1 OK, 2 Cancel, 6 Yes, 7 No).
int gui_message_box(QWidget *owner, const char *text, const char *unused, int type);

// --- system and shell ---

// True when the process runs with the administrator's rights.
bool gui_is_privileged_user();
// Opens the file or address with the desktop's program for it (xdg-open);
// 1 when the opener was started.
int gui_shell_open(const char *file);
// The program that opens the file (folder: where a relative name lies):
// the desktop's default application for the file's type, its path in
// result as UTF-8 (at most 259 bytes and a NUL). 1 when one was found,
// else 0 with result empty.
int gui_find_executable(const char *file, const char *folder, char *result);
// Starts program with the arguments (split as a shell would) in folder,
// detached: it is not a child of this process. 0, or 1 when it could not
// be started.
int gui_desktop_shell_execute(const QString &program, const QString &arguments, const QString &folder);

// --- clipboard ---

QString gui_clipboard_get_text();
// 1 when the text was put on the clipboard, 0 when there is none.
int gui_clipboard_set_text(const QString &text);

// --- folders ---

// Lets the user choose a folder, starting at the initial folder, or the
// last choice, or the current folder. The choice (empty when cancelled)
// becomes the next start. Where no dialog can be answered (no display,
// batch mode) nothing is shown and the answer is empty.
QString gui_browse_folder(const QString &title, QWidget *owner, const QString &initial);
// The folder last chosen (or preset), empty when none.
QString gui_browse_folder_preset();
// The folder part of a path (the kernel's path splitter); empty for empty.
QString gui_path_directory(const QString &path);

// --- word classes of the do-file editor's lexer (case matters) ---

bool gui_lexer_is_kavu_builtin(const char *word);
bool gui_lexer_is_function(const char *word);
bool gui_lexer_is_variadic_function(const char *word);
bool gui_lexer_is_matrix_function(const char *word);
