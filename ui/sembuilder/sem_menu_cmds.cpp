// The SEM Builder's File, Edit, Object, View and Help commands and their
// update handlers.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/dialogs.h"
#include "include/korva/host/files.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/session.h"

#include "ui/sembuilder/sem_menu_cmds.h"

#include <QAction>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <QVariant>

#include <cstring>
#include <string>
#include <vector>

#include "ui/filedlg/file_dialogs.h"
#include "ui/graph/graph_print_dialog.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/recent_list.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_view.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/viewer/viewer_links.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// A dialog whose definition is not installed says which one it was.
int default_open_dialog(const char *name, const char *instance, bool flag, const char *args, QWidget *owner)
{
    const int rc = host_dialog_open_by_name(name, instance, flag, args, owner, 0, nullptr);
    // A nonzero code means the dialog did not open. The box names the dialog, and the code still
    // goes back to the caller.
    if (rc)
        host_dialog_open_error_box(rc, name);
    return rc;
}

bool default_open_url(const QUrl &url) { return QDesktopServices::openUrl(url); }

// Command numbers of the menus handled here (beside those in sem_frame.h).
enum : int {
    // The first and last alignment commands serve as the ends of a range test in both handlers.
    // That works only while the alignment numbers lie between these two and no other command is
    // numbered among them.
    CMD_ALIGN_FIRST = SEM_CMD_ALIGN_HORIZONTALTOP,
    CMD_ALIGN_LAST = SEM_CMD_ALIGN_VERTICALRIGHT,
    CMD_SHOW_ESTIMATES = SEM_CMD_VIEW_SHOWESTIMATES,
    CMD_STANDARDIZED = SEM_CMD_VIEW_STANDARDIZED,
    CMD_CONFIDENCE = SEM_CMD_VIEW_CONFIDENCELEVEL,
    CMD_HELP_SEM = SEM_CMD_HELP_SEM,
    CMD_HELP_PDF = SEM_CMD_HELP_SEM_PDF,
    CMD_HELP_EXAMPLES = SEM_CMD_HELP_EXAMPLEDIAGRAMS,
};

// The Viewer's command numbers of the two help topics ("sem" and
// "sempath_examples").
constexpr int TOPIC_SEM = 177;
constexpr int TOPIC_EXAMPLES = 188;

struct align_row {
    int id;
    const char *arg;
    const char *label;
};
// Two rows share the label "align center", so the argument ("hcenter" or "vcenter") is what tells
// the two directions apart in the signal.
const align_row ALIGN[] = {
    {SEM_CMD_ALIGN_HORIZONTALTOP, "htop", "align top"},    {SEM_CMD_ALIGN_HORIZONTALCENTER, "hcenter", "align center"}, {SEM_CMD_ALIGN_HORIZONTALBOTTOM, "hbottom", "align bottom"},
    {SEM_CMD_ALIGN_VERTICALLEFT, "vleft", "align left"},  {SEM_CMD_ALIGN_VERTICALCENTER, "vcenter", "align center"}, {SEM_CMD_ALIGN_VERTICALRIGHT, "vright", "align right"},
};

// Commands whose update handler only sets the tooltip and description.
struct tip_row {
    int id;
    const char *key;
};
// Both the lookup and the enabling run before the active canvas is read, so these commands stay
// enabled with no diagram open. Save is the exception, as its row supplies texts only.
const tip_row TIPS[] = {
    {SEM_CMD_NEW, "TB_FILE_NEW"},         {SEM_CMD_OPEN, "TB_FILE_OPEN"},
    {SEM_CMD_SAVE, "TB_FILE_SAVE"},       {SEM_CMD_PRINT, "TB_FILE_PRINT"},
    {SEM_CMD_COPY, "SEM_EDIT_COPY_DIAGRAM"}, {SEM_CMD_CLONE, "SEM_EDIT_CLONE_MODEL"},
    {SEM_CMD_ZOOM_FIT, "SEM_VIEW_ZOOM_FIT"}, {SEM_CMD_WORKSPACE, "SEM_VIEW_ADJUST_WORKSPACE"},
};

