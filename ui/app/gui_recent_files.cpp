// Recent-file lists and File Open.
#include "ui/app/gui_recent_files.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <memory>

#include "include/korva/host/files.h"
#include "include/korva/host/recent_files.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/mainframe/command_ids.h"
#include "ui/mainframe/main_drops.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/recent_list.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"

namespace {

// Keeps the recent-file lists in step with their settings sections, and runs File Open and the
// recent-dataset command. One index, a gui_recent_which value, selects both the row of SPECS and
// the list object, so the two arrays must stay in the same order. An addition reads the section
// into the list, adds the path and writes the section back at once. The list objects exist only
// between gui_create_recent_lists and gui_destroy_recent_lists; outside that time, adding does
// nothing. Both ways of opening a file end in gui_open_file_by_kind.
struct list_spec {
    const char *section;
    int first_id;
};

// In the order the lists are made, read and written.
const list_spec SPECS[GUI_RECENT_COUNT] = {
    {"Recent_DoFiles", DOEDIT_FRAME_RECENT_FILE},
    {RECENT_FILES_KEY, CMD_RECENT_FILE_FIRST},
    {RECENT_DATASETS_KEY, CMD_RECENT_DATA_FIRST},
    {"Recent_Projects", DOEDIT_FRAME_RECENT_PROJECT},
    {RECENT_DIAGRAMS_KEY, SEM_CMD_RECENT},
};

// Owned here, while the registry is handed raw pointers to the same objects. A null slot means the
// list has not been made or has been destroyed.
std::unique_ptr<CKrRecentFileList> lists[GUI_RECENT_COUNT];

bool valid(int which) { return which >= 0 && which < GUI_RECENT_COUNT; }

// Replaces whatever the list held with the section's entries. The slot must not be null; callers
// check it first.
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
    // With 20 stored entries and 16 in the list, stored entries 16 to 19 are appended, giving 20.
    // One of them that has just been added to the list again is skipped, so it is not written
    // twice. Stored entries 0 to 15 are never carried over from here, since the list itself speaks
    // for those positions.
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
    // The search covers the whole path, so a dot in a folder name counts when the file name has
    // none: "a.b/c" gives ".b/c", which matches no known extension.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return std::string();
    std::string ext = path.substr(dot);
    while (!ext.empty() && (ext.back() == ' ' || ext.back() == '\t' || ext.back() == '\r' || ext.back() == '\n'))
        ext.pop_back();
    // Only ASCII letters change, whatever the locale; the bytes of other UTF-8 characters pass
    // through.
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return ext;
}

}  // namespace

const char *gui_recent_section(int which) { return valid(which) ? SPECS[which].section : nullptr; }
int gui_recent_first_id(int which) { return valid(which) ? SPECS[which].first_id : 0; }

