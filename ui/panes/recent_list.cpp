// Recent-file lists and their menus.
#include "ui/panes/recent_list.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "include/korva/host/recent_files.h"
#include "ui/services/command_ids.h"
#include "ui/shell/gui_file_helpers.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

bool is_address(const QString &s)
{
    return s.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

// A path of at most max characters: the start of its folder, "...", and
// its file name; a file name that is itself too long keeps its start.
QString compact_path(const QString &path, int max)
{
    // With max 20, "/home/data/survey/auto.dta" (26 characters) has the name "/auto.dta" (9),
    // which leaves 20 - 3 - 9 = 8 for the folder: "/home/da.../auto.dta", exactly 20.
    if (path.size() <= max)
        return path;
    const int slash = path.lastIndexOf('/');
    const QString name = slash >= 0 ? path.mid(slash) : path;   // with its "/"
    const QString ellipsis = QStringLiteral("...");
    if (name.size() + ellipsis.size() > max)
        return (slash >= 0 ? name.mid(1) : name).left(max - ellipsis.size()) + ellipsis;
    return path.left(max - ellipsis.size() - name.size()) + ellipsis + name;
}

// The pointers are borrowed: a list has to be unregistered before it is destroyed, or lookups
// would read freed memory. Being a local static, the vector exists from its first use on.
std::vector<CKrRecentFileList *> &registered()
{
    static std::vector<CKrRecentFileList *> lists;
    return lists;
}

}  // namespace

// A null list is ignored, and so is one whose first command id is already taken, so an id leads to
// one list and the first registered wins.
void gui_recent_list_register(CKrRecentFileList *list)
{
    if (list && !gui_recent_list_of(list->first_command_id()))
        registered().push_back(list);
}

void gui_recent_list_unregister(CKrRecentFileList *list) { std::erase(registered(), list); }

// Matches a list's first id only; the id of a later entry in its menu does not find the list.
CKrRecentFileList *gui_recent_list_of(int first_command_id)
{
    for (CKrRecentFileList *l : registered())
        if (l->first_command_id() == first_command_id)
            return l;
    return nullptr;
}

bool gui_is_tmp_file(const QString &path) { return host_recent_file_is_tmp(path.toUtf8().toStdString()); }

CKrRecentFileList::CKrRecentFileList(int first_command_id, int size) : first_id_(first_command_id), size_(size) {}

// Keeps the first size_ entries in the order given; unlike Add, it neither normalises paths nor
// drops duplicates.
void CKrRecentFileList::SetEntries(const QStringList &entries) { entries_ = entries.mid(0, size_); }

void CKrRecentFileList::Remove(int index)
{
    if (index >= 0 && index < entries_.size())
        entries_.removeAt(index);
}

void CKrRecentFileList::Add(const QString &path)
{
    if (path.isEmpty() || size_ <= 0 || gui_is_tmp_file(path))
        return;
    // Addresses branch off before the path handling below, which would take them for relative
    // paths and put the current directory in front.
    if (is_address(path)) {
        // Only the entries before the last are searched: a match at the
        // last place is the one that drops off anyway.
        int found = -1;
        // With size_ 4, places 0 to 2 are compared. A match at place 3 means the list is full, so
        // removeLast below drops it and no duplicate remains.
        for (int i = 0; i + 1 < size_ && i < entries_.size(); ++i)
            if (entries_[i] == path) {
                found = i;
                break;
            }
        if (found >= 0)
            entries_.removeAt(found);
        else if (entries_.size() >= size_)
            entries_.removeLast();
        entries_.prepend(path);
        return;
    }
    // Made absolute and cleaned of "." and ".." so that two spellings of one path compare equal in
    // removeAll.
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    entries_.removeAll(full);
    entries_.prepend(full);
    while (entries_.size() > size_)
        entries_.removeLast();
}

// The "&" marks the menu's shortcut digit: 3 gives "&3 ", 10 gives "1&0 " (key 0), and 11 gives
// "11 " with no shortcut.
QString gui_recent_caption_prefix(int i)
{
    if (i >= 1 && i <= 9)
        return QStringLiteral("&%1 ").arg(i);
    if (i == 10)
        return QStringLiteral("1&0 ");
    return QStringLiteral("%1 ").arg(i);
}

QString gui_recent_display_name(const QString &entry)
{
    if (is_address(entry))
        return entry;
    QString name = compact_path(QDir::toNativeSeparators(entry), 63);
    if (name.isEmpty())
        name = QFileInfo(entry).fileName();
    // A single "&" in a menu caption would be taken as a shortcut mark, so it is doubled. This
    // comes after the shortening, so the 63 characters count the name as it is displayed.
    name.replace(QLatin1String("&"), QLatin1String("&&"));
    return name;
}

void gui_update_recent_files_menu(const CKrRecentFileList &list, QMenu *menu)
{
    if (!menu)
        return;
    menu->clear();
    const QStringList &e = list.entries();
    if (e.isEmpty() || e[0].isEmpty()) {
        QAction *none = menu->addAction(gui_text_menu("ITEM_NONE"));
        none->setData(0);
        none->setEnabled(false);
        return;
    }
    for (int i = 1; i <= e.size(); ++i) {
        const QString name = gui_recent_display_name(e[i - 1]);
        if (name.isEmpty())
            break;
        QAction *a = menu->addAction(gui_recent_caption_prefix(i) + name);
        // The caption counts from 1 but the ids from 0: the third entry shows 3 and carries the
        // first id + 2.
        a->setData(list.first_command_id() + i - 1);
        a->setEnabled(true);
    }
}