void set_tip(QAction *a, const QString &tip)
{
    a->setToolTip(tip);
    a->setStatusTip(tip);
}

const char *name_of(const gr_device *dev) { return host_graph_name(dev); }

// The canvas name travels as the dialog's argument string, which tells the dialog which diagram it
// works on. The active view becomes its owner.
void open_named_dialog(SemBuilderFrame *f, gr_device *dev, const char *name)
{
    sem_menu_hooks.open_dialog(name, "", false, name_of(dev), f->ActiveView());
}

// File Open: several diagram files chosen at once, each opened by the
// model objects in the order of the dialog.
void open_diagrams(SemBuilderFrame *f)
{
    file_dialog_request r;
    r.owner = f;
    r.title = gui_msgbox_text("DLG_TITLE_OPEN");
    r.filters = file_dialog_filters("%s (*.krsem)|*.krsem|%s (*.*)|*.*||",
                                    {"FILE_TYPE_KRSEM_FILES", "FILE_TYPE_ALL_FILES"});
    r.must_exist = true;
    r.multiple = true;
    r.filter_index = f->property("sem_open_filter").toInt();
    char cwd[5312];
    // The current folder has to be known before the dialog runs, because it is restored
    // afterwards. If it cannot be read, no dialog is shown.
    if (!host_file_getcwd(cwd)) return;
    file_dialog_answer a;
    // The dialog starts in the folder shared through dialog_folder, and the folder it ends in is
    // stored back there.
    a.folder = dialog_folder;
    // The call with 1 before the dialog and the call with 0 after it form a pair. A return added
    // between them would leave the first without its counterpart.
    gui_modal_windows(f, 1, 1);
    file_dialog_show(r, &a);
    gui_modal_windows(f, 0, 1);
    // The folder is kept even when the user cancels, cut to DIALOG_FOLDER_MAX - 1 bytes. An empty
    // answer leaves the earlier folder in place.
    if (!a.folder.empty()) dialog_folder = a.folder.substr(0, DIALOG_FOLDER_MAX - 1);
    // Back in the folder that was current before, whatever the dialog did.
    host_file_chdir(cwd, 1);
    if (!a.accepted) return;
    std::vector<std::string> paths = a.paths;
    // An answer may carry its file in the single path instead of the list. Moving it into the list
    // lets one loop serve both forms.
    if (paths.empty() && !a.path.empty()) paths.push_back(a.path);
    // A refused path is reported and skipped, and the remaining files are still opened.
    for (const std::string &p : paths) {
        // The model reads the path again in commands of its own: a path
        // that no command can carry whole is refused here, as the other
        // file dialogs refuse it.
        if (host_quote_path_unquotable(p)) {
            gui_unquotable_path_box(f, p);
            continue;
        }
        host_sem_signal("", "Open", p.c_str(), "", true);
    }
    // The filter is remembered on the frame only after an accepted dialog, and the next Open
    // starts with it. Before the first one the property is unset and toInt gives 0.
    f->setProperty("sem_open_filter", a.filter_index);
}

// Selects objects by number from 0 upwards, as many as fit into one command line. The same numbers
// go to the model as a signal and to the canvas as its selection, so the two agree, and the view
// is then repainted.
void select_all(SemBuilderFrame *f, gr_device *dev)
{
    const int count = host_sem_object_count(dev);
    // This is the same condition that enables the menu item. It is tested again here, so a command
    // arriving in another state does nothing.
    if (host_sem_state(dev).tool != 100 || count < 1) return;
    // With very many objects n can be smaller than count, and the objects from number n onwards
    // then stay out of the selection.
    const int n = sem_select_all_count(count, host_sem_line_limit());
    std::vector<int32_t> numbers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) numbers[static_cast<size_t>(i)] = i;
    host_sem_selection_signal(dev, numbers.data(), n);
    host_sem_set_selection(dev, numbers);
    if (SemBuilderView *v = f->ActiveView()) v->update();
}

