// The Viewer frame, its tabs and views, and the Viewer's preferences.
#include "ui/viewer/viewer_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/textwin.h"
#include "include/korva/host/viewer.h"
#include "ui/services/gui_windows.h"
#include "ui/services/lock_keys.h"
#include "ui/shell/gui_break_key.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_print.h"
#include "ui/viewer/textwin_translate.h"
#include "ui/textwin/textwin_schemes.h"
#include "ui/viewer/viewer_history.h"
#include "ui/viewer/viewer_links.h"
#include "ui/viewer/viewer_topic_ids.h"

namespace {

// The frames, the most recently active first (the top of the z-order).
std::vector<ViewerFrame *> frames;
// The Insert key's toggle (off at start).
bool insert_toggle = false;

// The template's text settings, read from the settings on first use.
struct viewer_template_state {
    textwin text;
    bool ready = false;
};
// Reach it through viewer_template_text(), which fills the text record on its first call; before
// that the record holds no scheme.
viewer_template_state viewer_template;

// The colour and spacing settings of one text record into another.
void copy_text_settings(textwin *to, const textwin *from)
{
    // Page, scroll position, selection and font stay the target's own. The brushes are not copied
    // either, so textwin_template_apply makes them again afterwards.
    to->scheme = from->scheme;
    to->line_gap = from->line_gap;
    std::copy(std::begin(from->pens), std::end(from->pens), std::begin(to->pens));
    std::copy(std::begin(from->schemes), std::end(from->schemes), std::begin(to->schemes));
}
// One frame request at a time, for the whole program.
bool frame_request = false;
// Viewer documents made since the program started (the untitled numbers).
int documents_made = 0;
// The record whose settings new Viewer records start from.
viewer_tw template_record;

QString text_of(const char *kind, const char *key)
{
    char buf[512];
    host_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}
QString menu_text(const char *key) { return text_of("menu", key); }

// The old entry is erased before the insert, so a frame is not listed twice. viewer_find_frame
// takes the first entry, so this order decides which frame new tabs and commands go to.
void to_front(ViewerFrame *f)
{
    auto it = std::find(frames.begin(), frames.end(), f);
    if (it != frames.end()) frames.erase(it);
    frames.insert(frames.begin(), f);
}

ViewerView *view_of(viewer_tw *w) { return w ? static_cast<ViewerView *>(w->view) : nullptr; }

// The record must be set before the two calls at the end, because both return at once without one.
// layout_page hands the record its width and rows, then show_page puts the record's page into the
// text window.
void attach(ViewerFrame *f, ViewerView *v, viewer_tw *w)
{
    v->record = w;
    w->view = v;
    w->frame = f;
    v->layout_page();
    v->show_page();
}

}  // namespace

// ---------------------------------------------------------------- view

ViewerView::ViewerView(ViewerFrame *frame) : QWidget(frame)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *bar = new QToolBar(QStringLiteral("Quick Bar"), this);
    bar->setObjectName("QuickBar");
    QAction *newtab = bar->addAction(menu_text("POPUP_OPEN_NEW_TAB"));
    newtab->setObjectName("newtab");
    connect(newtab, &QAction::triggered, frame, &ViewerFrame::new_tab);
    auto *stretch = new QWidget(bar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(stretch);
    // Builds one of the three list buttons. Its menu is emptied and filled each time it opens, so
    // it follows whatever page the record holds at that moment.
    auto make_list = [&](const char *key, const char *name, int which) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(menu_text(key));
        b->setPopupMode(QToolButton::InstantPopup);
        auto *m = new QMenu(b);
        m->setObjectName(QString(name) + "_menu");
        b->setMenu(m);
        connect(m, &QMenu::aboutToShow, this, [this, m, which] {
            m->clear();
            if (!record) return;
            const auto &list = which == 0 ? record->menus.dialog : which == 1 ? record->menus.alsosee : record->menus.jumpto;
            // A "--" entry is only remembered here and becomes a separator when another item
            // follows. So "--", A, "--", "--", B shows A, one separator, B, and a "--" at the end
            // shows nothing.
            bool group = false;
            for (const viewer_list_entry &e : list) {
                if (e.command == "--") {
                    group = true;
                    continue;
                }
                if (group && !m->isEmpty()) m->addSeparator();
                group = false;
                QAction *a = m->addAction(QString::fromStdString(e.label));
                a->setData(QString::fromStdString(e.command));
                a->setStatusTip(QString::fromStdString(e.command));
            }
        });
        connect(m, &QMenu::triggered, this, [this, which](QAction *a) {
            const std::string command = a->data().toString().toStdString();
            // Entries of the first list run in this view's own record. The other two lists go
            // through open_entry, where Shift and Ctrl choose a new window or a new tab.
            if (which == 0) {
                if (record) viewer_open_topic(record, command.c_str(), -1);
            } else if (ViewerFrame *f = this->frame()) {
                f->open_entry(command, QApplication::keyboardModifiers());
            }
        });
        bar->addWidget(b);
        return b;
    };
    dialog_button = make_list("POPUP_DIALOG", "dialog", 0);
    bar->addSeparator();
    alsosee_button = make_list("POPUP_ALSO_SEE", "alsosee", 1);
    bar->addSeparator();
    jumpto_button = make_list("POPUP_JUMP_TO", "jumpto", 2);
    lay->addWidget(bar);
    text = new TextWindow(TEXTWIN_VIEWER, this);
    // The schemes and line gap of the Viewer template, as General
    // Preferences last set them.
    textwin_template_apply(text);
    // The pages' stores belong to the record's history.
    host_textwin_file_free(text->record()->file);
    // The pointer must not keep the freed store. show_page sets it to the record's store once
    // attach has given this view a record.
    text->record()->file = nullptr;
    // The newest Viewer's settings are the template for the next.
    copy_text_settings(viewer_template_text(), text->record());
    // The filter lets ViewerView::eventFilter see the page's keys before the text window does.
    text->installEventFilter(this);
    lay->addWidget(text, 1);
    // OpenHere follows the link in this view's record. The other choices make a new record and set
    // one of its force flags, which viewer_new_window reads and clears when it gives the record a
    // view.
    connect(text, &TextWindow::linkActivated, this, [this](int kind, const QByteArray &target, int how) {
        if (!record) return;
        if (how == TextWindow::OpenHere) {
            viewer_open_topic(record, target.constData(), kind);
        } else if (viewer_tw *n = textwin_new_viewer()) {
            (how == TextWindow::OpenNewWindow ? n->force_new_window : n->force_new_tab) = 1;
            viewer_open_topic(n, target.constData(), kind);
        }
        // this->frame() is the method that looks up the parent; plain frame would name the
        // constructor's parameter.
        if (ViewerFrame *f = this->frame()) f->update_controls();
    });
    connect(text, &TextWindow::statusText, this, [this](const QString &t, int kind) {
        if (record) viewer_history_command(record, t.toUtf8().constData(), kind, 0);
    });
    connect(text, &TextWindow::contextMenuWanted, this, &ViewerView::context_menu);
    setFocusProxy(text);
    // The document's title: untitled, then untitled with the number of
    // Viewer documents made before it.
    doc_title = text_of("ui_core", "FN_UNTITLED");
    // The first document gets the bare text, the second the text followed by 1. The count does not
    // go down when a tab closes, so a number is not given out twice.
    if (documents_made > 0) doc_title += QString::number(documents_made);
    ++documents_made;
    update_lists();
}

