// Named window-preference sets and the built-in arrangements.
#include "ui/mainframe/prefs_sets.h"

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QInputDialog>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/app_link.h"
#include "include/korva/host/doedit_windows.h"
#include "include/korva/host/language.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/win_settings.h"
#include "platform/settings_store.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_prefs.h"
#include "ui/mainframe/results_frame.h"
#include "ui/mainframe/window_fonts.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/table_copy_dialog.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_copy.h"
#include "ui/textwin/textwin_font.h"
#include "ui/textwin/textwin_schemes.h"
#include "ui/doedit/doedit_prefs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/ve_prefs.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/services/window_layouts.h"
#include "ui/viewer/viewer_frame.h"

// A window setting of section "set_w" as an integer over the current value.
int prefs_set_w_int(const char *name, int current)
{
    char value[64];
    int n = 0;
    if (!host_pref_get("set_w", name, nullptr, value, sizeof value) || host_lang_integer_text(value) != 0 ||
        !gui_int_from_text(value, &n))
        return current;
    return n;
}

namespace {

const char *const RESERVED[] = {"DefaultLayout", "NormalLayout", "CompactLayout", "_GraphEditorLayout",
                                "_GraphEditorLayout2"};

std::string ui_ex(const char *key)
{
    char buf[1024];
    host_text("ui_ex", key, buf, sizeof buf);
    return buf;
}

std::string menu_text(const char *key)
{
    char buf[256];
    host_text("menu", key, buf, sizeof buf);
    return buf;
}

// A key counts as there when it holds a value or a key below it.
bool key_exists(const std::string &key)
{
    std::vector<std::string> subkeys;
    std::vector<std::pair<std::string, std::string>> values;
    if (settings_list(key.c_str(), &subkeys, &values) != 0)
        return false;
    return !subkeys.empty() || !values.empty();
}

// Deletes a key with everything below it; a missing key counts as deleted.
bool delete_tree(const std::string &key) { return settings_delete(key.c_str(), nullptr) == 0; }

// Runs a step with the set's name active and clears it again.
template <typename F> void with_active_set(const std::string &name, F step)
{
    host_pref_set_active_set(name);
    step();
    host_pref_set_active_set(std::string());
}

// The window-preference flags of section "set_w" (the set's copy while a
// set is active).
void write_window_flags()
{
    const std::pair<const char *, int> flags[] = {
        {"locksplitters", host_pref_windows().locksplitters}, {"dockingguides", host_pref_windows().dockingguides},
        {"dockable", host_pref_windows().dockable},           {"pinnable", host_pref_windows().pinnable},
        {"floatwindows", host_pref_windows().floatwindows},   {"dock_undockable", host_pref_windows().dock_undockable},
        {"floatresults", host_pref_windows().floatresults}};
    host_pref_batch_begin();
    for (const auto &f : flags)
        host_pref_set("set_w", f.first, std::to_string(f.second).c_str());
    host_pref_batch_end();
}

void read_window_flags()
{
    host_pref_windows().locksplitters = (uint8_t)(prefs_set_w_int("locksplitters", host_pref_windows().locksplitters) != 0);
    host_pref_windows().dockingguides = (uint8_t)(prefs_set_w_int("dockingguides", host_pref_windows().dockingguides) != 0);
    host_pref_windows().dockable = (uint8_t)(prefs_set_w_int("dockable", host_pref_windows().dockable) != 0);
    host_pref_windows().pinnable = (uint8_t)(prefs_set_w_int("pinnable", host_pref_windows().pinnable) != 0);
    host_pref_windows().floatwindows = (uint8_t)(prefs_set_w_int("floatwindows", host_pref_windows().floatwindows) != 0);
    host_pref_windows().dock_undockable = prefs_set_w_int("dock_undockable", host_pref_windows().dock_undockable);
    host_pref_windows().floatresults = (uint8_t)(prefs_set_w_int("floatresults", host_pref_windows().floatresults) != 0);
}

// The main placement in section "Korva" ("KorvaWin": x, y, width, height,
// maximised), by the normal rectangle also while the frame is minimised.
void write_main_placement(const CMainFrame *f)
{
    const QRect normal = f->isMaximized() || f->isMinimized() ? f->normalGeometry() : f->geometry();
    const QRect g = normal.isValid() ? normal : f->geometry();
    char value[128];
    std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d", g.x(), g.y(), g.width(), g.height(), f->isMaximized() ? 1 : 0);
    host_pref_set("Korva", "KorvaWin", value);
}

bool read_main_placement(QRect *r, bool *maximised)
{
    win_placement p;
    int m = 0;
    if (host_win_read_placement(&p, &m) != 0 || p.right <= p.left || p.bottom <= p.top)
        return false;
    *r = QRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
    *maximised = m == 1;
    return true;
}

int scaled(int v)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const double k = s && s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() / 96.0 : 1.0;
    return (int)(v * k + 0.5);
}