void gui_create_recent_lists()
{
    for (int i = 0; i < GUI_RECENT_COUNT; ++i) {
        // A list already made is kept, so the pointer registered for it stays valid and only its
        // entries are read again.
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
            // Unregistered before it is freed, so the registry is not left with a dangling
            // pointer.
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

CKrRecentFileList *gui_recent_list(int which) { return valid(which) ? lists[which].get() : nullptr; }

void gui_recent_files_add(const char *path)
{
    if (!path || !*path)
        return;
    const QString p = QString::fromUtf8(path);
    add_to(GUI_RECENT_FILES, p);
    const std::string ext = extension_of(path);
    if (ext == ".dta")
        add_to(GUI_RECENT_DATASETS, p);
    else if (ext == ".krsem")
        add_to(GUI_RECENT_SEM, p);
}

bool gui_recent_add_if_kind(const char *path, int kind)
{
    // The list is checked here because add_to returns silently without one, and true must mean
    // that the path was added.
    if (!path || gui_file_kinds(path) != kind || !lists[GUI_RECENT_FILES])
        return false;
    add_to(GUI_RECENT_FILES, QString::fromUtf8(path));
    return true;
}

const std::string &gui_file_open_filter()
{
    // Built once by the static's initialiser, so the returned reference stays good for the rest of
    // the run.
    static const std::string filter = [] {
        static const char *const all[] = {"*.ado",  "*.class", "*.dct",   "*.dlg",  "*.do",   "*.dta",
                                          "*.gph",  "*.hlp",   "*.idlg",  "*.ihlp", "*.log",  "*.kavu",
                                          "*.krhlp", "*.krsem", "*.kmcl", "*.krbcal", "*.krpr", "*.style"};
        std::string f = gui_msgbox_text("FILE_TYPE_ALL_KORVA_FILES") + "|";
        for (size_t i = 0; i < std::size(all); ++i)
            f += (i ? "; " : "") + std::string(all[i]);
        f += "|";
        static const struct {
            const char *key, *tail;
        } kinds[] = {
            {"FILE_TYPE_DTA_FILES", " (*.dta)|*.dta|"},
            {"FILE_TYPE_GPH_FILES", " (*.gph)|*.gph|"},
            {"FILE_TYPE_KRSEM_FILES", " (*.krsem)|*.krsem|"},
            {"FILE_TYPE_DO_FILES", " (*.do;*.ado)|*.do; *.ado|"},
            {"FILE_TYPE_DICT_FILES", " (*.dct)|*.dct|"},
            {"FILE_TYPE_KRHLP", " (*.krhlp;*.hlp)|*.krhlp; *.hlp|"},
            {"FILE_TYPE_KMCL_FILES", " (*.kmcl)|*.kmcl|"},
            {"FILE_TYPE_KAVU_FILES", " (*.kavu)|*.kavu|"},
            {"FILE_TYPE_KRPR_FILES", " (*.krpr)|*.krpr|"},
            {"FILE_TYPE_ALL_FILES", " (*.*)|*.*|"},
        };
        for (const auto &k : kinds)
            f += gui_msgbox_text(k.key) + k.tail;
        // The last pair already ends in "|", so the text ends in "||"; gui_filter_entries stops at
        // that empty description.
        return f + "|";
    }();
    return filter;
}

std::vector<std::string> gui_filter_entries(const std::string &filter)
{
    // Each pair's description up to its own pattern list, then the
    // patterns between parentheses and blanks, as the file dialog reads
    // them.
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < filter.size()) {
        const size_t bar = filter.find('|', pos);
        if (bar == std::string::npos || bar == pos)
            break;
        const size_t bar2 = filter.find('|', bar + 1);
        if (bar2 == std::string::npos)
            break;
        std::string desc = filter.substr(pos, bar - pos);
        const std::string pats = filter.substr(bar + 1, bar2 - bar - 1);
        // The last " (" is the one cut, so "Data (old) (*.dta)" keeps "Data (old)".
        if (const size_t open = desc.rfind(" ("); open != std::string::npos && desc.back() == ')')
            desc.resize(open);
        std::string list;
        for (char c : pats) {
            // A run of semicolons and blanks becomes one blank: "*.do; *.ado" gives "*.do *.ado".
            if (c == ';' || c == ' ') {
                if (!list.empty() && list.back() != ' ')
                    list += ' ';
            } else {
                list += c;
            }
        }
        out.push_back(desc + " (" + list + ")");
        pos = bar2 + 1;
    }
    return out;
}

void gui_file_open(QWidget *owner)
{
    const std::vector<std::string> entries = gui_filter_entries(gui_file_open_filter());
    char cwd[HOST_PATH_MAX];
    // Without the current folder there would be nothing to go back to, so no dialog is shown.
    if (!host_file_getcwd(cwd))
        return;
    file_dialog_request r;
    r.owner = owner;
    r.title = gui_msgbox_text("DLG_TITLE_OPEN");
    r.filters = entries;
    r.must_exist = true;
    file_dialog_answer a;
    a.folder = dialog_folder;
    QWidget *modal = owner ? owner : gui_main_frame();
    gui_modal_windows(modal, 1, 1);
    file_dialog_show(r, &a);
    // Must pair with the call before the dialog, so it comes ahead of the return for a cancelled
    // one.
    gui_modal_windows(modal, 0, 1);
    // The folder is remembered even when the dialog was cancelled; an empty answer leaves the
    // earlier one.
    if (!a.folder.empty())
        dialog_folder = a.folder.substr(0, DIALOG_FOLDER_MAX - 1);
    // Back in the folder that was current before, whatever the dialog did.
    host_file_chdir(cwd, 1);
    if (!a.accepted || a.path.empty())
        return;
    const int kind = gui_file_kinds(a.path.c_str());
    gui_open_file_by_kind(a.path.c_str(), kind ? kind : 2, nullptr);
}

bool gui_open_recent(int id)
{
    // Id 8103 gives n = 3, the fourth entry.
    const int n = id - CMD_RECENT_DATA_FIRST;
    if (n < 0 || n >= GUI_RECENT_SIZE)
        return false;
    CKrRecentFileList *list = lists[GUI_RECENT_DATASETS].get();
    if (!list)
        return false;
    // Read before the bounds check, so that n is tested against the entries actually used.
    read_list(GUI_RECENT_DATASETS);
    if (n >= (int)list->entries().size())
        return false;
    const std::string path = list->entries()[n].toUtf8().toStdString();
    gui_open_file_by_kind(path.c_str(), 2, nullptr);
    return true;
}
