// The standard toolbar, the number-sorted report item and the idle update
// of the commands' states.
#include "ui/mainframe/main_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/logs.h"
#include "include/korva/host/session.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/pane_caption.h"
#include "ui/panes/property_pane.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"
#include "ui/services/command_ids.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_command_icons.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/textwin/text_window.h"

namespace {

// Builds the standard toolbar from a fixed table and keeps the enabled state of its buttons and of
// the main menu's items current. Each action carries its command id as data, and a click or popup
// choice passes that id to main_command_run. Two hooks chained into the host's link drive the
// state: the pump hook turns Break on while a command runs, and the idle hook turns it off and
// applies main_command_enabled again. main_toolbar_install puts the hooks in place and
// main_toolbar_remove takes them out.
const std::vector<toolbar_button> LAYOUT = {
    {CMD_FILE_OPEN, 0},
    {CMD_FILE_SAVE, 0},
    {CMD_POPUP_PRINT, 2},
    {0, 0},
    {CMD_TB_LOG, 0},
    {CMD_POPUP_VIEWER_TOOLBAR, 1},
    {CMD_POPUP_GRAPH_TOOLBAR, 1},
    {CMD_POPUP_DOEDIT_TOOLBAR, 1},
    {CMD_TB_DATA_EDITOR_EDIT, 0},
    {CMD_TB_DATA_EDITOR_BROWSE, 0},
    {CMD_TB_VARIABLES_MANAGER, 0},
    {0, 0},
    {CMD_TB_MORE, 1},
    {CMD_TB_BREAK, 0},
};

// The application's idle work before this routine took it over.
int (*previous_idle)(int) = nullptr;

// A picture for each button from the style's standard set.
QIcon button_icon(QStyle *s, int id)
{
    switch (id) {
    // The commands every window has show the pictures they show everywhere.
    case CMD_FILE_OPEN: return gui_command_icon(GUI_PICTURE_OPEN, s);
    case CMD_FILE_SAVE: return gui_command_icon(GUI_PICTURE_SAVE, s);
    case CMD_POPUP_PRINT: return gui_command_icon(GUI_PICTURE_PRINT, s);
    case CMD_TB_LOG: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case CMD_POPUP_VIEWER_TOOLBAR: return s->standardIcon(QStyle::SP_MessageBoxInformation);
    case CMD_POPUP_GRAPH_TOOLBAR: return s->standardIcon(QStyle::SP_DesktopIcon);
    case CMD_POPUP_DOEDIT_TOOLBAR: return s->standardIcon(QStyle::SP_FileIcon);
    case CMD_TB_DATA_EDITOR_EDIT: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case CMD_TB_DATA_EDITOR_BROWSE: return s->standardIcon(QStyle::SP_FileDialogListView);
    case CMD_TB_VARIABLES_MANAGER: return s->standardIcon(QStyle::SP_DirIcon);
    case CMD_TB_MORE: return s->standardIcon(QStyle::SP_MediaSeekForward);
    case CMD_TB_BREAK: return s->standardIcon(QStyle::SP_BrowserStop);
    default: return {};
    }
}

// What kind of window the frame's active target is.
enum target_kind { TARGET_OTHER, TARGET_RESULTS, TARGET_COMMAND, TARGET_REVIEW, TARGET_VARIABLES, TARGET_PROPERTIES };

// Tries w itself, then its descendants at any depth, so a container around the wanted pane matches
// too. A null w gives null.
template <class T>
T *self_or_child(QWidget *w)
{
    if (auto *t = qobject_cast<T *>(w))
        return t;
    return w ? w->findChild<T *>() : nullptr;
}

// Sets *out to the focused window even when the answer is TARGET_OTHER, and to null without a
// frame. Only the results test demands that the window itself match, by class and object name;
// results_selection relies on this when it casts the same pointer. A TextWindow with another name
// goes on to the later tests.
target_kind active_target(CMainFrame *f, QWidget **out)
{
    QWidget *w = f ? f->FocusedPaneWindow() : nullptr;
    *out = w;
    if (!w)
        return TARGET_OTHER;
    if (auto *t = qobject_cast<TextWindow *>(w); t && t->objectName() == QLatin1String("resultsText"))
        return TARGET_RESULTS;
    if (self_or_child<CCmdEdit>(w))
        return TARGET_COMMAND;
    if (self_or_child<CReviewView>(w))
        return TARGET_REVIEW;
    if (self_or_child<CVarViewBasePane>(w))
        return TARGET_VARIABLES;
    if (self_or_child<CDataPropertyPane>(w))
        return TARGET_PROPERTIES;
    return TARGET_OTHER;
}

bool results_selection(QWidget *w)
{
    auto *t = qobject_cast<TextWindow *>(w);
    return t && t->hasSelection();
}

// Whether the Command window has text selected.
bool command_selection()
{
    CCmdEdit *c = gui_command_window();
    // The message answers nonzero for an empty selection, so 0 means that some text is selected.
    return c && c->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) == 0;
}