QRect screen_area()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Moves the frame so that it is centred on the screen with the width and
// its current height.
void centre_frame(CMainFrame *f, int width)
{
    const QRect scr = screen_area();
    const int w = std::max(200, std::min(width, scr.width()));
    const int h = std::min(f->height(), scr.height());
    f->setGeometry(scr.x() + (scr.width() - w) / 2, scr.y() + (scr.height() - h) / 2, w, h);
}

int frame_load_set(const char *name)
{
    if (!name || !*name)
        return 1;
    if (!main_layout_stored(name)) {
        prefs_set_delete(name);
        return 111;
    }
    return prefs_set_load(name) == PREFS_SET_DONE ? 0 : 1;
}

// Forces a pane to a size while the layout settles.
void fix_pane(CMainFrame *f, int id, int w, int h)
{
    QDockWidget *d = f->Pane(id);
    if (!d || d->isHidden())
        return;
    const Qt::DockWidgetArea area = f->dockWidgetArea(d);
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
        f->resizeDocks({d}, {w}, Qt::Horizontal);
    else
        f->resizeDocks({d}, {h}, Qt::Vertical);
}

void fix_pane_sizes(CMainFrame *f, int w, int h)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (s)
        main_large_screen_update(s->size().width(), s->size().height(),
                                 s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() / 96.0 : 1.0);
    CMainPrefManager::Instance().Reset();
    const bool large = main_large_screen();
    fix_pane(f, GUI_PANE_COMMAND, scaled(large ? 665 : 450), scaled(large ? 75 : 60));
    fix_pane(f, GUI_PANE_REVIEW, w, h);
    fix_pane(f, GUI_PANE_VARIABLES, w, h);
    fix_pane(f, GUI_PANE_PROPERTIES, w, scaled(large ? 265 : 200));
}

// The list of the Review or Variables pane takes the size; its own font
// (read with its settings) would not follow one set on the pane.
void set_view_font(int id, int points)
{
    QWidget *w = main_pane_widget(id);
    if (auto *review = qobject_cast<CReviewView *>(w))
        review->SetFontSize(points);
    else if (auto *vars = qobject_cast<CVarViewBasePane *>(w))
        vars->SetFontSize(points);
}

}  // namespace

std::string prefs_set_name_cut(const std::string &name)
{
    size_t chars = 0, i = 0;
    while (i < name.size()) {
        const unsigned char c = (unsigned char)name[i];
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (chars == PREFS_SET_NAME_CHARS)
            return gui_utf8_cut(name.substr(0, i), PREFS_SET_NAME_BYTES);
        i += std::min(len, name.size() - i);
        ++chars;
    }
    return gui_utf8_cut(name, PREFS_SET_NAME_BYTES);
}

bool prefs_set_name_reserved(const std::string &name)
{
    if (name.find_first_not_of(" \t") == std::string::npos)
        return true;
    if (name.find('\\') != std::string::npos)
        return true;
    return std::any_of(std::begin(RESERVED), std::end(RESERVED), [&](const char *r) { return name == r; });
}

std::vector<std::string> prefs_set_names()
{
    // The settings file may hold any number of layouts: only as many as
    // the array holds are taken.
    static char names[200][LAYOUT_NAME_SLOT];
    const int n = std::min(layout_list(names, 200), 200);
    std::vector<std::string> out;
    for (int i = 0; i < n && i < PREFS_SET_MENU_MAX; ++i)
        if (!prefs_set_name_reserved(names[i]))
            out.emplace_back(names[i]);
    return out;
}