ViewerView::~ViewerView()
{
    // The page's store belongs to the history, not to the text window.
    text->record()->file = nullptr;
    if (!record) return;
    // The back pointers are cleared before the record may be kept alive below. view_of then
    // returns null for it, and the viewer_view_ functions that a late caller reaches do nothing.
    record->view = nullptr;
    record->frame = nullptr;
    // While a link runs the page generator may still write into the record.
    if (!host_viewer_link_running()) viewer_tw_free(record);
}

ViewerFrame *ViewerView::frame() const
{
    // The parents are walked because the tab widget puts its pages under itself, so the frame
    // given to the constructor is no longer the direct parent. A view outside any frame gives
    // null.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *f = qobject_cast<ViewerFrame *>(p)) return f;
    return nullptr;
}

void ViewerView::layout_page()
{
    if (!record) return;
    const textwin *t = text->record();
    // A text window that has not been laid out yet can report one column or none; such a value
    // must not replace the record's width or the stored preference. viewer_pref_linewidth reads
    // that preference back for later pages.
    if (t->columns > 1) {
        record->line_width = t->columns;
        ViewerPrefManager::Instance().WriteIntRaw("linewidth", t->columns);
    }
    record->page_rows = t->rows;
}

void ViewerView::show_page()
{
    if (!record) return;
    textwin *t = text->record();
    // The text window borrows the store. It stays the record's, which is why the destructor drops
    // this pointer before the text window goes.
    t->file = record->store;
    t->total = record->line_count;
    // Selection and anchor refer to lines of the page shown before, so they are cleared with the
    // change of store.
    t->sel_shown = 0;
    t->anchor_line = -1;
    t->top = -1;
    // scroll_to also fits the record's remembered top line to the new page, which may be shorter
    // than the last one.
    scroll_to(record->top_line);
    text->update();
}

void ViewerView::scroll_to(int32_t top)
{
    if (!record) return;
    const textwin *t = text->record();
    // The outer max keeps the range valid on a page shorter than the window. With 100 lines and 30
    // rows the last top line is 70, so a request for 90 gives 70; with 10 lines it is 0.
    const int32_t max = std::max(0, t->total - t->rows);
    record->top_line = std::clamp(top, 0, max);
    // An unchanged top is set to -1 first, so scrollToPosition is not called with the position the
    // text window already holds. show_page relies on this when the new page starts at the same
    // line as the old one.
    if (t->top == record->top_line) text->record()->top = -1;
    text->scrollToPosition(record->top_line);
}

void ViewerView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ViewerFrame *f = frame();
    // Only the visible tab follows the resize. Hidden ones catch up when they become current,
    // through the frame's currentChanged handler.
    if (!f || f->active_view() != this) return;
    layout_page();
    // The record gets its new size at once, but wrapping the page again waits a moment. During a
    // drag each resize starts its own timer; the late ones find laid_out_width already equal and
    // return.
    QTimer::singleShot(20, this, &ViewerView::check_width);
}

void ViewerView::check_width()
{
    ViewerFrame *f = frame();
    if (!record || !f || f->active_view() != this) return;
    // The page cannot be made again while the session, a link or a reload is at work, so the check
    // tries again every 10 ms. Each try repeats the tests above, because the user may have changed
    // tabs meanwhile.
    if (host_session_busy() || host_viewer_link_running() || record->reload) {
        QTimer::singleShot(10, this, &ViewerView::check_width);
        return;
    }
    const int width = text->record()->columns;
    if (width == laid_out_width) return;
    laid_out_width = width;
    layout_page();
    // The page on screen was made for the columns its generation was given.
    const int made_for = host_viewer_page_columns(record->page);
    // A page made for 80 columns in a window that now has 100 is wrapped again. A result of 0 or
    // less leaves the page as it stands.
    if (made_for > 0 && made_for != width) textwin_rewrap_page(record);
}

void ViewerView::update_lists()
{
    // Without a record all three buttons are greyed, as in a tab that add_tab has just made and no
    // caller has attached yet.
    dialog_button->setEnabled(record && !record->menus.dialog.empty());
    alsosee_button->setEnabled(record && !record->menus.alsosee.empty());
    jumpto_button->setEnabled(record && !record->menus.jumpto.empty());
}

void ViewerView::context_menu(const QPoint &global)
{
    if (!record) return;
    // The link under the click, if any.
    int link_kind = 0;
    std::string link_target;
    {
        textwin *t = text->record();
        const QPoint pos = text->mapFromGlobal(global);
        // Pixels become cells, with max() guarding the division while a cell size is still 0. For
        // a top margin of 4 and a cell height of 16, a click at y = 40 gives (40 - 4) / 16 = row
        // 2, which is line top + 3 because textwin_line counts from 1.
        const int row = (pos.y() - t->top_margin) / std::max(1, t->cell_height);
        const int col = (pos.x() - t->left_margin) / std::max(1, t->cell_width);
        // Integer division rounds toward zero, so a click just above the margin would come out as
        // row 0; the test on y rules that out. A click less than one cell left of the margin still
        // counts as column 0.
        const uint8_t *rec = pos.y() >= t->top_margin && col >= 0 ? textwin_line(t, t->top + row + 1) : nullptr;
        if (rec) {
            const host_kmcl_line parts = host_textwin_line_parts(rec);
            const int len = std::max(0, parts.text_length);
            // The link ranges below are byte offsets into the text, and a character may take more
            // bytes than columns, so the clicked column is converted first.
            const int byte = host_textwin_bytes_for_columns(parts.text, len, col);
            const uint8_t *links = parts.links;
            const uint8_t *l = links + 1;
            // links[0] is the number of entries. Each has four bytes (start, end, kind, length of
            // the target) followed by the target, hence the step of 4 + l[3]. The target is read
            // up to a zero byte, so it has to be terminated.
            for (int k = 0; k < links[0]; ++k, l += 4 + l[3]) {
                // An end of 0 means the link runs to the end of the text: start 5 and end 0 on a
                // text of 20 bytes cover bytes 5 to 19. The end byte itself is outside the link.
                const int end = l[1] ? l[1] : len;
                if (byte >= l[0] && byte < end) {
                    link_kind = l[2];
                    link_target = reinterpret_cast<const char *>(l + 4);
                    break;
                }
            }
        }
    }
    QMenu m;
    // Which items appear, and in what order, is decided by viewer_context_items; this loop adds
    // the captions and actions. A key added there also needs a branch here, or its item will do
    // nothing when chosen.
    for (const std::string &key : viewer_context_items(record, link_kind != 0, text->hasSelection())) {
        if (key.empty()) {
            m.addSeparator();
            continue;
        }
        QString label = menu_text(key.c_str());
        // The part after the tab character is only shown beside the item. It does not make a
        // shortcut.
        if (key == "EDIT_COPY") label += "\tCtrl+C";
        else if (key == "EDIT_COPY_TABLE") label += "\tCtrl+Shift+C";
        else if (key == "EDIT_COPY_HTML") label += "\tCtrl+Shift+Alt+C";
        else if (key == "EDIT_SELECT_ALL") label += "\tCtrl+A";
        QAction *a = m.addAction(label);
        if (key == "VIEWER_HISTORY_BACK") connect(a, &QAction::triggered, this, [this] { viewer_history_back(record); });
        else if (key == "VIEWER_HISTORY_FORWARD")
            connect(a, &QAction::triggered, this, [this] { viewer_history_forward(record); });
        else if (key == "POPUP_OPEN_LINK_IN_NEW_WIN" || key == "POPUP_OPEN_LINK_IN_NEW_TAB") {
            const int how = key == "POPUP_OPEN_LINK_IN_NEW_WIN" ? TextWindow::OpenNewWindow : TextWindow::OpenNewTab;
            // Kind, target and choice are copied into the action, so the item opens the link that
            // was under the click. The new record leaves the page in this tab alone.
            connect(a, &QAction::triggered, this, [link_kind, link_target, how] {
                if (viewer_tw *n = textwin_new_viewer()) {
                    (how == TextWindow::OpenNewWindow ? n->force_new_window : n->force_new_tab) = 1;
                    viewer_open_topic(n, link_target.c_str(), link_kind);
                }
            });
        } else if (key == "EDIT_COPY") connect(a, &QAction::triggered, this, [this] { text->copy(0); });
        else if (key == "EDIT_COPY_TABLE") connect(a, &QAction::triggered, this, [this] { text->copy(1); });
        else if (key == "EDIT_COPY_HTML") connect(a, &QAction::triggered, this, [this] { text->copy(2); });
        else if (key == "EDIT_COPY_PICTURE") connect(a, &QAction::triggered, this, [this] { text->copy(3); });
        else if (key == "EDIT_SELECT_ALL") connect(a, &QAction::triggered, this, [this] { text->selectAll(); });
        else if (key == "EDIT_PREFERENCES")
            connect(a, &QAction::triggered, [] { gui_general_prefs(GUI_PREFS_PAGE_VIEWER); });
        else if (key == "POPUP_FONT") connect(a, &QAction::triggered, this, [this] { text->command(TextWindow::CmdFont); });
        else if (key == "FILE_PRINT") connect(a, &QAction::triggered, this, [this] { textwin_print_contents(text); });
    }
    m.exec(global);
    if (ViewerFrame *f = frame()) f->update_controls();
}

