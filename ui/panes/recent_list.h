// The recent-file lists of the main window and the editors, and the
// routine that turns a list into menu items.
//
// The program's five lists of 16 entries, each kept in its own section of
// the settings file: do-files and projects (the do-file editor's and the
// project manager's own), every file, datasets and path diagrams (the
// sections the kernel writes when a file is used or saved, so they are
// read again before they are shown).
#pragma once
#include <QString>
#include <QStringList>

class QMenu;

// True when the text from the path's last "." to its end, blanks trimmed at
// both ends, is ".tmp" in any case; false without a ".".
bool gui_is_tmp_file(const QString &path);

// A list of at most size entries, most recent first.
class CKrRecentFileList {
public:
    CKrRecentFileList(int first_command_id, int size);

    // Temporary files are not added; an address (http: or https:) moves to
    // the front when it is already listed (compared exactly), else goes in
    // front and the last entry drops off; any other path is made absolute
    // and moves (or goes) to the front.
    void Add(const QString &path);
    void Remove(int index);
    const QStringList &entries() const { return entries_; }
    void SetEntries(const QStringList &entries);
    int first_command_id() const { return first_id_; }
    int size() const { return size_; }

private:
    int first_id_;
    int size_;
    QStringList entries_;
};

// The menu caption's prefix of entry i (1-based): "&1 " to "&9 ", "1&0 ",
// then "11 ", "12 " and so on.
QString gui_recent_caption_prefix(int i);
// The name an entry shows: an address whole, a file path shortened to at
// most 63 characters with an ellipsis and its ampersands doubled.
QString gui_recent_display_name(const QString &entry);

// Rebuilds the menu's items from the list: "ITEM_NONE", disabled, when the
// list is empty; else one item per entry whose data is the list's first
// command id plus the entry's index.
void gui_update_recent_files_menu(const CKrRecentFileList &list, QMenu *menu);

// The lists the application owns, found by their first command id (8200 the
// general list, 8100 the datasets ...): the owner registers each list it
// makes and unregisters it before it goes. Null for a list not registered,
// whose menu then shows "ITEM_NONE".
void gui_recent_list_register(CKrRecentFileList *list);
void gui_recent_list_unregister(CKrRecentFileList *list);
CKrRecentFileList *gui_recent_list_of(int first_command_id);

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
// The first command ids of the do-file editor's two lists and of the SEM
// Builder's (GUI_RECENT_SIZE ids each; the main window's two are
// CMD_RECENT_FILE_FIRST and CMD_RECENT_DATA_FIRST of command_ids.h).
enum : int {
    GUI_RECENT_DOFILES_FIRST_ID = 60006,
    GUI_RECENT_PROJECTS_FIRST_ID = 58000,
    GUI_RECENT_SEM_FIRST_ID = 8300,
};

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
// Reads the lists again from their sections (the kernel writes some); one
// list (which) again.
void gui_recent_lists_reload();
void gui_recent_list_reload(int which);
// The list, or null before gui_create_recent_lists.
CKrRecentFileList *gui_recent_list(int which);

// Adds the path to the general list, and to the dataset list for ".dta"
// or the path-diagram list for ".krsem" (the text from the last "." with
// trailing blanks removed, case ignored); the lists changed are written.
void gui_recent_files_add(const char *path);
// Adds the path to the general list only when its kind by name is kind;
// true when it was added.
bool gui_recent_add_if_kind(const char *path, int kind);