namespace {

// The windows' managers with the main window's first.
std::vector<CPrefManager *> &managers()
{
    std::vector<CPrefManager *> &list = window_pref_managers();
    CPrefManager *main = &CMainPrefManager::Instance();
    if (list.empty() || list.front() != main) {
        list.erase(std::remove(list.begin(), list.end(), main), list.end());
        list.insert(list.begin(), main);
    }
    return list;
}

}  // namespace

void win_save_prefs()
{
    write_window_flags();
    // The do-file editor's settings go with the window preferences (into
    // the set's copy while a set is saved).
    host_doedit_settings_save(host_pref_active_set());
    // An open Variables Manager keeps its place, layout and list state as
    // its own closing would (the program ends without closing it).
    if (gui_find_varmgr())
        CVePrefManager::Instance().Save();
    // The Data Editor's values are saved whether one is open or not: the
    // General Preferences dialog edits its colours and copy and print
    // choices in memory; an open one also keeps its place and layout.
    CDePrefManager::Instance().Save();
    // A frame that was never on screen has no placement or layout to keep:
    // it would write over the user's.
    if (CMainFrame *f = main_frame(); f && f->ShownOnce()) {
        write_main_placement(f);
        f->SaveWindowState();
    }
}

void save_window_prefs()
{
    settings_batch_begin();
    host_app_window_command(nullptr, CMD_SAVE_WINDOW_PREFS, 0);
    win_save_prefs();
    for (CPrefManager *m : managers())
        m->Save();
    settings_batch_end();
}

void load_window_prefs()
{
    CMainFrame *f = main_frame();
    host_app_window_command(nullptr, CMD_LOAD_WINDOW_PREFS, 0);
    read_window_flags();
    if (!f)
        return;
    // Preferences saved as a whole ("Prefsave") bring their text windows'
    // settings back: the colour schemes and line gaps of the Results and the
    // Viewers, the table copy's handling of bars, and the fonts of the
    // Results, every Viewer and the Command window (each its saved font or,
    // without one, the default).
    char saved[8];
    if (std::strcmp(host_pref_get("Overall", "Prefsave", "no", saved, sizeof saved), "yes") == 0) {
        if (TextWindow *w = results_text_window()) {
            textwin_read_scheme(w->record());
            w->setLineGap(w->record()->line_gap);
            w->applyScheme();
        }
        viewer_reload_all_schemes();
        textwin_copying.bar_mode = textwin_read_bar_mode();
        textwin_fonts_reload(true);
    }
    f->ApplyLayout(host_pref_active_set().empty() ? std::string(LAYOUT_NORMAL) : host_pref_active_set());
    QRect r;
    bool maximised = false;
    const bool placed = read_main_placement(&r, &maximised);
    if (placed && !maximised)
        f->setGeometry(r);
    if (f->GetResultsView()) {
        f->SetFloatResults(host_pref_windows().floatresults != 0);
        if (!host_pref_windows().floatresults && f->ResultsChild())
            f->ResultsChild()->PlaceResults(true, false);
    }
    if (f->isVisible()) {
        if (placed && maximised)
            f->showMaximized();
        else
            f->showNormal();
    }
    for (CPrefManager *m : managers())
        m->Load();
    f->update();
}

void reset_window_prefs()
{
    host_pref_windows().floatresults = 0;
    host_pref_windows().locksplitters = 0;
    host_pref_windows().dockingguides = 1;
    host_pref_windows().dockable = 1;
    host_pref_windows().pinnable = 1;
    host_pref_windows().dock_undockable = 0;
    host_pref_windows().floatwindows = 0;
    host_pref_batch_begin();
    host_pref_reset_window_settings();
    host_pref_batch_end();
    if (CMainFrame *f = main_frame()) {
        f->ApplyDockingSettings();
        f->SetPinnable(true);
    }
    for (CPrefManager *m : managers())
        m->Reset();
    viewer_reset_all_schemes();
    textwin_font_all(0);
    // The do-file editor's stored settings go; the record in memory is
    // written again at the next save.
    host_doedit_settings_delete();
}