std::vector<std::string> viewer_context_items(const viewer_tw *w, bool on_link, bool has_selection)
{
    std::vector<std::string> items;
    const viewer_history *h = w ? w->history : nullptr;
    // current is the position in the history and last its final entry, so current 0 with last 2
    // offers only the way forward. Without a record or a history neither item appears.
    const bool back = h && h->current > 0, forward = h && h->current < h->last;
    if (back) items.push_back("VIEWER_HISTORY_BACK");
    if (forward) items.push_back("VIEWER_HISTORY_FORWARD");
    // Each optional group brings its own separator after it, so leaving a group out does not leave
    // two separators together or one at the top.
    if (back || forward) items.push_back("");
    if (on_link) items.insert(items.end(), {"POPUP_OPEN_LINK_IN_NEW_WIN", "POPUP_OPEN_LINK_IN_NEW_TAB", ""});
    if (has_selection)
        items.insert(items.end(), {"EDIT_COPY", "EDIT_COPY_TABLE", "EDIT_COPY_HTML", "EDIT_COPY_PICTURE", ""});
    items.insert(items.end(), {"EDIT_SELECT_ALL", "", "EDIT_PREFERENCES", "POPUP_FONT", "", "FILE_PRINT"});
    return items;
}

bool ViewerView::eventFilter(QObject *o, QEvent *e)
{
    if (o != text || e->type() != QEvent::KeyPress || !record) return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Keys are swallowed while a link runs, including those the text window would handle, because
    // the page is still being made.
    if (host_viewer_link_running()) return true;
    const textwin *t = text->record();
    // The text window may have been scrolled by other means since the last key. Its real top line
    // is taken into the record first, since the moves below count from record->top_line.
    viewer_view_sync(record);
    switch (k->key()) {
    case Qt::Key_Backspace:
        if (record->back_enabled) viewer_history_back(record);
        break;
    case Qt::Key_F5:
        if (record->refresh_enabled) viewer_refresh(record);
        break;
    case Qt::Key_Space:
    case Qt::Key_PageDown: scroll_to(record->top_line + t->rows); break;
    case Qt::Key_PageUp: scroll_to(record->top_line - t->rows); break;
    case Qt::Key_Down: scroll_to(record->top_line + 1); break;
    case Qt::Key_Up: scroll_to(record->top_line - 1); break;
    case Qt::Key_Home: scroll_to(0); break;
    // On a page shorter than the window this is negative, and scroll_to turns it into 0.
    case Qt::Key_End: scroll_to(t->total - t->rows); break;
    // Ctrl+Shift+W closes the whole frame. Any other W is passed on, so that Ctrl+W can reach the
    // shortcut that closes one tab.
    case Qt::Key_W:
        if ((k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != (Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        if (ViewerFrame *f = frame()) f->try_close();
        return true;
    case Qt::Key_Escape:
        if (ViewerFrame *f = frame()) f->command_field->setFocus();
        break;
    // Keys not listed go on to the text window, which answers copying and selecting itself.
    default: return false;
    }
    if (ViewerFrame *f = frame()) f->update_controls();
    return true;
}

// ---------------------------------------------------------------- frame

ViewerFrame::ViewerFrame()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("Viewer");
    gui_break_key_take(this);
    setAcceptDrops(true);
    tabs = new QTabWidget(this);
    tabs->setDocumentMode(true);
    tabs->setMovable(true);
    // The tab bar's events go through the frame's eventFilter, which handles clicks there and
    // notices when the window is activated.
    tabs->tabBar()->installEventFilter(this);
    setCentralWidget(tabs);
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        // The find bar looks the same in every tab of a frame.
        if (shown_view) {
            // The find state is taken from the tab being left before shown_view moves on, then
            // given to the tab being entered. At the first tab shown_view is still null and the
            // step is skipped.
            find_visible = shown_view->text->record()->find_visible != 0;
            find_text = QString::fromUtf8(shown_view->text->record()->find_text);
        }
        shown_view = active_view();
        if (shown_view) {
            shown_view->text->setFindState(find_text, find_visible);
            // A tab hidden while its frame was resized catches up.
            QTimer::singleShot(25, shown_view.data(), &ViewerView::check_width);
        }
        update_controls();
    });
    // The status bar: the message pane, then the CAP, NUM and OVR indicators.
    statusBar()->showMessage(QString());
    for (QLabel **pane : {&caps_pane, &num_pane, &ovr_pane}) {
        const char *ind = pane == &caps_pane ? "CAP" : pane == &num_pane ? "NUM" : "OVR";
        *pane = new QLabel(QString::fromLatin1(ind), statusBar());
        (*pane)->setObjectName(QStringLiteral("indicator%1").arg(QString::fromLatin1(ind)));
        (*pane)->setEnabled(false);
        statusBar()->addPermanentWidget(*pane);
    }
    gui_lock_indicator(caps_pane, GUI_LOCK_CAPS, GUI_LOCK_GREYED);
    gui_lock_indicator(num_pane, GUI_LOCK_NUM, GUI_LOCK_GREYED);
    // The other two indicators are handed to gui_lock_indicator. This one follows the program's
    // own toggle, so a new frame has to take over its present state.
    ovr_pane->setEnabled(viewer_insert_toggled());
    // The order of these calls matters. build_menus connects items to the tool bar's actions,
    // build_keys searches the finished menus for captions, and add_tab reaches update_controls
    // through currentChanged, which uses the actions and the command field.
    build_toolbar();
    build_menus();
    build_keys();
    // The frame joins at the back of the list; viewer_new_window brings it to the front once it is
    // shown.
    frames.push_back(this);
    add_tab();
    // Set last, so that moves and resizes during construction do not save a placement.
    created = true;
}

