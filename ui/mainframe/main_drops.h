// Files dropped on the main window and opening a file by its kind: do-files
// run or go into the editor, KMCL, help and text files into the Viewer,
// datasets, graphs, path diagrams and projects open by their kind.
#pragma once
#include <cstddef>
#include <string>

#include <Qt>

#include "ui/shell/gui_file_helpers.h"

class QWidget;

// The kind of a file by its name: gui_file_kinds (ui/shell/gui_file_helpers.h).

// Opens a file by its kind: 1 a do-file editor, 2 use (after asking
// whether changed data should be saved), 3 graph use, 4 the front Viewer,
// 5 sembuilder, 6 the project in the do-file editor. The window opened
// goes to *out when there is one. True when something was done. A name
// that the kind's command line cannot carry whole is refused with a box:
// graph use and sembuilder read their line again and take only names of
// the path rule (cmd_quote_path).
bool gui_open_file_by_kind(const char *path, int kind, QWidget **out);

// The command a drop of the file submits with the keys held into *out,
// empty when the file opens by its kind instead: do-files (.do .ado .kavu)
// run with Shift and Ctrl, do with Shift, else go to the editor; Viewer
// files (.kmcl .krhlp .txt .log .krbcal) go to the editor with Shift, else
// to the Viewer. The file name goes in as one string token that macro
// expansion gives back unchanged (cmd_quote_text). 0, or 198 (*out empty)
// for a name that no string token holds.
int main_drop_command(const std::string &path, Qt::KeyboardModifiers mods, std::string *out);

// Handles one dropped file: submits its command (recorded in the Review)
// or opens it by its kind.
void main_drop_file(const std::string &path, Qt::KeyboardModifiers mods);