int prefs_set_save(const std::string &typed)
{
    const std::string name = prefs_set_name_cut(typed);
    if (prefs_set_name_reserved(name))
        return PREFS_SET_REFUSED;
    prefs_set_delete(name);
    save_window_prefs();
    with_active_set(name, save_window_prefs);
    return PREFS_SET_DONE;
}

int prefs_set_save_new(const std::string &typed)
{
    const std::string name = prefs_set_name_cut(typed);
    int result = PREFS_SET_DONE;
    for (const std::string &s : prefs_set_names())
        if (s == name) {
            gui_msgbox(GUI_MB_ERROR, gui_main_frame(), ui_ex("PREFS_SAVE_MSGBOX_NAME_USED.WIN").c_str(),
                       nullptr, nullptr);
            result = PREFS_SET_REPLACED;
        }
    if (prefs_set_name_reserved(name)) {
        gui_msgbox(GUI_MB_ERROR, gui_main_frame(), ui_ex("PREFS_SAVE_MSGBOX_NAME_RESERVED.WIN").c_str(),
                   nullptr, nullptr);
        return PREFS_SET_REFUSED;
    }
    save_window_prefs();
    with_active_set(name, save_window_prefs);
    return result;
}

int prefs_set_on_save_new()
{
    QWidget *frame = gui_main_frame();
    QInputDialog dlg(frame);
    dlg.setWindowTitle(QString::fromStdString(ui_ex("PREFS_SAVE_TITLE")));
    dlg.setLabelText(QString::fromStdString(ui_ex("PREFS_SAVE_LBL_NAME")));
    dlg.setOkButtonText(QString::fromStdString(ui_ex("BTN_OK")));
    dlg.setCancelButtonText(QString::fromStdString(ui_ex("BTN_CANCEL")));
    dlg.setTextValue(QString());
    gui_modal_windows(&dlg, 1, 1);
    const int answer = dlg.exec();
    gui_modal_windows(&dlg, 0, 1);
    if (answer != QDialog::Accepted)
        return PREFS_SET_REFUSED;
    return prefs_set_save_new(dlg.textValue().toUtf8().toStdString());
}

int prefs_set_load(const std::string &name)
{
    if (prefs_set_name_reserved(name))
        return PREFS_SET_REFUSED;
    with_active_set(name, load_window_prefs);
    return PREFS_SET_DONE;
}

int prefs_set_delete(const std::string &name)
{
    // An empty or blank name, or one with the separator, would address the
    // parent keys and remove every set and layout.
    if (prefs_set_name_reserved(name))
        return PREFS_SET_REFUSED;
    settings_batch_begin();
    delete_tree("MultipleWinPrefs\\" + name);
    delete_tree("DockingPaneLayouts\\" + name);
    for (int i = 0; i < 1000; ++i) {
        const std::string key = name + "-Bar" + std::to_string(i);
        if (!key_exists(key))
            break;
        delete_tree(key);
    }
    delete_tree(name + "-Controls");
    for (int i = 0; i < 1000; ++i) {
        const std::string key = name + "-DockBar" + std::to_string(i);
        if (!key_exists(key))
            break;
        delete_tree(key);
    }
    delete_tree(name + "-Options");
    delete_tree(name + "-Summary");
    settings_batch_end();
    return PREFS_SET_DONE;
}

int prefs_set_on_delete(const std::string &name)
{
    // The question names the set as the lists show it: a line end in the
    // name would otherwise end the question's first line there.
    const std::string text =
        gui_format_ui_ex("PREFS_SAVE_MSGBOX_DELETE_SET_MSGFMT", "%s", gui_text_shown(QString::fromStdString(name)).toStdString().c_str())
            .toStdString();
    if (gui_msgbox(GUI_MB_QUESTION, gui_main_frame(), text.c_str(), nullptr, nullptr) == 1)
        return 1;
    prefs_set_delete(name);
    return 0;
}