bool clipboard_has_text()
{
    const QMimeData *m = QApplication::clipboard()->mimeData();
    return m && m->hasText();
}

// A command is usable unless a graph editor is editing its graph (a
// programmed `window dialog` is on screen).
bool idle_rule() { return !gui_kernel_held_by_window(); }

bool in(int id, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

// The more pause: the kernel waits for a key behind a prompt.
bool more_pause() { return host_session_key_wait(); }

void apply_rules(QAction *a, int id)
{
    // Set by EnableButton and for the Break button. Without this test the next idle pass would
    // overwrite a state that other code has chosen.
    if (a->property("manual_update").toBool())
        return;
    bool keep = false;
    const bool on = main_command_enabled(id, &keep);
    // When the rule asks to keep, its return value is ignored and the action stays as it is.
    if (!keep)
        a->setEnabled(on);
}

int idle_hook(int count) { return gui_app_on_idle(count); }

// The host's pump: a poll without a wait while the kernel is not waiting
// for input comes from a running command.
int (*previous_pump)(int) = nullptr;
int pump_hook(int timeout_ms)
{
    // For example, a call with 0 during a running command turns Break on, while a call with 50, or
    // one with 0 at the prompt, leaves it alone. Turning it off is left to gui_app_on_idle.
    if (timeout_ms <= 0 && !host_session_awaits_input())
        main_toolbar_set_busy(true);
    return previous_pump ? previous_pump(timeout_ms) : 0;
}

}  // namespace

const std::vector<toolbar_button> &main_toolbar_layout() { return LAYOUT; }

// ---- the toolbar ----------------------------------------------------------

CKrToolBar::CKrToolBar(const QString &title, QWidget *parent) : QToolBar(title, parent)
{
    // Without tracking, move events arrive only while a mouse button is held, and mouseMoveEvent
    // could not keep the tooltip up to date.
    setMouseTracking(true);
    ResetQuietly();
}