ViewerFrame::~ViewerFrame()
{
    // try_close has usually taken the frame off the list already; then this finds nothing and
    // changes nothing. It matters for a frame deleted in another way.
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

void ViewerFrame::build_toolbar()
{
    QToolBar *tb = addToolBar(QStringLiteral("Standard"));
    tb->setObjectName("Standard");
    tb->setMovable(true);
    // Menu items and shortcuts trigger these same actions, so what their handlers test applies to
    // all three routes.
    back = tb->addAction(text_of("ui_core", "VIEWER_TB_BACK"));
    forward = tb->addAction(text_of("ui_core", "VIEWER_TB_FORWARD"));
    refresh = tb->addAction(text_of("ui_core", "VIEWER_TB_RELOAD_PAGE"));
    print = tb->addAction(text_of("ui_core", "VIEWER_TB_PRINT"));
    find = tb->addAction(text_of("ui_core", "VIEWER_TB_FIND_TEXT"));
    back->setObjectName("back");
    forward->setObjectName("forward");
    refresh->setObjectName("refresh");
    print->setObjectName("print");
    find->setObjectName("find");
    connect(print, &QAction::triggered, this, [this] {
        if (ViewerView *v = active_view()) textwin_print_contents(v->text);
    });
    connect(find, &QAction::triggered, this, [this] {
        find_visible = true;
        if (ViewerView *v = active_view()) v->text->showFind(true);
    });
    connect(back, &QAction::triggered, this, [this] {
        // The record's flag and the running link are tested again at this point, because the
        // greying of the action is only as recent as the last update_controls.
        if (viewer_tw *w = active_record(); w && w->back_enabled && !host_viewer_link_running()) viewer_history_back(w);
        update_controls();
    });
    connect(forward, &QAction::triggered, this, [this] {
        if (viewer_tw *w = active_record(); w && w->forward_enabled && !host_viewer_link_running())
            viewer_history_forward(w);
        update_controls();
    });
    connect(refresh, &QAction::triggered, this, [this] {
        if (viewer_tw *w = active_record(); w && w->refresh_enabled && !host_viewer_link_running()) viewer_refresh(w);
        update_controls();
    });
    command_field = new QLineEdit(tb);
    command_field->setObjectName("command");
    command_field->setPlaceholderText(text_of("ui_core", "VIEWER_TB_COMMAND"));
    command_field->setToolTip(text_of("ui_core", "VIEWER_TB_COMMAND"));
    command_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(command_field, &QLineEdit::returnPressed, this, &ViewerFrame::submit_command);
    tb->addWidget(command_field);
    auto *spacer = new QWidget(tb);
    spacer->setFixedWidth(10);
    tb->addWidget(spacer);
    scope_button = new QToolButton(tb);
    scope_button->setObjectName("scope");
    scope_button->setText(QStringLiteral("\u25BE"));
    scope_button->setPopupMode(QToolButton::InstantPopup);
    auto *scope_menu = new QMenu(scope_button);
    scope_button->setMenu(scope_menu);
    // The menu is built again at each opening, so the check mark shows the current search_scope.
    connect(scope_menu, &QMenu::aboutToShow, this, [this, scope_menu] {
        scope_menu->clear();
        const struct {
            const char *key;
            int scope;
        } items[] = {{"POPUP_SEARCH_ALL", VIEWER_SCOPE_ALL},
                     {"POPUP_SEARCH_DOCS_FAQS", VIEWER_SCOPE_DOCS},
                     {"POPUP_SEARCH_NET", VIEWER_SCOPE_NET}};
        for (const auto &it : items) {
            QAction *a = scope_menu->addAction(menu_text(it.key));
            a->setCheckable(true);
            a->setChecked(search_scope == it.scope);
            // The array lives only as long as this handler, while the action is triggered later,
            // so the scope is copied for the lambda.
            const int s = it.scope;
            connect(a, &QAction::triggered, this, [this, s] { search_scope = s; });
        }
    });
    tb->addWidget(scope_button);
    search_field = new QLineEdit(tb);
    search_field->setObjectName("search");
    search_field->setPlaceholderText(text_of("ui_core", "VIEWER_TB_SEARCH"));
    search_field->setFixedWidth(150);
    connect(search_field, &QLineEdit::returnPressed, this, &ViewerFrame::submit_search);
    tb->addWidget(search_field);
}

void ViewerFrame::build_keys()
{
    // The frame's keys, each shown beside the menu item that does the same
    // (the item with the text of that menu key); a row without a function
    // is a key the page's text window answers itself.
    auto close_tab = [this] {
        ViewerView *v = active_view();
        // The tab stays open while a link runs or its record waits for a reload, because the
        // record is still in use.
        if (!v || host_viewer_link_running() || (v->record && v->record->reload)) return;
        // The tab is removed before the view is deleted. Removing it emits currentChanged, whose
        // handler still reads the find state from the view being closed.
        tabs->removeTab(tabs->indexOf(v));
        delete v;
        // A frame without tabs is closed too. No record is active by then, so only a running link
        // could refuse.
        if (tabs->count() == 0) try_close();
    };
    const struct {
        QKeySequence keys;
        std::function<void()> fn;
        const char *item;
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_W), close_tab, "FILE_CLOSE"},
        {QKeySequence(Qt::CTRL | Qt::Key_N), [this] { new_window(); }, "FILE_NEW_WINDOW"},
        {QKeySequence(Qt::CTRL | Qt::Key_T), [this] { new_tab(); }, "FILE_NEW_TAB"},
        {QKeySequence(Qt::CTRL | Qt::Key_O), [this] { open(active_record(), "", 7); }, "FILE_OPEN"},
        {QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
             if (ViewerView *v = active_view()) textwin_print_contents(v->text);
         }, "FILE_PRINT"},
        {QKeySequence(Qt::CTRL | Qt::Key_R), [this] { refresh->trigger(); }, "VIEWER_HISTORY_RELOAD"},
        {QKeySequence(Qt::ALT | Qt::Key_Left), [this] { back->trigger(); }, "VIEWER_HISTORY_BACK"},
        {QKeySequence(Qt::ALT | Qt::Key_Right), [this] { forward->trigger(); }, "VIEWER_HISTORY_FORWARD"},
        {QKeySequence(Qt::ALT | Qt::Key_F4), [this] { try_close(); }, "FILE_EXIT"},
        {QKeySequence(Qt::Key_F3), [this] { find_next(); }, "EDIT_FIND_NEXT"},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { find_next(); }, nullptr},
        {QKeySequence(Qt::CTRL | Qt::Key_G), [this] { find_next(); }, nullptr},
        {QKeySequence(Qt::CTRL | Qt::Key_C), nullptr, "EDIT_COPY"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), nullptr, "EDIT_COPY_TABLE"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_C), nullptr, "EDIT_COPY_HTML"},
        {QKeySequence(Qt::CTRL | Qt::Key_A), nullptr, "EDIT_SELECT_ALL"},
        {QKeySequence(Qt::CTRL | Qt::Key_F), [this] { find->trigger(); }, "EDIT_FIND"},
        // The keyboard's application keys.
        {QKeySequence(Qt::Key_Back), [this] { back->trigger(); }, nullptr},
        {QKeySequence(Qt::Key_Forward), [this] { forward->trigger(); }, nullptr},
        {QKeySequence(Qt::Key_Refresh), [this] { refresh->trigger(); }, nullptr},
        {QKeySequence(Qt::Key_Search), [this] { find->trigger(); }, nullptr},
        {QKeySequence(Qt::Key_New), [this] { new_tab(); }, nullptr},
        {QKeySequence(Qt::Key_Open), [this] { open(active_record(), "", 7); }, nullptr},
        {QKeySequence(Qt::Key_Close), [this] { try_close(); }, nullptr},
        {QKeySequence(Qt::Key_Insert), [] { viewer_toggle_insert(); }, nullptr},
        {QKeySequence(Qt::Key_Copy), [this] {
             if (ViewerView *v = active_view()) v->text->copy(0);
         }, nullptr},
    };
    for (const auto &k : keys) {
        // A row without a function gets no QShortcut, which would take the key away from the text
        // window. It is listed only so that its key is shown in the menu.
        if (k.fn) {
            auto *s = new QShortcut(k.keys, this);
            s->setContext(Qt::WindowShortcut);
            connect(s, &QShortcut::activated, this, k.fn);
        }
        if (!k.item) continue;
        const QString caption = menu_text(k.item);
        // Items are matched by caption, cut at the first tab character and taken from the same
        // text key as in build_menus. Submenus are skipped. Two items with an equal caption would
        // both show the key.
        for (QMenu *m : menuBar()->findChildren<QMenu *>())
            for (QAction *a : m->actions())
                if (!a->menu() && a->text().section(QLatin1Char('\t'), 0, 0) == caption) gui_menu_show_key(a, k.keys);
    }
}

