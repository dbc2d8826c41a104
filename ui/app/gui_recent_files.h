// The application's recent-file lists and the main window's File Open.
//
// Five lists of 16 entries, each kept in its own section of the settings
// file: do-files and projects (the do-file editor's and the project
// manager's own), every file, datasets and path diagrams (the sections the
// kernel writes when a file is used or saved, so they are read again before
// they are shown). Files opened from File Open or a recent list go through
// the opening by kind (gui_open_file_by_kind).
#pragma once
#include <string>
#include <vector>

class CKrRecentFileList;
class QWidget;

// The lists, in the order they are made, read and written.
enum gui_recent_which : int {
    GUI_RECENT_DOFILES = 0,
    GUI_RECENT_FILES = 1,
    GUI_RECENT_DATASETS = 2,
    GUI_RECENT_PROJECTS = 3,
    GUI_RECENT_SEM = 4,
    GUI_RECENT_COUNT = 5,
};
// Entries of every list (and of the menus that show them).
constexpr int GUI_RECENT_SIZE = 16;

// The settings section and the first command id of a list.
const char *gui_recent_section(int which);
int gui_recent_first_id(int which);

// Makes the five lists, reads each from its section and registers it
// (gui_recent_list_of finds it by its first command id). Once; a second
// call reads the sections again.
void gui_create_recent_lists();
// Writes every list back to its section, in the order they were made.
void gui_write_recent_lists();
// Unregisters and frees the lists.
void gui_destroy_recent_lists();
// Reads the lists again from their sections (the kernel writes some).
void gui_recent_lists_reload();
// The list, or null before gui_create_recent_lists.
CKrRecentFileList *gui_recent_list(int which);

// Adds the path to the general list, and to the dataset list for ".dta"
// or the path-diagram list for ".krsem" (the text from the last "." with
// trailing blanks removed, case ignored); the lists changed are written.
void gui_recent_files_add(const char *path);
// Adds the path to the general list only when its kind by name is kind;
// true when it was added.
bool gui_recent_add_if_kind(const char *path, int kind);

// The File Open filter: "description|patterns|" pairs ending in "|", built
// from the localised texts on the first call and kept for the run.
const std::string &gui_file_open_filter();
// The pairs of a filter text as file-dialog entries: "Description (*.a *.b)".
std::vector<std::string> gui_filter_entries(const std::string &filter);

// File Open: a dialog of the program's files (the first entry all of
// them); the chosen file opens by its kind, a file of no kind as a
// dataset. The current folder is the same afterwards.
void gui_file_open(QWidget *owner);

// The recent-dataset command id (8100 + n): opens entry n of the dataset
// list as a dataset, whatever its extension. False for an id out of range
// or an entry that is not there.
bool gui_open_recent(int id);