void CKrToolBar::ResetQuietly()
{
    // Emptying the bar first lets this run again without adding a second set of buttons.
    clear();
    for (const toolbar_button &b : LAYOUT) {
        if (b.id == 0) {
            addSeparator();
            continue;
        }
        QAction *a = addAction(button_icon(style(), b.id), QString());
        // ButtonAction, the click handlers and the idle update all work from this id.
        a->setData(b.id);
        a->setObjectName(QStringLiteral("tb%1").arg(b.id));
        if (const char *key = main_command_tip_key(b.id)) {
            a->setText(gui_text_ui_core(key));
            a->setToolTip(gui_text_ui_core(key));
            a->setStatusTip(gui_text_ui_core(key));
        }
        if (b.popup) {
            auto *menu = new QMenu(this);
            menu->setProperty("popup_id", b.id);
            const int id = b.id;
            // Filled at each opening, so the list is current. The menu is also the connection's
            // context object, so the lambda cannot run after the menu is gone.
            connect(menu, &QMenu::aboutToShow, menu, [menu, id] { main_menu_fill_popup(menu, id); });
            connect(menu, &QMenu::triggered, this, [](QAction *item) {
                bool ok = false;
                const int cmd = item->data().toInt(&ok);
                // Items whose data is not a number, or is 0, run nothing.
                if (ok && cmd != 0)
                    main_command_run(cmd, item->text());
            });
            a->setMenu(menu);
            // Popup value 1 gives a split button, whose arrow opens the menu and whose main part
            // runs the command. Value 2 makes the whole button open the menu, as for
            // CMD_POPUP_PRINT.
            if (auto *button = qobject_cast<QToolButton *>(widgetForAction(a)))
                button->setPopupMode(b.popup == 1 ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
        }
        // A button of kind 2 has no command of its own, only those of its menu's items.
        if (b.popup != 2)
            connect(a, &QAction::triggered, this, [id = b.id] { main_command_run(id, QString()); });
    }
    // The Break button runs only while a command does.
    if (QAction *br = ButtonAction(CMD_TB_BREAK)) {
        // Marked before any idle pass can see it, so that only main_toolbar_set_busy changes this
        // button's state.
        br->setProperty("manual_update", true);
        br->setEnabled(false);
    }
}

QAction *CKrToolBar::ButtonAction(int id) const
{
    // Separators carry no data, which would read as id 0, so they are passed over.
    for (QAction *a : actions())
        if (!a->isSeparator() && a->data().toInt() == id)
            return a;
    return nullptr;
}

void CKrToolBar::EnableButton(int id, bool enable)
{
    if (QAction *a = ButtonAction(id)) {
        // From here on the idle rules skip this button. Nothing in this class clears the mark;
        // only a rebuild by ResetQuietly replaces the action with an unmarked one.
        a->setProperty("manual_update", true);
        a->setEnabled(enable);
    }
}

void toolbar_relay_tooltip(QToolBar *bar, const QPoint &pos)
{
    // Acts only while a tooltip is already showing, so the first one still waits for Qt's usual
    // delay. After that the text follows the mouse from button to button, and hides over a gap or
    // a button without a tip.
    if (!bar || !QToolTip::isVisible())
        return;
    QAction *a = bar->actionAt(pos);
    if (a && !a->toolTip().isEmpty())
        QToolTip::showText(bar->mapToGlobal(pos), a->toolTip(), bar);
    else
        QToolTip::hideText();
}

void CKrToolBar::RelayToolTipMessage(const QPoint &pos) { toolbar_relay_tooltip(this, pos); }

void CKrToolBar::mouseMoveEvent(QMouseEvent *e)
{
    RelayToolTipMessage(e->position().toPoint());
    QToolBar::mouseMoveEvent(e);
}

// ---- the graph editor's bar ----------------------------------------------

CCSToolBar::CCSToolBar(const QString &title, QWidget *parent) : QToolBar(title, parent)
{
    setMouseTracking(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void CCSToolBar::RelayToolTipMessage(const QPoint &pos) { toolbar_relay_tooltip(this, pos); }

void CCSToolBar::mousePressEvent(QMouseEvent *e)
{
    // The right press is consumed here, so neither QToolBar nor the parent widget reacts to it.
    // Together with the PreventContextMenu policy this keeps the frame's toolbar menu from opening
    // over this bar.
    if (e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    QToolBar::mousePressEvent(e);
}

void CCSToolBar::contextMenuEvent(QContextMenuEvent *e) { e->accept(); }

void CCSToolBar::mouseMoveEvent(QMouseEvent *e)
{
    RelayToolTipMessage(e->position().toPoint());
    QToolBar::mouseMoveEvent(e);
}

// ---- the number-sorted item --------------------------------------------

CXTPReportRecordItemNumText::CXTPReportRecordItemNumText(const QString &text, double number) : QStandardItem(text), number_(number) {}

int CXTPReportRecordItemNumText::Compare(const CXTPReportRecordItemNumText &other) const
{
    if (std::isnan(number_) || std::isnan(other.number_))
        return -1;
    if (number_ == other.number_)
        return 0;
    // Orders by value and not by the text shown: 9 comes before 10, although as text "10" would
    // sort before "9".
    return number_ > other.number_ ? 1 : -1;
}

bool CXTPReportRecordItemNumText::operator<(const QStandardItem &other) const
{
    if (other.type() == type())
        return Compare(static_cast<const CXTPReportRecordItemNumText &>(other)) < 0;
    // Against an item of another type there is no number to compare, so Qt's own comparison of the
    // sort data decides.
    return QStandardItem::operator<(other);
}

// Carries over the text and the number, so the copy sorts like the original; data under other
// roles is not copied.
QStandardItem *CXTPReportRecordItemNumText::clone() const { return new CXTPReportRecordItemNumText(text(), number_); }

// ---- the update rules -----------------------------------------------------

const char *main_command_tip_key(int id)
{
    switch (id) {
    case CMD_FILE_OPEN: return "TB_FILE_OPEN";
    case CMD_TB_LOG: return "TB_MAIN_LOG";
    case CMD_TB_DATA_EDITOR_EDIT: return "TB_MAIN_DATA_EDITOR_EDIT";
    case CMD_TB_DATA_EDITOR_BROWSE: return "TB_MAIN_DATA_EDITOR_BROWSE";
    case CMD_TB_VARIABLES_MANAGER: return "TB_MANAGE_VARIABLES";
    case CMD_FILE_SAVE:
    case CMD_FILE_SAVEAS: return "TB_FILE_SAVE";
    case CMD_POPUP_DOEDIT_WINDOW:
    case CMD_POPUP_DOEDIT_TOOLBAR: return "TB_MAIN_NEW_DOFILE_EDITOR";
    case CMD_POPUP_VIEWER_TOOLBAR: return "TB_MAIN_NEW_VIEWER";
    case CMD_POPUP_GRAPH_TOOLBAR: return "TB_MAIN_GRAPH_TO_FRONT";
    case CMD_POPUP_PRINT: return "TB_MAIN_PRINT_RESULTS";
    case CMD_TB_MORE: return "TB_MAIN_SHOW_MORE";
    case CMD_TB_BREAK: return "TB_MAIN_BREAK";
    default: return nullptr;
    }
}

// Answers whether a command may be used now. The answer counts only while *keep is false; when it
// is true the caller must leave the present state alone. keep is written without a test and must
// not be null.
bool main_command_enabled(int id, bool *keep)
{
    *keep = false;
    CMainFrame *f = main_frame();
    QWidget *w = nullptr;
    switch (id) {
    case CMD_FILE_SAVE:
    case CMD_FILE_SAVEAS:
        return idle_rule() && host_data_shown_nvars() > 0;
    case CMD_LOG_BEGIN:
        return idle_rule() && !host_log_unnamed().open;
    case CMD_LOG_CLOSE:
        return idle_rule() && host_log_unnamed().open;
    case CMD_LOG_SUSPEND:
        // Suspend and Resume exclude each other: an open log that is on allows only Suspend, an
        // open log that is off allows only Resume, and without an open log both are disabled.
        return idle_rule() && host_log_unnamed().open && host_log_unnamed().on;
    case CMD_LOG_RESUME:
        return idle_rule() && host_log_unnamed().open && !host_log_unnamed().on;
    case CMD_POPUP_DOEDIT_WINDOW:
    case CMD_POPUP_DOEDIT_TOOLBAR:
    // Select All is built greyed, and the frame takes it in every state.
    case CMD_EDIT_SELECT_ALL:
        return true;
    case CMD_POPUP_GRAPH_TOOLBAR:
        // No graph window or path-diagram builder exists yet.
        return false;
    case CMD_POPUP_VIEWER_TOOLBAR:
    case CMD_POPUP_PRINT:
    case CMD_TB_BREAK:
        *keep = true;
        // The false is a placeholder, since *keep tells apply_rules to ignore it. Break follows
        // main_toolbar_set_busy instead.
        return false;
    case CMD_TB_MORE:
        return more_pause();
    case CMD_EDIT_COPY_HTML:
    case CMD_EDIT_COPY_TABLE:
    case CMD_EDIT_COPY_PICTURE:
        // The order matters: active_target fills w, and results_selection then reads it.
        return active_target(f, &w) == TARGET_RESULTS && results_selection(w);
    case CMD_EDIT_COPY: {
        const target_kind k = active_target(f, &w);
        return (k == TARGET_RESULTS && results_selection(w)) || k == TARGET_VARIABLES || k == TARGET_REVIEW ||
               (k == TARGET_COMMAND && command_selection());
    }
    case CMD_EDIT_PASTE: {
        const target_kind k = active_target(f, &w);
        bool target = k == TARGET_COMMAND || k == TARGET_RESULTS;
        if (k == TARGET_PROPERTIES)
            if (auto *p = self_or_child<CDataPropertyPane>(w))
                target = p->IsEditing();
        return target && clipboard_has_text();
    }
    default:
        break;
    }
    // These ids and the whole user range share the one idle rule. An id that is neither here nor
    // in a case above falls through to *keep, so a new command that should be disabled while a
    // window holds the kernel has to be added.
    if (in(id, {59, 83, 84, 85, 96, 97, 103, 109, 110, 116, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128,
                129, 142, 143, 146, 155, 156, 184, 189, 263, 269, 6997, 6998, 6999, 8100, 8200, 63488, 160, 79, 86,
                87, 33187}) ||
        (id >= CMD_USER_FIRST && id <= CMD_USER_LAST))
        return idle_rule();
    *keep = true;
    return true;
}

void main_update_commands(CMainFrame *frame)
{
    if (!frame)
        return;
    for (QAction *a : main_menu_actions()) {
        bool ok = false;
        const int id = a->data().toInt(&ok);
        // Entries without a numeric id, or with id 0, are no commands and keep their state.
        if (ok && id != 0)
            apply_rules(a, id);
    }
    if (auto *bar = qobject_cast<CKrToolBar *>(frame->StandardToolBar()))
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            const int id = a->data().toInt();
            apply_rules(a, id);
            // The tooltip and the description follow the current language.
            if (const char *key = main_command_tip_key(id)) {
                const QString tip = gui_text_ui_core(key);
                a->setToolTip(tip);
                a->setStatusTip(tip);
            }
        }
}

void main_toolbar_set_busy(bool busy)
{
    CMainFrame *f = main_frame();
    // Does nothing without a frame or when its standard toolbar is of another class, so the hooks
    // may call this at any time.
    if (auto *bar = f ? qobject_cast<CKrToolBar *>(f->StandardToolBar()) : nullptr)
        bar->EnableButton(CMD_TB_BREAK, busy);
}

int gui_app_on_idle(int count)
{
    // The earlier idle routine runs first with the same count, and its answer is returned
    // unchanged, so chaining does not alter what the caller is told.
    const int more = previous_idle ? previous_idle(count) : 0;
    // The refresh walks every menu item and button, so it is done once, at the start of an idle
    // period, and not on the calls with a higher count.
    if (count == 0) {
        // At the prompt: the command has ended.
        main_toolbar_set_busy(false);
        main_update_commands(main_frame());
        // Panes made since (a layout, a set) get their captions.
        pane_captions_install(main_frame());
        pane_tab_tooltips(main_frame());
    }
    return more;
}

void main_toolbar_install()
{
    app_link_state &link = host_app_link();
    // The test makes a second install harmless. Without it previous_idle would become idle_hook
    // itself, and gui_app_on_idle would call itself without end.
    if (link.idle != idle_hook) {
        previous_idle = link.idle;
        link.idle = idle_hook;
    }
    // A host without a pump is left without one; the pump is wrapped only where it exists.
    if (link.pump && link.pump != pump_hook) {
        previous_pump = link.pump;
        link.pump = pump_hook;
    }
}

void main_toolbar_remove()
{
    app_link_state &link = host_app_link();
    // Restored only while the link still holds this hook, so a routine installed later by other
    // code is not overwritten.
    if (link.idle == idle_hook)
        link.idle = previous_idle;
    previous_idle = nullptr;
    if (link.pump == pump_hook)
        link.pump = previous_pump;
    previous_pump = nullptr;
}
