// File, path, shell and process helpers of the interface: files opened by
// UTF-8 paths, path comparisons, the extension of a path, the kind of a
// file by its name, the Save dialog of the do-file editor and the project
// manager with its default extensions, showing a file in the file manager,
// and counting the running copies of a program.
#pragma once
#include <cstddef>
#include <string>

#include <QString>

class QWidget;

// open(2) of a UTF-8 path with the flags and mode; the descriptor, or -1.
int gui_create_file(const char *path, int flags, int mode);
// The first name that the UTF-8 pattern (wildcards allowed) matches, in
// found; false when none does.
bool gui_find_first_file(const char *pattern, std::string *found);
// A new NUL-terminated UTF-16 copy in a kernel memory block (free with
// mem_free); an empty text gives an empty copy; null for null, invalid
// UTF-8, a text of 2,147,483,646 bytes or more, or no memory.
char16_t *gui_utf8_to_wide_alloc(const char *text);
// True when both UTF-8 paths name one existing file (device and inode: a
// hard link, a symbolic link or another spelling of the path count).
bool gui_same_file(const char *a, const char *b);
// True when both paths name the same place once made absolute, with "."
// and ".." and symbolic links resolved as far as the path exists.
bool gui_same_path(const QString &a, const QString &b);
// True when a file or folder matches the path or pattern (wildcards).
bool gui_file_exists(const QString &pattern);
// The text after the last "." of the path's last component; empty when the
// name has no "." or begins with its only one.
QString gui_path_extension(const QString &path);
// The default extension of a document kind (1 do-file editor documents, 2
// projects, 3 a do-file whatever type is picked) and the save filter's index
// (1-based), with its dot; empty for other combinations.
QString gui_default_extension(int kind, int filter_index);
// The Save dialog: true with the chosen path in *out (the default
// extension of the kind and the chosen filter added when the name has
// none); false, *out untouched, when the user cancels. A file that exists
// is replaced only when the user confirms it; otherwise the dialog returns.
// A name that is there and is no regular file is refused with its error
// box (gui_refuse_irregular): false.
// Where no dialog can be answered (no display, batch mode) it is false at
// once.
// filter holds the filters separated by ";;" ("Do-files (*.do);;...").
bool gui_save_file_dialog(QString *out, const QString &title, const QString &filter, QWidget *parent,
                          int unused, int kind);
// Shows the file selected in the desktop's file manager (its
// org.freedesktop.FileManager1 service), else opens its folder. True when
// one of them was started; false when the path does not exist.
bool gui_explorer_show_file(const QString &path);
// The number of running processes of the program file at path (UTF-8;
// empty or null: this program), or -1 when the processes cannot be listed.
int gui_count_running_copies(const char *path);

// Bytes of a name that the kind test reads; the rest is not looked at.
constexpr size_t FILE_KIND_NAME_MAX = 5286;

// The kind of a file by how its name ends, ASCII case ignored (a name that
// is nothing but the extension counts): 1 do-file editor
// files (.ado .class .dct .dlg .do .idlg .kavu .krbcal .style), 2 datasets
// (.dta), 3 graphs (.gph), 4 Viewer files (.kmcl .log .krhlp .hlp .ihlp),
// 5 path diagrams (.krsem), 6 projects (.krpr), 0 otherwise.
int gui_file_kinds(const char *path);