bool builtin_layout(int id)
{
    CMainFrame *f = main_frame();
    if (id < CMD_LAYOUT_WIDESCREEN || id > CMD_LAYOUT_1080P)
        return false;
    if (!f)
        return true;
    if (const QScreen *s = QGuiApplication::primaryScreen())
        main_large_screen_update(s->size().width(), s->size().height(),
                                 s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() / 96.0 : 1.0);
    const bool large = main_large_screen();
    host_pref_windows().pinnable = 1;
    f->SetPinnable(true);
    const int pane_w = scaled(large ? 230 : 170);
    // The saved width: the main window's stored placement, else its
    // first-run one; never the width the last layout left, which would
    // keep Compact's narrow window for Widescreen and shrink it again at
    // each Compact.
    QRect placed;
    bool placed_maximised = false;
    int saved_w = f->width();
    if (read_main_placement(&placed, &placed_maximised))
        saved_w = placed.width();
    else if (const QRect d = f->DefaultPlacement(); d.isValid())
        saved_w = d.width();
    auto results_back = [&](bool maximise) {
        f->SetFloatResults(host_pref_windows().floatresults != 0);
        if (CChildFrame *c = f->ResultsChild()) {
            c->ResetPlacement();
            if (maximise)
                c->showMaximized();
        }
    };
    switch (id) {
    case CMD_LAYOUT_FLOATING:
        f->ApplyLayout(LAYOUT_DEFAULT);
        reset_window_prefs();
        reset_window_prefs();
        host_pref_windows().floatwindows = 1;
        host_pref_windows().floatresults = 1;
        host_pref_windows().dockingguides = 1;
        host_pref_windows().dockable = 1;
        host_pref_windows().pinnable = 0;
        f->ApplyDockingSettings();
        f->SetPinnable(false);
        f->SetFloatResults(true);
        f->RefloatPanes();
        for (int pid : {GUI_PANE_COMMAND, GUI_PANE_REVIEW, GUI_PANE_VARIABLES})
            if (QDockWidget *d = f->Pane(pid); d && !d->isFloating())
                d->setFloating(true);
        f->showMaximized();
        break;
    case CMD_LAYOUT_WIDESCREEN:
    case CMD_LAYOUT_COMBINED: {
        f->ApplyLayout(LAYOUT_DEFAULT);
        reset_window_prefs();
        results_back(false);
        if (f->Pane(GUI_PANE_VARIABLES) && f->Pane(GUI_PANE_REVIEW)) {
            if (id == CMD_LAYOUT_WIDESCREEN) {
                f->DockPane(GUI_PANE_VARIABLES, Qt::RightDockWidgetArea);
                f->DockPaneBelow(GUI_PANE_PROPERTIES, GUI_PANE_VARIABLES);
            } else {
                f->DockPaneBelow(GUI_PANE_VARIABLES, GUI_PANE_REVIEW);
                f->TabPaneWith(GUI_PANE_PROPERTIES, GUI_PANE_VARIABLES);
                f->Pane(GUI_PANE_VARIABLES)->raise();
            }
        }
        fix_pane_sizes(f, pane_w, scaled(297));
        centre_frame(f, id == CMD_LAYOUT_WIDESCREEN ? saved_w : saved_w - pane_w);
        break;
    }
    case CMD_LAYOUT_COMPACT:
        f->ApplyLayout(LAYOUT_COMPACT);
        reset_window_prefs();
        results_back(true);
        for (int pid : {GUI_PANE_REVIEW, GUI_PANE_VARIABLES, GUI_PANE_PROPERTIES})
            f->HidePane(pid);
        fix_pane_sizes(f, pane_w, scaled(large ? 297 : 210));
        if (f->isMaximized())
            f->showNormal();
        centre_frame(f, saved_w - 442 + (large ? 0 : 120));
        break;
    case CMD_LAYOUT_800:
    case CMD_LAYOUT_1024:
    case CMD_LAYOUT_1024LG:
    case CMD_LAYOUT_1080P: {
        const bool compact = id == CMD_LAYOUT_800 || id == CMD_LAYOUT_1024LG;
        f->ApplyLayout(compact ? LAYOUT_COMPACT : LAYOUT_DEFAULT);
        reset_window_prefs();
        if (f->isMaximized())
            f->showNormal();
        results_back(true);
        f->DockPane(GUI_PANE_COMMAND, Qt::TopDockWidgetArea);
        if (compact) {
            for (int pid : {GUI_PANE_REVIEW, GUI_PANE_VARIABLES, GUI_PANE_PROPERTIES})
                f->HidePane(pid);
        } else if (id == CMD_LAYOUT_1024) {
            f->DockPaneBelow(GUI_PANE_VARIABLES, GUI_PANE_REVIEW);
            f->DockPane(GUI_PANE_PROPERTIES, Qt::RightDockWidgetArea);
            f->HidePane(GUI_PANE_PROPERTIES);
        } else {
            f->DockPane(GUI_PANE_REVIEW, Qt::LeftDockWidgetArea);
            if (f->Pane(GUI_PANE_REVIEW))
                f->DockPane(GUI_PANE_VARIABLES, Qt::RightDockWidgetArea);
            f->DockPaneBelow(GUI_PANE_PROPERTIES, GUI_PANE_VARIABLES);
        }
        struct sizes {
            int w, h_large, h_small, var_pt, rev_pt, cmd_pt;
        };
        const sizes sz = id == CMD_LAYOUT_800    ? sizes{170, 210, 210, 0, 0, 0}
                         : id == CMD_LAYOUT_1024 ? sizes{190, 297, 210, 11, 11, 12}
                         : id == CMD_LAYOUT_1024LG ? sizes{large ? 230 : 170, 297, 210, 12, 12, 14}
                                                   : sizes{300, 297, 210, 14, 14, 16};
        // The text windows take the arrangement's font preset; the Viewer
        // width W is measured with it (1080p measures with preset 2).
        const int preset = id == CMD_LAYOUT_1024LG ? 2 : id == CMD_LAYOUT_1080P ? 3 : 1;
        textwin_font_all(preset);
        int text_w = 0;
        textwin_default_size(nullptr, nullptr, &text_w, nullptr, std::min(preset, 2));
        ViewerPrefManager &viewers = ViewerPrefManager::Instance();
        gui_placement vp = viewers.placement;
        vp.normal.right = vp.normal.left + text_w + 20;
        viewers.placement = vp;
        viewers.SavePlacement("WinPlacement", vp);
        viewer_cascade(vp);
        fix_pane_sizes(f, scaled(sz.w), scaled(large ? sz.h_large : sz.h_small));
        if (sz.var_pt > 0) {
            set_view_font(GUI_PANE_VARIABLES, sz.var_pt);
            set_view_font(GUI_PANE_REVIEW, sz.rev_pt);
            if (CCmdEdit *c = f->GetCommandWindow())
                c->SetFontSize(sz.cmd_pt);
        }
        // The Variables list's name and label columns.
        if (id != CMD_LAYOUT_800)
            if (auto *vars = qobject_cast<CVariableView *>(main_pane_widget(GUI_PANE_VARIABLES))) {
                const bool narrow = id == CMD_LAYOUT_1024;
                vars->report()->header()->resizeSection(VAR_COL_NAME, narrow ? 100 : 110);
                vars->report()->header()->resizeSection(VAR_COL_LABEL, narrow ? 200 : 210);
            }
        if (id == CMD_LAYOUT_1080P) {
            dataed_font_block().setPointSize(14);
            CDePrefManager::Instance().SaveFont();
            dataed_apply_font_all();
        }
        // Centred at the arrangement's width, then maximised: the width
        // comes back when the window is restored.
        centre_frame(f, text_w + (compact ? 36 : 206));
        f->showMaximized();
        break;
    }
    default:
        break;
    }
    gui_focus_command_window();
    return true;
}