// This is a second template, apart from viewer_template_text(). A new view copies its settings
// from here through textwin_template_apply, and its constructor then stores them in the other one.
// The first call fills it in.
textwin *viewer_prefs_template()
{
    static textwin t;
    static bool ready = false;
    if (!ready) {
        ready = true;
        textwin_defaults(&t);
        textwin_setup_kind(&t, TEXTWIN_VIEWER);
        textwin_read_scheme(&t);
        textwin_make_brushes(&t);
    }
    return &t;
}

void textwin_template_apply(TextWindow *w)
{
    if (!w) return;
    // The copy comes first, as the brushes, the line gap and the scheme applied below are those of
    // the record just changed.
    copy_text_settings(w->record(), viewer_prefs_template());
    textwin_make_brushes(w->record());
    w->setLineGap(w->record()->line_gap);
    w->applyScheme();
}

textwin *viewer_template_text()
{
    textwin *t = &viewer_template.text;
    if (!viewer_template.ready) {
        textwin_defaults(t);
        textwin_setup_kind(t, TEXTWIN_VIEWER);
        textwin_read_scheme(t);
        textwin_make_brushes(t);
        viewer_template.ready = true;
    }
    return t;
}

void viewer_apply_template(viewer_tw *w)
{
    ViewerView *v = view_of(w);
    if (!v || !v->text) return;
    // The font is not among the copied settings, so each Viewer is given back its own below.
    copy_text_settings(v->text->record(), viewer_template_text());
    v->text->setTextFont(v->text->textFont());
    v->text->update();
}

void viewer_reset_all_schemes()
{
    // The template is reset before the second walk copies it into the open Viewers; in the other
    // order they would receive the old settings again.
    viewer_reset_scheme(viewer_template_text());
    viewer_for_each([](viewer_tw *w) {
        if (ViewerView *v = view_of(w); v && v->text) viewer_reset_scheme(v->text->record());
    });
    viewer_for_each(viewer_apply_template);
}

void viewer_reload_all_schemes()
{
    // Both templates are read again, but open Viewers take only the first. The second serves the
    // views made from now on.
    textwin_read_scheme(viewer_template_text());
    textwin_read_scheme(viewer_prefs_template());
    viewer_for_each(viewer_apply_template);
}

bool viewer_insert_toggled() { return insert_toggle; }

void viewer_toggle_insert()
{
    insert_toggle = !insert_toggle;
    // The toggle belongs to the program, not to one frame, so the indicator changes in every
    // listed frame.
    for (ViewerFrame *f : frames)
        if (f->ovr_pane) f->ovr_pane->setEnabled(insert_toggle);
}