void show_property_sheet(SemBuilderFrame *f)
{
    QDockWidget *dock = f->propertyDock();
    if (!dock) return;
    // Only a dock that has no area and is not floating gets placed and sized. One the user has
    // already docked or floated keeps its position and size.
    if (f->dockWidgetArea(dock) == Qt::NoDockWidgetArea && !dock->isFloating()) {
        f->addDockWidget(Qt::RightDockWidgetArea, dock);
        // The size is given for 96 dpi and scaled by the horizontal resolution: at 144 dpi, 200 by
        // 500 becomes 300 by 750.
        dock->resize(200 * f->logicalDpiX() / 96, 500 * f->logicalDpiX() / 96);
    }
    // Showing is not enough when the dock shares its place with others as tabs, so it is raised to
    // the front as well.
    dock->show();
    dock->raise();
}

// The PDF manual of the SEM Builder at its named destination.
void open_sem_manual()
{
    char folder[HOST_PATH_MAX];
    char path[HOST_PATH_MAX];
    // Without an installation folder the manual is looked for in "docs" below the current folder.
    // A failed join empties the folder name, which the next test treats as not found.
    if (host_file_install_dir().empty()) std::snprintf(folder, sizeof folder, "docs");
    else if (host_file_join(folder, host_file_install_dir().c_str(), "docs", sizeof folder) != 0) folder[0] = 0;
    if (!folder[0] || host_file_join(path, folder, "sem.pdf", sizeof path) != 0 || !QFileInfo(QString::fromUtf8(path)).isFile()) {
        host_session_print_error((std::string("Manual not found: ") + (folder[0] ? path : "sem.pdf") + "\n").c_str());
        return;
    }
    // The path is made absolute because it may be the relative "docs" one, and another program has
    // to find the file from the URL.
    QUrl url = QUrl::fromLocalFile(QFileInfo(QString::fromUtf8(path)).absoluteFilePath());
    // The fragment is set on the finished URL. Written into the file path, its "#" would count as
    // part of the file name.
    url.setFragment(QStringLiteral("nameddest=semBuilder"));
    if (!sem_menu_hooks.open_url(url)) host_session_print_error((gui_text_ui_ex("VIEWER_MSGBOX_PDF_READER_REQUIRED") + "\n").toUtf8().constData());
}

// A recent diagram (8300 + its index): it leaves the list, and goes back
// to its top once its sembuilder command is queued, whether or not the
// file is still there.
void open_recent_diagram(int id)
{
    CKrRecentFileList *list = gui_recent_list(GUI_RECENT_SEM);
    if (!list) return;
    // The list is read again before the index is used, so the bounds check below must follow it:
    // the list may have become shorter since the menu was filled.
    gui_recent_lists_reload();
    // With recent commands starting at 8300, command 8302 gives index 2, the third entry.
    const int n = id - SEM_CMD_RECENT;
    if (n < 0 || n >= static_cast<int>(list->entries().size())) return;
    // The path is copied before Remove, since the entry it comes from is about to leave the list.
    const QString path = list->entries()[n];
    list->Remove(n);
    const std::string utf8 = path.toStdString();
    // When the path cannot be quoted, nothing is queued and the entry is not added again, so it
    // disappears from the list.
    if (sem_queue_sembuilder(utf8)) {
        list->Add(path);
        gui_recent_add_if_kind(utf8.c_str(), 5);
    }
    // Written in both cases, so that the move to the top or the removal is kept.
    gui_write_recent_lists();
}