void prefs_sets_fill_menu(QMenu *menu, int popup_id)
{
    if (!menu)
        return;
    menu->clear();
    const std::vector<std::string> sets = prefs_set_names();
    auto add = [menu](int id, const std::string &caption, bool enabled) {
        QAction *a = menu->addAction(QString::fromStdString(caption));
        a->setData(id);
        a->setEnabled(enabled);
        return a;
    };
    // A set's item shows its name as typed ("&" would otherwise mark the
    // next letter and vanish), its control characters (a pasted tab or
    // line end, which would start the shortcut column or a second line) as
    // blanks, and carries the name itself, which the command takes.
    auto add_set = [&](int id, const std::string &set) {
        QString shown = gui_menu_item_text(QString::fromStdString(set));
        QAction *a = menu->addAction(shown);
        a->setData(id);
        a->setProperty("item_name", QString::fromStdString(set));
    };
    auto add_sets = [&](int first) {
        for (size_t i = 0; i < sets.size(); ++i) {
            if (i == 0)
                menu->addSeparator();
            add_set(first + (int)i, sets[i]);
        }
    };
    if (popup_id == CMD_LOAD_SETS_MENU) {
        add(CMD_LAYOUT_WIDESCREEN, menu_text("EDIT_PREFERENCES_LOAD_WIDESCREEN"), true);
        menu->addSeparator();
        add(CMD_LAYOUT_COMBINED, menu_text("EDIT_PREFERENCES_LOAD_COMBINED"), true);
        add(CMD_LAYOUT_COMPACT, menu_text("EDIT_PREFERENCES_LOAD_COMPACT"), true);
        menu->addSeparator();
        add(CMD_LAYOUT_1080P, menu_text("EDIT_PREFERENCES_LOAD_1080P"), true);
        add(CMD_LAYOUT_1024, menu_text("EDIT_PREFERENCES_LOAD_1024"), true);
        add(CMD_LAYOUT_1024LG, menu_text("EDIT_PREFERENCES_LOAD_1024LG"), true);
        add(CMD_LAYOUT_800, menu_text("EDIT_PREFERENCES_LOAD_800"), true);
        add_sets(CMD_LOAD_SET_FIRST);
    } else if (popup_id == CMD_SAVE_NEW_SET) {
        add(CMD_SAVE_NEW_SET, menu_text("EDIT_PREFERENCES_SAVE_NEW_PREF"), true);
        add_sets(CMD_SAVE_SET_FIRST);
    } else if (popup_id == CMD_DELETE_SETS_MENU) {
        if (sets.empty())
            add(CMD_DELETE_SET_FIRST, menu_text("ITEM_NONE"), false);
        else
            for (size_t i = 0; i < sets.size(); ++i)
                add_set(CMD_DELETE_SET_FIRST + (int)i, sets[i]);
    }
}

