// The Viewer frame: a top-level window holding Viewer pages as tabs, with
// the menus, the toolbar (Back, Forward, Refresh, Print, Find, the command
// field, the search-scope button and the search field), the status bar,
// the keyboard accelerators and file drops; each tab is a view hosting one
// Viewer record's page. Also the Viewer's preference manager and the
// functions through which the link executor finds and makes Viewers.
#pragma once
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "ui/prefs/pref_manager.h"
#include "ui/textwin/textwin_record.h"
#include "ui/viewer/viewer_record.h"

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QTabWidget;
class QToolButton;
class TextWindow;
class ViewerFrame;

// Search scopes of the search field.
enum : int { VIEWER_SCOPE_DOCS = 0, VIEWER_SCOPE_NET = 1, VIEWER_SCOPE_ALL = 2 };

// One tab: its document title and the view of one Viewer record.
class ViewerView : public QWidget {
    Q_OBJECT
public:
    explicit ViewerView(ViewerFrame *frame);
    ~ViewerView() override;
    viewer_tw *record = nullptr;
    TextWindow *text = nullptr;
    QToolButton *dialog_button = nullptr, *alsosee_button = nullptr, *jumpto_button = nullptr;
    QString doc_title;
    ViewerFrame *frame() const;
    // Lays the page out: the line width setting, the page's rows.
    void layout_page();
    // Scrolls to a top line, kept within the page.
    void scroll_to(int32_t top);
    void update_lists();
    // The page of the record into the text window (store, lines, top).
    void show_page();
    // The Viewer's context menu at a point of the screen.
    void context_menu(const QPoint &global);

    // The width check of the selected tab: a page made for another width
    // is made again (tried later while the kernel or a link is busy).
    void check_width();
    int laid_out_width = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};

class ViewerFrame : public QMainWindow {
    Q_OBJECT
public:
    ViewerFrame();
    ~ViewerFrame() override;

    QTabWidget *tabs = nullptr;
    QLineEdit *command_field = nullptr;
    QLineEdit *search_field = nullptr;
    QToolButton *scope_button = nullptr;
    QAction *back = nullptr, *forward = nullptr, *refresh = nullptr, *print = nullptr, *find = nullptr;
    // The status bar's indicators after the message pane.
    QLabel *caps_pane = nullptr, *num_pane = nullptr, *ovr_pane = nullptr;
    int32_t search_scope = VIEWER_SCOPE_DOCS;
    bool created = false;
    std::string shown_command;
    // The find bar's state, carried from the tab last left to the next
    // one shown and given to new tabs.
    bool find_visible = false;
    QString find_text;
    QPointer<ViewerView> shown_view;

    ViewerView *active_view() const;
    viewer_tw *active_record() const;
    // The tab state and the toolbar from the active record.
    void update_controls();
    // Opens the text (a link text of the kind; -1 typed) in the window, or,
    // without one, in a new tab; the result of the link.
    bool open(viewer_tw *w, const char *text, int kind);
    ViewerView *add_tab();
    void submit_command();
    void submit_search();
    void new_window();
    void new_tab();
    void find_next();
    // The Shift/Ctrl forms of a list entry: a new frame, a new tab, or the
    // active tab.
    void open_entry(const std::string &command, Qt::KeyboardModifiers mods);
    // Closes the frame unless a link or a reload runs; true when closed.
    bool try_close();

protected:
    void closeEvent(QCloseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build_menus();
    void build_keys();
    void build_toolbar();
};

// The Viewer's preferences (section "Viewer"): the placement of new
// frames, "NewWindowAsTab" and "linewidth".
class ViewerPrefManager : public CPrefManager {
public:
    static ViewerPrefManager &Instance();
    void SetDefaults(gui_placement *p) override;
    void Load() override;
    void Save() override;
    void Reset() override;

private:
    ViewerPrefManager() : CPrefManager("Viewer") {}
};

// The Viewer template that the Viewer page of General Preferences edits
// (read from the settings when first asked for), and a new Viewer text
// window given its scheme number, line gap and schemes, its font applied
// again.
textwin *viewer_prefs_template();
void textwin_template_apply(TextWindow *w);
// The Viewer template's text settings: the scheme number, line gap,
// working pens and schemes that a new Viewer window starts from (read from
// the settings when first asked for, then those of the Viewer window made
// last). The Viewer page of General Preferences writes into it.
textwin *viewer_template_text();
// Gives an open Viewer the template's scheme number, line gap, working
// pens and schemes, then measures its font again and repaints it; the
// template itself is left as it is.
void viewer_apply_template(viewer_tw *w);
// The window preferences reset: the template and every open Viewer back to
// scheme 0 and line gap 0, then the template applied to every Viewer.
void viewer_reset_all_schemes();
// The window preferences loaded again: both Viewer templates read their
// scheme, line gap and pens from the settings, and every open Viewer takes
// them.
void viewer_reload_all_schemes();

// The Insert key's toggle, which the OVR indicator of every Viewer frame
// shows: pressing Insert in a frame switches it.
bool viewer_insert_toggled();
void viewer_toggle_insert();

// The files a drop opens (by their ending, case ignored).
bool viewer_drop_accepts(const std::string &name);

// The installation: the page generator's device, the link hook of view
// and help, closing all Viewers, the toolkit's view.
void viewer_install();

// The items of a Viewer's context menu, in order: the menu text keys, ""
// for a separator (the history steps, the link's two, the four copies
// with a selection, then select all, preferences, font and print).
std::vector<std::string> viewer_context_items(const viewer_tw *w, bool on_link, bool has_selection);

// A link clicked in the Results window (open: the text window's
// OpenHere, OpenNewWindow or OpenNewTab): followed in the active Viewer,
// or in a new one (a new frame or a new tab for the other two).
bool viewer_results_link(int kind, const char *target, int open);

// Gives a record that has no window a Viewer window (a tab or a frame);
// 0, or -1 when no frame could be made.
int viewer_new_window(viewer_tw *w);
// The frames from the top; the first.
ViewerFrame *viewer_find_frame();
// Closes every Viewer frame; a frame that refuses is left open.
void viewer_close_all_frames();
// Gives the open frames the placement, cascading from the bottom frame.
void viewer_cascade(gui_placement p);
// The view whose document title equals name, case ignored.
ViewerView *viewer_find_doc(const std::string &name);
viewer_tw *viewer_window_by_name(const std::string &name);
void viewer_for_each(const std::function<void(viewer_tw *)> &fn);
// The record of the active frame's active tab; null when none.
viewer_tw *viewer_active_record();
bool viewer_is_template(const viewer_tw *w);
// The "linewidth" preference (80 when unset).
int viewer_pref_linewidth();

// What the executor and the history tell the window of a record.
void viewer_view_title_changed(viewer_tw *w);
void viewer_view_page_changed(viewer_tw *w);
void viewer_view_state_changed(viewer_tw *w);
void viewer_view_clear_selection(viewer_tw *w);
// The top line shown in the record's window into the record.
void viewer_view_sync(viewer_tw *w);