// Serves Undo and Redo, choosing the flag and label of the active canvas by redo. With no canvas
// the item is disabled and its last text stays.
void undo_update(SemBuilderFrame *f, bool redo, QAction *a)
{
    const gr_device *dev = f->ActiveCanvas();
    if (!dev) {
        a->setEnabled(false);
        return;
    }
    a->setEnabled((redo ? host_sem_state(dev).redo_ok : host_sem_state(dev).undo_ok) != 0);
    const QString text = sem_undo_text(redo, redo ? host_sem_state(dev).redo_label : host_sem_state(dev).undo_label);
    // A Qt menu shows the text after a tab as the shortcut, in a column of its own. The tab part
    // is added here and not in sem_undo_text so that the tooltip and the toolbar text can be made
    // without it.
    a->setText(text + (redo ? QStringLiteral("\tCtrl-Y") : QStringLiteral("\tCtrl-Z")));
    // The ampersand that marks a menu mnemonic would appear literally in a tooltip, so it is taken
    // out.
    const QString tip = gui_without_mnemonics(text);
    set_tip(a, tip);
    // The toolbar button shows the same text, without the shortcut.
    a->setIconText(tip);
}

// The diagram prints after the print dialog, which belongs to the
// builder's window.
void print_with_dialog(gr_device *dev)
{
    // A device with no builder view has no window to offer, and the print dialog then gets a null
    // owner.
    SemBuilderView *v = gui_sem_view_by_handle(dev);
    graph_print_with_dialog(dev, v ? v->window() : nullptr);
}

}  // namespace

// The initialisers are matched to the fields by position, so a change to the order of
// sem_menu_hooks_t must be repeated here.
sem_menu_hooks_t sem_menu_hooks = {default_open_dialog, viewer_special_topic, default_open_url, print_with_dialog,
                                   host_graph_copy};

bool sem_queue_sembuilder(const std::string &path)
{
    std::string quoted;
    // The path is quoted before anything is submitted, so a refusal leaves no partial command in
    // the queue.
    if (!gui_quote_path(path, &quoted)) return false;
    gui_submit_command("sembuilder " + quoted, true);
    return true;
}

void sem_recent_menu_fill(QMenu *menu)
{
    gui_recent_lists_reload();
    if (CKrRecentFileList *list = gui_recent_list(GUI_RECENT_SEM)) {
        gui_update_recent_files_menu(*list, menu);
        return;
    }
    // Without a list the menu is cleared first, so that repeated filling leaves a single disabled
    // entry.
    menu->clear();
    menu->addAction(SemBuilderFrame::Text("menu", "ITEM_NONE"))->setEnabled(false);
}

QString sem_undo_text(bool redo, const char *label)
{
    const QString base = SemBuilderFrame::Text("menu", redo ? "EDIT_REDO" : "EDIT_UNDO");
    // A null label and an empty one are treated alike, giving the plain menu text without a
    // dangling " - ".
    if (!label || !label[0]) return base;
    return base + QStringLiteral(" - ") + QString::fromUtf8(label);
}

// Counts without building the text. For count 12 and limit 24, the numbers 0 to 9 take 2
// characters each, 20 in all. " 10" brings that to 23, which still fits, and " 11" would make 26,
// so the answer is 11. A count of zero or less gives 0.
int sem_select_all_count(int count, long long limit)
{
    long long size = 0;
    int n = 0;
    for (; n < count; ++n) {
        const long long entry = 1 + static_cast<long long>(std::to_string(n).size());
        // Reaching the limit exactly already stops the loop, so the text is shorter than the limit
        // by at least one character.
        if (size + entry >= limit) break;
        size += entry;
    }
    return n;
}

