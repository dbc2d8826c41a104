// The recent-file lists of the main window and the editors, and the
// routine that turns a list into menu items.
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