namespace {

// A list's place in SPECS is also its place in lists, and is the "which" passed around below.
struct list_spec {
    const char *section;
    int first_id;
};

// In the order the lists are made, read and written.
const list_spec SPECS[GUI_RECENT_COUNT] = {
    {"Recent_DoFiles", GUI_RECENT_DOFILES_FIRST_ID},
    {RECENT_FILES_KEY, CMD_RECENT_FILE_FIRST},
    {RECENT_DATASETS_KEY, CMD_RECENT_DATA_FIRST},
    {"Recent_Projects", GUI_RECENT_PROJECTS_FIRST_ID},
    {RECENT_DIAGRAMS_KEY, GUI_RECENT_SEM_FIRST_ID},
};

// Owns the lists; a slot is null before gui_create_recent_lists and again after
// gui_destroy_recent_lists, so callers test it before using it.
std::unique_ptr<CKrRecentFileList> lists[GUI_RECENT_COUNT];

bool valid(int which) { return which >= 0 && which < GUI_RECENT_COUNT; }

// The slot must already hold a list. Its entries are replaced, not merged, and SetEntries cuts
// what was read to the list's size.
void read_list(int which)
{
    std::string entries[RECENT_FILES_MAX];
    int n = 0;
    host_recent_files_read(SPECS[which].section, entries, &n);
    QStringList got;
    for (int i = 0; i < n; ++i)
        got << QString::fromStdString(entries[i]);
    lists[which]->SetEntries(got);
}

// The list's entries, then those of its section past them that it does not
// hold: the kernel keeps more entries than a menu shows, and they stay.
void write_list(int which)
{
    std::vector<std::string> out;
    for (const QString &e : lists[which]->entries())
        out.push_back(e.toStdString());
    std::string stored[RECENT_FILES_MAX];
    int n = 0;
    host_recent_files_read(SPECS[which].section, stored, &n);
    // Stored places below GUI_RECENT_SIZE are skipped because the list stands for them; copying
    // them would bring back an entry removed from it. The search keeps out an older entry that has
    // just been added again at the front.
    for (int i = 0; i < n && (int)out.size() < RECENT_FILES_MAX; ++i)
        if (i >= GUI_RECENT_SIZE && std::find(out.begin(), out.end(), stored[i]) == out.end())
            out.push_back(stored[i]);
    host_recent_files_write(SPECS[which].section, out.data(), (int)out.size());
}

// Adds to one list with its section read first, so that what the kernel
// wrote meanwhile is kept, and writes it back.
void add_to(int which, const QString &path)
{
    if (!lists[which])
        return;
    read_list(which);
    lists[which]->Add(path);
    write_list(which);
}

// The text from the last "." with trailing white space removed, lower
// case; empty without a ".".
std::string extension_of(const std::string &path)
{
    // The dot stays in the result: "auto.DTA " gives ".dta". A dot in a folder name counts too, so
    // "/my.dir/file" gives ".dir/file", which matches no known extension.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return std::string();
    std::string ext = path.substr(dot);
    while (!ext.empty() && (ext.back() == ' ' || ext.back() == '\t' || ext.back() == '\r' || ext.back() == '\n'))
        ext.pop_back();
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return ext;
}

}  // namespace

const char *gui_recent_section(int which) { return valid(which) ? SPECS[which].section : nullptr; }
int gui_recent_first_id(int which) { return valid(which) ? SPECS[which].first_id : 0; }

// Can be called again: existing lists are kept, along with pointers to them, and only their
// entries are read anew.
void gui_create_recent_lists()
{
    for (int i = 0; i < GUI_RECENT_COUNT; ++i) {
        if (!lists[i]) {
            lists[i] = std::make_unique<CKrRecentFileList>(SPECS[i].first_id, GUI_RECENT_SIZE);
            gui_recent_list_register(lists[i].get());
        }
        read_list(i);
    }
}

void gui_write_recent_lists()
{
    for (int i = 0; i < GUI_RECENT_COUNT; ++i)
        if (lists[i])
            write_list(i);
}

void gui_destroy_recent_lists()
{
    for (auto &l : lists)
        if (l) {
            // Unregistered first, while the pointer is still valid, so the registry never holds a
            // destroyed list.
            gui_recent_list_unregister(l.get());
            l.reset();
        }
}

void gui_recent_lists_reload()
{
    for (int i = 0; i < GUI_RECENT_COUNT; ++i)
        if (lists[i])
            read_list(i);
}

void gui_recent_list_reload(int which)
{
    if (valid(which) && lists[which])
        read_list(which);
}

// The list stays owned here; the pointer is null for a bad index or before creation, and must not
// be kept past gui_destroy_recent_lists.
CKrRecentFileList *gui_recent_list(int which) { return valid(which) ? lists[which].get() : nullptr; }

void gui_recent_files_add(const char *path)
{
    if (!path || !*path)
        return;
    const QString p = QString::fromUtf8(path);
    // Every path goes to the general list, and a dataset or ".krsem" file to its own list as well,
    // so "auto.dta" ends up in two.
    add_to(GUI_RECENT_FILES, p);
    const std::string ext = extension_of(path);
    if (ext == ".dta")
        add_to(GUI_RECENT_DATASETS, p);
    else if (ext == ".krsem")
        add_to(GUI_RECENT_SEM, p);
}

bool gui_recent_add_if_kind(const char *path, int kind)
{
    // The list is tested here because add_to returns silently without one, and true would then be
    // reported for nothing. Only the general list is changed, whatever the extension.
    if (!path || gui_file_kinds(path) != kind || !lists[GUI_RECENT_FILES])
        return false;
    add_to(GUI_RECENT_FILES, QString::fromUtf8(path));
    return true;
}
