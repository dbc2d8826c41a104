// File Open and the recent datasets' command.
#include "ui/mainframe/gui_recent_files.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <memory>

#include "include/korva/host/files.h"
#include "include/korva/host/recent_files.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/mainframe/main_drops.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/command_ids.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"

// Builds the File Open filter, runs the chooser and opens entries of the dataset list. Both ways
// of opening end in gui_open_file_by_kind: the chooser passes the kind worked out from the path, a
// recent dataset a fixed 2. The chooser starts in the shared dialog_folder and writes it back,
// while the process's current folder is put back afterwards.
const std::string &gui_file_open_filter()
{
    static const std::string filter = [] {
        static const char *const all[] = {"*.ado",  "*.class", "*.dct",   "*.dlg",  "*.do",   "*.dta",
                                          "*.gph",  "*.hlp",   "*.idlg",  "*.ihlp", "*.log",  "*.kavu",
                                          "*.krhlp", "*.krsem", "*.kmcl", "*.krbcal", "*.krpr", "*.style"};
        std::string f = gui_msgbox_text("FILE_TYPE_ALL_KORVA_FILES") + "|";
        // The separator goes before each pattern but the first, giving "*.ado; *.class; *.dct"
        // with none left over at the end.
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
        // The last pair already ends in "|", so this one makes the text end in "||".
        return f + "|";
    }();
    return filter;
}

void gui_file_open(QWidget *owner)
{
    const std::vector<std::string> entries = gui_filter_entries(gui_file_open_filter());
    char cwd[HOST_PATH_MAX];
    // Without a folder to go back to, the chooser is not shown at all.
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
    gui_modal_windows(modal, 0, 1);
    // Done before the accepted test, so a cancelled dialog that reports a folder still moves the
    // next starting place; an empty answer keeps the old one.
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
    // With the ids starting at 8100, 8103 gives entry 3.
    const int n = id - CMD_RECENT_DATA_FIRST;
    if (n < 0 || n >= GUI_RECENT_SIZE)
        return false;
    CKrRecentFileList *list = gui_recent_list(GUI_RECENT_DATASETS);
    if (!list)
        return false;
    gui_recent_list_reload(GUI_RECENT_DATASETS);
    // Tested after the reload, which may change the count; on false, main_frame_command tries its
    // own open_recent.
    if (n >= (int)list->entries().size())
        return false;
    const std::string path = list->entries()[n].toUtf8().toStdString();
    gui_open_file_by_kind(path.c_str(), 2, nullptr);
    return true;
}