void ViewerFrame::build_menus()
{
    QMenu *file = menuBar()->addMenu(menu_text("FILE"));
    file->addAction(menu_text("FILE_NEW_WINDOW"), this, &ViewerFrame::new_window);
    file->addAction(menu_text("FILE_NEW_TAB"), this, &ViewerFrame::new_tab);
    file->addSeparator();
    file->addAction(menu_text("FILE_OPEN"), this, [this] { open(active_record(), "", 7); });
    file->addSeparator();
    // Closes the tab by the same steps as the Ctrl+W shortcut in build_keys; a change to one
    // belongs in the other as well.
    file->addAction(menu_text("FILE_CLOSE"), this, [this] {
        if (ViewerView *v = active_view(); v && !host_viewer_link_running() && !(v->record && v->record->reload)) {
            tabs->removeTab(tabs->indexOf(v));
            delete v;
            if (tabs->count() == 0) try_close();
        }
    });
    // The request goes through the host, whose hook viewer_install points at
    // viewer_close_all_frames.
    file->addAction(menu_text("WINDOW_VIEWER_CLOSE_ALL"), [] { host_viewer_close_all(); });
    file->addSeparator();
    file->addAction(menu_text("FILE_PRINT"), this, [this] {
        if (ViewerView *v = active_view()) textwin_print_contents(v->text);
    });
    file->addSeparator();
    file->addAction(menu_text("FILE_EXIT"), this, [this] { try_close(); });

    QMenu *edit = menuBar()->addMenu(menu_text("EDIT"));
    const char *const copies[] = {"EDIT_COPY", "EDIT_COPY_TABLE", "EDIT_COPY_HTML", "EDIT_COPY_PICTURE"};
    std::vector<QAction *> copy_items;
    // The index is also the copy mode given to the text window, so the order of the four keys
    // above must stay as it is. The context menu uses the same numbers.
    for (int mode = 0; mode < 4; ++mode)
        copy_items.push_back(edit->addAction(menu_text(copies[mode]), this, [this, mode] {
            if (ViewerView *v = active_view()) v->text->copy(mode);
        }));
    // The copy items are greyed when the menu opens, not when the selection changes. The vector is
    // captured by value because it is local to this function.
    connect(edit, &QMenu::aboutToShow, this, [this, copy_items] {
        ViewerView *v = active_view();
        for (QAction *a : copy_items) a->setEnabled(v && v->text->hasSelection());
    });
    edit->addSeparator();
    edit->addAction(menu_text("EDIT_SELECT_ALL"), this, [this] {
        ViewerView *v = active_view();
        if (!v) return;
        // While the find field has the keyboard focus, its text is what is
        // selected.
        if (QLineEdit *field = v->text->findField(); field && field->hasFocus()) field->selectAll();
        else v->text->selectAll();
    });
    edit->addSeparator();
    edit->addAction(menu_text("EDIT_FIND"), find, &QAction::trigger);
    edit->addAction(menu_text("EDIT_FIND_NEXT"), this, &ViewerFrame::find_next);
    edit->addSeparator();
    edit->addAction(menu_text("EDIT_PREFERENCES"), [] { gui_general_prefs(GUI_PREFS_PAGE_VIEWER); });

    QMenu *history = menuBar()->addMenu(menu_text("VIEWER_HISTORY"));
    history->addAction(menu_text("VIEWER_HISTORY_BACK"), back, &QAction::trigger);
    history->addAction(menu_text("VIEWER_HISTORY_FORWARD"), forward, &QAction::trigger);
    history->addAction(menu_text("VIEWER_HISTORY_RELOAD"), refresh, &QAction::trigger);

    QMenu *help = menuBar()->addMenu(menu_text("HELP"));
    // Makes a menu handler for one help topic. Only the pointer is kept, so the argument has to
    // outlive the menu, as a string literal does. Without an active record, open makes a tab for
    // the topic.
    auto topic = [this](const char *t) {
        return [this, t] {
            if (viewer_tw *w = active_record()) viewer_open_topic(w, t, 12);
            else open(nullptr, t, 12);
        };
    };
    help->addAction(menu_text("HELP_PDF_DOC"), this, [] { viewer_special_topic(VIEWER_TOPIC_PDF_DOC); });
    help->addSeparator();
    help->addAction(menu_text("HELP_ADVICE"), this, topic("advice"));
    help->addAction(menu_text("HELP_CONTENTS"), this, topic("contents"));
    help->addAction(menu_text("HELP_SEARCH"), this, [this] { open(active_record(), "", 5); });
    help->addAction(menu_text("HELP_SEARCH_COMMAND"), this, [this] { open(active_record(), "", 2); });
    help->addSeparator();
    help->addAction(menu_text("HELP_NEWS"), this, [this] { open(active_record(), "news", 20); });
    help->addAction(menu_text("HELP_WHATSNEW"), this, topic("whatsnew"));
    help->addAction(menu_text("HELP_RESOURCES"), this, topic("resources"));
    help->addSeparator();
    help->addAction(menu_text("HELP_ZT_USER"), this, topic("net_mnu"));
}

// The cast also gives null when there is no tab, so callers have to test the result.
ViewerView *ViewerFrame::active_view() const { return qobject_cast<ViewerView *>(tabs->currentWidget()); }

viewer_tw *ViewerFrame::active_record() const
{
    ViewerView *v = active_view();
    return v ? v->record : nullptr;
}

void ViewerFrame::update_controls()
{
    viewer_tw *w = active_record();
    back->setEnabled(w && w->back_enabled);
    forward->setEnabled(w && w->forward_enabled);
    refresh->setEnabled(w && w->refresh_enabled && w->history);
    // The field is written only when the record's command differs from the one shown last. This
    // function runs after almost every action, and writing each time would wipe out a command the
    // user is still typing.
    if (w && w->command_text != shown_command) {
        shown_command = w->command_text;
        command_field->setText(QString::fromStdString(shown_command));
    }
    // All tabs are gone through, because the title or the lists of a hidden tab may have changed
    // as well.
    for (int i = 0; i < tabs->count(); ++i)
        if (auto *v = qobject_cast<ViewerView *>(tabs->widget(i))) {
            tabs->setTabText(i, v->doc_title);
            v->update_lists();
        }
    if (ViewerView *v = active_view()) setWindowTitle(v->doc_title);
}

// The new view has no record; the caller attaches one. Making the tab current runs the
// currentChanged handler before this returns.
ViewerView *ViewerFrame::add_tab()
{
    auto *v = new ViewerView(this);
    tabs->addTab(v, v->doc_title);
    tabs->setCurrentWidget(v);
    return v;
}

bool ViewerFrame::open(viewer_tw *w, const char *text, int kind)
{
    // A request while a link is followed is ignored, as the link executor
    // ignores it, before a tab is made for it.
    if (frame_request || viewer_rewrapping || host_viewer_link_running()) return false;
    // The flag stays set until the topic call has returned, so a second request arriving in
    // between is refused. Any return added before it is cleared would block further requests for
    // the rest of the program.
    frame_request = true;
    bool ok = false;
    if (w) {
        ok = viewer_open_topic(w, text, kind);
    } else if (viewer_tw *n = textwin_new_viewer()) {
        ViewerView *v = add_tab();
        attach(this, v, n);
        ok = viewer_open_topic(n, text, kind);
    }
    frame_request = false;
    update_controls();
    return ok;
}

void ViewerFrame::submit_command()
{
    if (host_viewer_link_running()) return;
    std::string text = command_field->text().toStdString();
    viewer_cut_utf8(&text, VIEWER_COMMAND_MAX);
    open(active_record(), text.c_str(), -1);
}

void ViewerFrame::submit_search()
{
    if (host_viewer_link_running()) return;
    std::string text = search_field->text().toStdString();
    // The cut comes before the scope is appended, so a long search cannot lose its ending. With
    // the documentation scope, "regress" becomes "regress, local".
    viewer_cut_utf8(&text, VIEWER_COMMAND_MAX);
    viewer_tw *w = active_record();
    // open could make the tab itself, but the scope has to be noted in the record before the
    // search runs, so the record is needed here.
    if (!w) {
        w = textwin_new_viewer();
        if (!w) return;
        attach(this, add_tab(), w);
    }
    if (search_scope == VIEWER_SCOPE_DOCS) text += ", local";
    else if (search_scope == VIEWER_SCOPE_NET) text += ", net";
    w->last_search_scope = search_scope;
    open(w, text.c_str(), 14);
}

void ViewerFrame::new_window()
{
    if (frame_request) return;
    frame_request = true;
    // The record starts without a view. The flag makes viewer_new_window build a frame for it even
    // when the preference asks for tabs.
    if (viewer_tw *n = textwin_new_viewer()) {
        n->force_new_window = 1;
        viewer_open_topic(n, "advice", 12);
    }
    frame_request = false;
}

void ViewerFrame::find_next()
{
    ViewerView *v = active_view();
    if (!v) return;
    const QString t = QString::fromUtf8(v->text->record()->find_text);
    // With nothing to look for yet, the find bar is opened instead. Otherwise Shift is read at the
    // moment of the call, which is how F3 and Shift+F3 can share this method.
    if (t.isEmpty()) v->text->showFind(true);
    else v->text->find(t, QApplication::keyboardModifiers() & Qt::ShiftModifier ? 1 : 0);
}

void ViewerFrame::new_tab() { open(nullptr, "advice", 12); }