bool prefs_sets_command(int id, const std::string &caption)
{
    // A menu's caption holds the name as listed: whole characters only.
    const std::string name = gui_utf8_cut(caption, PREFS_SET_NAME_BYTES);
    if (id == CMD_SAVE_NEW_SET) {
        prefs_set_on_save_new();
        return true;
    }
    if (id == CMD_SAVE_WINDOW_PREFS) {
        save_window_prefs();
        return true;
    }
    if (id == CMD_LOAD_WINDOW_PREFS) {
        load_window_prefs();
        return true;
    }
    if (builtin_layout(id))
        return true;
    if (id >= CMD_LOAD_SET_FIRST && id < CMD_LOAD_SET_FIRST + PREFS_SET_MENU_MAX) {
        if (!name.empty())
            prefs_set_load(name);
        return true;
    }
    if (id >= CMD_SAVE_SET_FIRST && id < CMD_SAVE_SET_FIRST + PREFS_SET_MENU_MAX) {
        if (!name.empty())
            prefs_set_save(name);
        return true;
    }
    if (id >= CMD_DELETE_SET_FIRST && id < CMD_DELETE_SET_FIRST + PREFS_SET_MENU_MAX) {
        if (!name.empty())
            prefs_set_on_delete(name);
        return true;
    }
    return false;
}

void prefs_sets_install()
{
    gui_frame_ops.load_prefs_set = frame_load_set;
    host_pref_save_hooks().save_placement = win_save_prefs;
    // The Viewers' and the do-file editors' preferences go with the sets too.
    window_pref_manager_add(&ViewerPrefManager::Instance());
    window_pref_manager_add(&CDoEditPrefManager::Instance());
    // The Data Editor's are loaded at start-up, before any Data Editor opens.
    CDePrefManager::Instance().Load();
}

void prefs_sets_remove()
{
    gui_frame_ops.load_prefs_set = nullptr;
    host_pref_save_hooks().save_placement = nullptr;
}