// The result says whether the number belongs to these menus, not whether anything happened: a
// command of ours with no canvas open returns true and does nothing.
bool sem_menu_command(SemBuilderFrame *f, int id)
{
    // The help commands and New and Open need no canvas.
    switch (id) {
    case SEM_CMD_NEW:
        host_sem_signal_new();
        return true;
    case SEM_CMD_OPEN:
        open_diagrams(f);
        return true;
    case CMD_HELP_SEM:
        sem_menu_hooks.help_topic(TOPIC_SEM);
        return true;
    case CMD_HELP_EXAMPLES:
        sem_menu_hooks.help_topic(TOPIC_EXAMPLES);
        return true;
    case CMD_HELP_PDF:
        open_sem_manual();
        return true;
    case SEM_CMD_PROPERTY_SHEET:
        show_property_sheet(f);
        return true;
    default:
        break;
    }
    if (id >= SEM_CMD_RECENT && id < SEM_CMD_RECENT + GUI_RECENT_SIZE) {
        open_recent_diagram(id);
        return true;
    }
    // Ownership is decided before the canvas is asked for. Otherwise numbers that belong to other
    // handlers would be swallowed whenever no diagram is open. A new command needs an entry here
    // as well as a case below.
    const bool ours = id == SEM_CMD_PRINT || id == SEM_CMD_UNDO || id == SEM_CMD_REDO || id == SEM_CMD_SELECT_ALL ||
                      id == SEM_CMD_COPY || id == SEM_CMD_RENAME || id == SEM_CMD_CLONE || id == SEM_CMD_PROPERTIES ||
                      (id >= CMD_ALIGN_FIRST && id <= CMD_ALIGN_LAST) || id == SEM_CMD_DESELECT ||
                      id == SEM_CMD_DELETE || id == SEM_CMD_WORKSPACE || id == SEM_CMD_SHOW_GRID ||
                      id == CMD_SHOW_ESTIMATES || id == CMD_STANDARDIZED || id == CMD_CONFIDENCE;
    if (!ours) return false;
    gr_device *dev = f->ActiveCanvas();
    if (!dev) return true;
    const char *name = name_of(dev);
    switch (id) {
    case SEM_CMD_PRINT:
        sem_menu_hooks.print(dev);
        break;
    case SEM_CMD_UNDO:
        host_sem_signal(name, "Undo", "", "");
        break;
    case SEM_CMD_REDO:
        host_sem_signal(name, "Redo", "", "");
        break;
    case SEM_CMD_SELECT_ALL:
        select_all(f, dev);
        break;
    case SEM_CMD_COPY:
        sem_menu_hooks.copy(dev);
        break;
    case SEM_CMD_RENAME:
        open_named_dialog(f, dev, "sg__rename");
        break;
    case SEM_CMD_CLONE:
        host_sem_signal(name, "Clone", "", "");
        break;
    case SEM_CMD_PROPERTIES:
        host_sem_signal(name, "SelectionsDlg", "", "");
        break;
    case SEM_CMD_DESELECT:
        host_sem_clear_selection(dev, true);
        break;
    case SEM_CMD_DELETE:
        // With an empty selection no Delete signal is sent to the model.
        if (!host_sem_state(dev).selection.empty()) {
            host_sem_clear_selection(dev, false);
            host_sem_signal(name, "Delete", "", "");
        }
        break;
    case SEM_CMD_WORKSPACE:
        open_named_dialog(f, dev, "sg__workspace");
        break;
    case SEM_CMD_SHOW_GRID:
        // This toggles the grid: the hidden flag is handed over as the new "show" value, so a grid
        // with grid_hidden 1 is shown and one with 0 is hidden.
        f->setShowGrid(host_sem_state(dev).grid_hidden != 0);
        break;
    case CMD_SHOW_ESTIMATES:
        // State 2, which the update handler shows as checked, sends HideEst with "1", and state 1
        // sends "0". In state 0 the menu item is disabled and nothing is sent.
        if (host_sem_state(dev).estimates == 1) host_sem_signal(name, "HideEst", "0", "");
        else if (host_sem_state(dev).estimates == 2) host_sem_signal(name, "HideEst", "1", "");
        break;
    case CMD_STANDARDIZED:
        // The opposite of the current setting is sent: stdized 0 sends "1", and a nonzero value
        // sends "0". Nothing goes out while there are no estimates.
        if (host_sem_state(dev).estimates != 0) host_sem_signal(name, "Stdized", host_sem_state(dev).stdized ? "0" : "1", "");
        break;
    case CMD_CONFIDENCE:
        host_sem_signal(name, "LaunchDlg", "level", "");
        break;
    default:
        // Only the alignment numbers get past the ownership test without a case of their own, so
        // they are looked up in the table.
        for (const align_row &r : ALIGN)
            if (r.id == id) host_sem_signal(name, "Align", r.arg, r.label);
        break;
    }
    return true;
}