void ViewerFrame::open_entry(const std::string &command, Qt::KeyboardModifiers mods)
{
    // Shift is tested first, so Ctrl and Shift together open a window. Ctrl alone opens a tab in
    // this frame, and without either the topic replaces the page in the active tab.
    if (mods & Qt::ShiftModifier) {
        if (frame_request) return;
        frame_request = true;
        if (viewer_tw *n = textwin_new_viewer()) {
            n->force_new_window = 1;
            viewer_open_topic(n, command.c_str(), -1);
        }
        frame_request = false;
    } else if (mods & Qt::ControlModifier) {
        open(nullptr, command.c_str(), -1);
    } else if (viewer_tw *w = active_record()) {
        viewer_open_topic(w, command.c_str(), -1);
        update_controls();
    }
}

bool ViewerFrame::try_close()
{
    viewer_tw *w = active_record();
    if (host_viewer_link_running() || (w && w->reload)) return false;
    // The placement is saved while this frame is still listed and visible, because Save reads it
    // from the frame at the front of the list.
    ViewerPrefManager::Instance().Save();
    hide();
    // The views free their records; the frame leaves the list at once so
    // that a walk over the frames never meets it again.
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    // Deletion waits for the event loop, since the call may come from a key, a menu or a close
    // event that this frame or one of its children is still handling.
    deleteLater();
    return true;
}

void ViewerFrame::closeEvent(QCloseEvent *e)
{
    if (!try_close()) e->ignore();
    else e->accept();
}

void ViewerFrame::dragEnterEvent(QDragEnterEvent *e)
{
    // Only the presence of URLs is tested here; dropEvent looks at the file endings one by one.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void ViewerFrame::dropEvent(QDropEvent *e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    int n = 0;
    for (const QUrl &u : urls) {
        if (++n > 65535) break;
        // A local file is passed on as a path, anything else as the text of its URL.
        const std::string name = u.isLocalFile() ? u.toLocalFile().toStdString() : u.toString().toStdString();
        if (!viewer_drop_accepts(name)) continue;
        // The file's name reaches the view link as one string token, as
        // every other view of a file gives it.
        std::string token;
        // A null record gives each accepted file its own tab. Names that cannot be made into a
        // token are passed over, and the remaining files are still tried.
        if (viewer_file_token(name, &token, this)) open(nullptr, token.c_str(), 19);
    }
    e->acceptProposedAction();
}

void ViewerFrame::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    // Moves during construction or while the frame is hidden are not the user's and must not
    // replace the saved placement; resizeEvent applies the same test.
    if (created && isVisible()) ViewerPrefManager::Instance().Save();
}

void ViewerFrame::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    if (created && isVisible()) ViewerPrefManager::Instance().Save();
}

bool ViewerFrame::eventFilter(QObject *o, QEvent *e)
{
    if (o == tabs->tabBar()) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            auto *me = static_cast<QMouseEvent *>(e);
            // Only the empty part of the tab bar opens a new tab; a double click on a tab goes on
            // to the normal handling.
            if (tabs->tabBar()->tabAt(me->pos()) < 0) {
                open(nullptr, "contents", 12);
                return true;
            }
        } else if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::RightButton) {
            QMenu m;
            QAction *a = m.addAction(menu_text("FILE_NEW_TAB"));
            if (m.exec(static_cast<QMouseEvent *>(e)->globalPosition().toPoint()) == a) new_tab();
            return true;
        }
    }
    // A window passes its activation on to its visible child widgets, so it arrives here through
    // the tab bar. This keeps the frame used last at the front of the list.
    if (e->type() == QEvent::WindowActivate) to_front(this);
    return QMainWindow::eventFilter(o, e);
}

// ---------------------------------------------------------------- preferences

ViewerPrefManager &ViewerPrefManager::Instance()
{
    static ViewerPrefManager *m = new ViewerPrefManager;
    return *m;
}

void ViewerPrefManager::SetDefaults(gui_placement *p)
{
    *p = gui_placement{};
    p->min_x = p->min_y = p->max_x = p->max_y = 0;
    const std::vector<gui_monitor> mons = gui_monitors();
    const double scale = 1.0;
    // The rectangle holds edges: 50, 50, 750, 825 gives a frame 700 wide and 775 high, and a small
    // screen gets 0, 0, 700, 550.
    const int w = static_cast<int>(700 * scale);
    if (gui_is_small_screen()) p->normal = {0, 0, w, static_cast<int32_t>(550 * scale)};
    else p->normal = {static_cast<int32_t>(50 * scale), static_cast<int32_t>(50 * scale),
                      static_cast<int32_t>(50 * scale) + w, static_cast<int32_t>((50 + 775) * scale)};
    (void)mons;
}

void ViewerPrefManager::Load()
{
    gui_placement d;
    SetDefaults(&d);
    LoadPlacement("WinPlacement", d, &placement);
    CopySetToCurrent();
    // Open frames are placed at once. With none open this does nothing, and viewer_new_window uses
    // the loaded placement later.
    viewer_cascade(placement);
}

void ViewerPrefManager::Save()
{
    // With no frame listed the last known placement is written again.
    if (ViewerFrame *f = viewer_find_frame()) placement = gui_placement_of(f);
    SavePlacement("WinPlacement", placement);
    CopyLayoutsToSet();
    CopySectionToSet();
}

void ViewerPrefManager::Reset()
{
    DeleteSection();
    Load();
}

// ---------------------------------------------------------------- functions

bool viewer_drop_accepts(const std::string &name_in)
{
    std::string name = name_in;
    // A name may still end in its closing quote, which would hide the ending: notes.txt" is tested
    // as notes.txt.
    if (!name.empty() && name.back() == '"') name.pop_back();
    // The cast matters because std::tolower is undefined for negative values, which bytes of a
    // UTF-8 name can have as plain char. Lower case lets LOG.TXT match .txt.
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char *const endings[] = {".kmcl", ".krhlp", ".ihlp", ".txt", ".log", ".do",
                                          ".ado",  ".dlg",   ".idlg", ".kavu", ".krbcal"};
    for (const char *e : endings) {
        const size_t n = std::strlen(e);
        // The length is tested first, since the subtraction would wrap around for a name shorter
        // than the ending.
        if (name.size() >= n && name.compare(name.size() - n, n, e) == 0) return true;
    }
    return false;
}

// The value stored by layout_page, or 80 columns before any Viewer has been laid out.
int viewer_pref_linewidth() { return ViewerPrefManager::Instance().GetIntRaw("linewidth", 80); }

int viewer_new_window(viewer_tw *w)
{
    ViewerPrefManager &m = ViewerPrefManager::Instance();
    ViewerFrame *first = viewer_find_frame();
    const bool as_tab = m.GetIntRaw("NewWindowAsTab", 1) != 0;
    ViewerFrame *f = nullptr;
    ViewerView *v = nullptr;
    // Without an open frame a window is made whatever the flags say. Otherwise force_new_tab gives
    // a tab, even with force_new_window set too; force_new_window alone gives a window; and with
    // neither flag the NewWindowAsTab preference decides, which means a tab unless it was turned
    // off.
    if ((w->force_new_window && !w->force_new_tab) || (!as_tab && !w->force_new_tab) || !first) {
        // An empty width means that no placement has been read yet in this run.
        if (m.placement.normal.width() <= 0) m.Load();
        gui_placement p = m.placement;
        gui_fit_placement_to_monitor(&p);
        // With another frame open the rectangle takes one more step, made of the same two calls
        // viewer_cascade uses between frames.
        if (first) {
            gui_fit_rect_to_monitor(p.normal, &p.normal);
            gui_fit_placement_to_monitor(&p);
        }
        // Kept as the start for the next window. The change to a normal show state further down
        // affects only the local copy.
        m.placement = p;
        f = new (std::nothrow) ViewerFrame;
        if (!f) return -1;
        // The frame is activated, which restores one placed as an icon: a
        // Viewer last closed while minimised comes up where it can be seen.
        if (p.show_cmd == GUI_SHOW_MINIMIZED || p.show_cmd == GUI_SHOW_MINNOACTIVE) p.show_cmd = GUI_SHOW_NORMAL;
        gui_placement_apply(f, p);
        f->show();
        f->activateWindow();
        // The constructor has already made a tab, so the record goes into that one and no second
        // tab is added.
        v = f->active_view();
    } else {
        f = first;
        v = f->add_tab();
        f->activateWindow();
    }
    // The frame is moved to the front directly, without waiting for its activation event to
    // arrive.
    to_front(f);
    // The flags count for one opening. Left set, they would still steer the record the next time
    // it passed through here.
    w->force_new_window = w->force_new_tab = 0;
    attach(f, v, w);
    viewer_page_shown(w);
    return 0;
}

ViewerFrame *viewer_find_frame() { return frames.empty() ? nullptr : frames.front(); }

void viewer_close_all_frames()
{
    // A frame that refuses (a link or a reload runs) is skipped, so that
    // the walk ends.
    std::vector<ViewerFrame *> refused;
    for (;;) {
        ViewerFrame *next = nullptr;
        // The search starts again after each close, because try_close erases from the list and
        // would invalidate a running iteration. Each round either removes a frame or adds one to
        // the refused list.
        for (ViewerFrame *f : frames)
            if (std::find(refused.begin(), refused.end(), f) == refused.end()) {
                next = f;
                break;
            }
        if (!next) return;
        if (!next->try_close()) refused.push_back(next);
    }
}

void viewer_cascade(gui_placement p)
{
    bool first = true;
    // The walk goes from the back frame to the front one, so the front frame gets the last step of
    // the cascade. The placement is a copy, and the caller's stays as it was.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!first) {
            gui_fit_rect_to_monitor(p.normal, &p.normal);
            gui_fit_placement_to_monitor(&p);
        }
        gui_placement_apply(*it, p);
        first = false;
    }
}

ViewerView *viewer_find_doc(const std::string &name)
{
    const QString want = QString::fromUtf8(name.c_str());
    // Titles are compared without regard to case. When two tabs share a title, the one in the more
    // recently active frame is found.
    for (ViewerFrame *f : frames)
        for (int i = 0; i < f->tabs->count(); ++i)
            if (auto *v = qobject_cast<ViewerView *>(f->tabs->widget(i)))
                if (v->doc_title.compare(want, Qt::CaseInsensitive) == 0) return v;
    return nullptr;
}

viewer_tw *viewer_window_by_name(const std::string &name)
{
    ViewerView *v = viewer_find_doc(name);
    return v ? v->record : nullptr;
}

void viewer_for_each(const std::function<void(viewer_tw *)> &fn)
{
    // The walk uses a copy of the list, so fn may reorder or shorten the real one. Views without a
    // record are passed over.
    for (ViewerFrame *f : std::vector<ViewerFrame *>(frames))
        for (int i = 0; i < f->tabs->count(); ++i)
            if (auto *v = qobject_cast<ViewerView *>(f->tabs->widget(i)); v && v->record) fn(v->record);
}

viewer_tw *viewer_active_record()
{
    ViewerFrame *f = viewer_find_frame();
    return f ? f->active_record() : nullptr;
}

bool viewer_is_template(const viewer_tw *w) { return w == &template_record; }

void viewer_view_title_changed(viewer_tw *w)
{
    // A record has no view before attach and after its view was destroyed, so the viewer_view_
    // functions accept one without a view and do nothing.
    ViewerView *v = view_of(w);
    if (!v) return;
    v->doc_title = QString::fromStdString(w->title);
    if (ViewerFrame *f = v->frame()) f->update_controls();
}

void viewer_view_page_changed(viewer_tw *w)
{
    ViewerView *v = view_of(w);
    if (!v) return;
    // show_page comes first because it takes over the new store and line count; the lists and
    // controls are then brought into line with the new page.
    v->show_page();
    v->update_lists();
    if (ViewerFrame *f = v->frame()) {
        f->update_controls();
        // A page shown comes forward; the same page wrapped again for a new
        // width (the window resized, as Window > Cascade does) stays where
        // it stands among the windows.
        if (!viewer_rewrapping && QGuiApplication::platformName() != QLatin1String("offscreen")) f->raise();
    }
}

void viewer_view_state_changed(viewer_tw *w)
{
    ViewerView *v = view_of(w);
    if (v && v->frame()) v->frame()->update_controls();
}

void viewer_view_clear_selection(viewer_tw *w)
{
    if (ViewerView *v = view_of(w)) {
        // These are the values show_page sets for a new page, but here the page and its scroll
        // position stay.
        v->text->record()->sel_shown = 0;
        v->text->record()->anchor_line = -1;
        v->text->update();
    }
}

void viewer_view_sync(viewer_tw *w)
{
    if (ViewerView *v = view_of(w)) {
        // This copies from the text window to the record, the opposite direction to show_page. The
        // top can be -1 while a scroll is being forced, and the record then gets 0.
        w->top_line = std::max(0, v->text->record()->top);
        if (v->text->record()->columns > 1) w->line_width = v->text->record()->columns;
    }
}

namespace {

bool open_in_active(const char *text, int kind)
{
    viewer_tw *w = viewer_active_record();
    if (w) {
        const bool ok = viewer_open_topic(w, text, kind);
        viewer_view_state_changed(w);
        return ok;
    }
    // With no Viewer active the new record has no view yet; viewer_new_window is what gives it
    // one.
    viewer_tw *n = textwin_new_viewer();
    return n && viewer_open_topic(n, text, kind);
}

}  // namespace

bool viewer_results_link(int kind, const char *target, int open)
{
    // The Results window has no Viewer record of its own, so "here" means the active Viewer, or a
    // new one when none is open.
    if (open == TextWindow::OpenHere) return open_in_active(target, kind);
    viewer_tw *n = textwin_new_viewer();
    if (!n) return false;
    (open == TextWindow::OpenNewWindow ? n->force_new_window : n->force_new_tab) = 1;
    return viewer_open_topic(n, target, kind);
}

void viewer_install()
{
    // The host side reaches the Viewer through these hooks, so this has to run before the host
    // asks for a topic or for closing all Viewers.
    host_viewer_page_hooks(viewer_page_open, viewer_page_close);
    host_viewer_open_topic_hook(open_in_active);
    host_viewer_close_all_hook(viewer_close_all_frames);
    // This hook passes only a text and expects no result, so the lambda adds the kind and drops
    // what open_in_active returns.
    host_viewer_java_view_hook([](const char *text) { open_in_active(text, -2); });
    textwin_translate_install();
}