// Sets only what depends on state and returns true when it knows the number. Several branches
// accept a missing canvas, so dev must be tested before the state is read.
bool sem_menu_update(SemBuilderFrame *f, int id, QAction *a)
{
    for (const tip_row &t : TIPS)
        if (t.id == id) {
            set_tip(a, SemBuilderFrame::Text("ui_core", t.key));
            // Save's state is the frame's (enabled while modified).
            if (id != SEM_CMD_SAVE) a->setEnabled(true);
            return true;
        }
    const gr_device *dev = f->ActiveCanvas();
    // Without a canvas this is false, which disables Properties, Delete and Deselect together.
    const bool selected = dev && !host_sem_state(dev).selection.empty();
    switch (id) {
    case SEM_CMD_UNDO:
    case SEM_CMD_REDO:
        undo_update(f, id == SEM_CMD_REDO, a);
        return true;
    case SEM_CMD_SELECT_ALL:
        // The cast is needed because the counting function takes a non-const device, while this
        // handler holds a const one.
        a->setEnabled(dev && host_sem_state(dev).tool == 100 && host_sem_object_count(const_cast<gr_device *>(dev)) > 0);
        return true;
    case SEM_CMD_PROPERTIES:
    case SEM_CMD_DELETE:
        a->setEnabled(selected);
        return true;
    case SEM_CMD_DESELECT:
        a->setEnabled(selected);
        set_tip(a, SemBuilderFrame::Text("ui_core", "SEM_EDIT_DESELECT"));
        return true;
    case SEM_CMD_SHOW_GRID:
        // Qt checks only checkable actions, so this has to come before setChecked.
        a->setCheckable(true);
        if (dev) a->setChecked(!host_sem_state(dev).grid_hidden);
        a->setEnabled(true);
        return true;
    case CMD_SHOW_ESTIMATES:
        a->setCheckable(true);
        // With no canvas the item is enabled and keeps its last check mark, though the command
        // then does nothing.
        if (!dev) {
            a->setEnabled(true);
            return true;
        }
        a->setEnabled(host_sem_state(dev).estimates != 0);
        a->setChecked(host_sem_state(dev).estimates == 2);
        return true;
    case CMD_STANDARDIZED:
        a->setCheckable(true);
        // In estimation mode 1 the item is disabled and unchecked. Without a canvas it is disabled
        // too, but its check mark is left alone.
        if (!dev || host_sem_state(dev).estmode == 1) {
            a->setEnabled(false);
            if (dev) a->setChecked(false);
            return true;
        }
        a->setEnabled(true);
        a->setChecked(host_sem_state(dev).stdized != 0);
        return true;
    case SEM_CMD_RENAME:
    case CMD_CONFIDENCE:
    case CMD_HELP_SEM:
    case CMD_HELP_PDF:
    case CMD_HELP_EXAMPLES:
    case SEM_CMD_PROPERTY_SHEET:
        a->setEnabled(true);
        return true;
    default:
        break;
    }
    if (id >= CMD_ALIGN_FIRST && id <= CMD_ALIGN_LAST) {
        // Without a canvas the command stays as it is, doing nothing.
        a->setEnabled(!dev || host_sem_multiple_nodes_selected(const_cast<gr_device *>(dev)));
        return true;
    }
    return false;
}
