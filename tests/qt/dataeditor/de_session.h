// A running desktop session for the Data Editor's tests: the kernel started
// as korva-gui starts it, with the main window and the windows' hooks, and
// the main loop's own round (the prompt's wait and housekeeping, the line
// read from the keyboard ring, the line run) going on while a script of
// steps acts on the windows with real mouse and key events. A step runs
// when its moment has come (the kernel waiting at the prompt, or running a
// command) and is tried again until it reports done or its time is up.
//
// The grid is read from the pixels the display shows: the picture of a
// cell's text is compared with the text drawn in the grid's font.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/kernel_main.h"
#include "tests/qt/qt_test_util.h"
#include "ui/app/gui_pump.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_entry.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/windows/grid_paint.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/panes/property_pane.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/varmanage/var_editor.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>


namespace de_session {

enum moment { at_prompt, running, any };

struct step {
    moment when;
    std::function<bool()> act;   // true when done; tried again until then
    std::string what;            // named in the failure
    int limit_ms = 5000;         // from the coming of its moment
};

// The longest a step waits for its moment (a command that runs, the prompt).
constexpr int MOMENT_LIMIT_MS = 30000;
// The longest the windows may take to show by themselves what a command
// left, nothing more typed: generous, for a loaded machine; the step ends
// as soon as its condition holds.
constexpr int SETTLE_LIMIT_MS = 20000;

// The kernel waits for a line at the prompt, with nothing queued and no
// menu or modal window up.
inline bool kernel_at_prompt()
{
    return kbd_ring.waiting && !interp.main_busy && kbd_ring_count() == 0 && !QApplication::activePopupWidget() &&
           !QApplication::activeModalWidget();
}

// Starts the kernel and the desktop's windows once, as korva-gui does
// (the installations, the main window, the kernel's start-up).
inline CMainFrame *start()
{
    static CMainFrame *frame = nullptr;
    if (frame) return frame;
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    static char arg0[] = "korva-gui", arg1[] = "-q";
    static char *argv[] = {arg0, arg1, nullptr};
    gui_pump_install();
    gui_services_install();
    dialog_host_install();
    varmgr_install();
    data_editor_install();
    vlabel_install();
    frame = main_frame_create();
    if (!frame || kernel_init(2, argv) < 0) return nullptr;
    gui_build_main_menu(frame);
    if (app_link.allow_restore) app_link.allow_restore(frame);
    if (app_link.prepare_startup) app_link.prepare_startup(frame);
    frame->resize(1200, 800);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame)) return nullptr;
    if (app_link.focus_startup) app_link.focus_startup(frame);
    return frame;
}

// The loop's last line: a hidden command that does nothing (the prompt
// reads past an empty line or a comment and would go on waiting).
inline void end_line()
{
    kbd_push_char(255);
    kbd_push_text("macro drop _DE_SESSION_END\r");
}

// Runs the main loop's round until every step is done; false, with the
// step that ran out of time in *failed, when one did not get done. probe,
// when given, looks at the windows every 10 ms meanwhile.
inline bool run(std::vector<step> steps, std::string *failed, std::function<void()> probe = {})
{
    size_t next = 0;
    bool finished = false, in_step = false;
    QElapsedTimer since, waiting;
    bool started = false, waited = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (probe) probe();
        if (finished || in_step) return;
        if (next == steps.size()) {
            finished = true;
            end_line();
            return;
        }
        step &s = steps[next];
        const bool now = s.when == any || (s.when == at_prompt && kernel_at_prompt()) ||
                         (s.when == running && interp.main_busy);
        if (!waited) {
            waiting.start();
            waited = true;
        }
        // The step's time runs from its moment's coming.
        if (now && !started) {
            since.start();
            started = true;
        }
        if (now) {
            in_step = true;
            const bool done = s.act();
            in_step = false;
            if (done) {
                ++next;
                started = waited = false;
                return;
            }
        }
        if ((started && since.elapsed() > s.limit_ms) || waiting.elapsed() > MOMENT_LIMIT_MS) {
            *failed = s.what;
            finished = true;
            // Out of whatever holds the kernel: a menu, a box, a command.
            if (QWidget *p = QApplication::activePopupWidget()) p->close();
            if (QWidget *m = QApplication::activeModalWidget()) m->close();
            if (interp.main_busy) interp.break_flag = 1;
            end_line();
        }
    });
    driver.start();
    while (!finished) {
        interp.main_busy = 0;
        window_title_update(1);
        cmd_next_line(0, 1);
        interp.main_busy = 1;
        cmd_execute_line();
    }
    interp.main_busy = 0;
    driver.stop();
    interp.break_flag = 0;
    // The last line, if it is still queued.
    qt_keys_drained();
    return failed->empty();
}

// An action whose event may open a menu or a modal window: sent from the
// event loop, so that the step returns before the window's own loop runs.
inline void later(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

// Keys typed into the widget that has the focus, as a user types them.
inline void type(const QString &text)
{
    for (QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        if (!w) return;
        QTest::keyClicks(w, QString(c));
    }
}
inline void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (QWidget *w = QApplication::focusWidget()) QTest::keyClick(w, k, mods);
}

// A line typed into the Command window and entered.
inline bool command(CMainFrame *f, const QString &line)
{
    CCmdEdit *c = f->GetCommandWindow();
    f->activateWindow();
    c->setFocus();
    QTest::keyClicks(c, line);
    QTest::keyClick(c, Qt::Key_Return);
    return true;
}

// The item of the open popup whose text (without its "&" and shortcut)
// begins with `text` (its "&" left out too), clicked with the mouse; false
// while it is not there.
inline bool pick(QString text)
{
    text.remove(QLatin1Char('&'));
    auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!m) return false;
    for (QAction *a : m->actions()) {
        QString t = a->text();
        t.remove(QLatin1Char('&'));
        t = t.section(QLatin1Char('\t'), 0, 0);
        if (!a->isVisible() || !t.startsWith(text)) continue;
        if (!a->isEnabled()) return false;
        const QPoint at = m->actionGeometry(a).center();
        QTest::mouseMove(m, at);
        if (a->menu()) {
            QTest::mouseClick(m, Qt::LeftButton, {}, at);
            return a->menu()->isVisible();
        }
        later([m, at] { QTest::mouseClick(m, Qt::LeftButton, {}, at); });
        return true;
    }
    return false;
}

// The button of the modal box whose text is `text`, clicked.
inline bool click_button(const QString &text)
{
    QWidget *m = QApplication::activeModalWidget();
    if (!m || !m->isVisible()) return false;
    for (QAbstractButton *b : m->findChildren<QAbstractButton *>()) {
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        if (t == text && b->isVisible()) {
            later([b] { QTest::mouseClick(b, Qt::LeftButton); });
            return true;
        }
    }
    return false;
}

// ---- the painted grid ------------------------------------------------------

inline CDataEditor *editor() { return de_find_frame(); }
// After a program's last test: the Data Editor closed and the windows it
// leaves for deletion deleted.
inline void close_editor()
{
    if (CDataEditor *e = editor()) e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
inline DataGrid *grid() { return gui_data_editor_grid(editor()); }
inline GridFrameWidget *grid_window(DataGrid *g) { return g ? static_cast<GridFrameWidget *>(g->hwnd_frame) : nullptr; }

// A menu item's caption as the menus show it: the "menu" text of key,
// without its "&" and its shortcut.
inline QString menu_caption(const char *key)
{
    char buf[512];
    QString t = QString::fromUtf8(l10n_text("menu", key, buf, sizeof buf)).section(QLatin1Char('\t'), 0, 0);
    t.remove(QLatin1Char('&'));
    return t;
}

// The step after an `edit` typed: the question whether the Data Editor may
// change from browse to edit mode answered Yes (when it asks), then the
// Data Editor ready at the prompt, enabled and active.
inline step editor_opened(const std::string &what = "the Data Editor open and active")
{
    return {any,
            [] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box && box->isVisible()) click_button(gui_text_ui_ex("BTN_YES"));
                CDataEditor *e = editor();
                if (!kernel_at_prompt() || !e || !gui_data_editor_grid(e) || !e->isEnabled()) return false;
                e->activateWindow();
                e->raise();
                return e->isActiveWindow();
            },
            what, SETTLE_LIMIT_MS};
}

// The "..." button of the Properties pane's value cell being edited, once
// it shows; null before.
inline QToolButton *property_dots(CDataPropertyPane *p)
{
    for (QToolButton *b : p->grid()->viewport()->findChildren<QToolButton *>())
        if (b->text() == QLatin1String("...") && b->isVisible()) return b;
    return nullptr;
}

// The rectangle of grid column col and row row (row 0: the header) in the
// grid's outer window; empty when it is not on screen.
inline QRect cell_rect(DataGrid *g, int64_t col, int64_t row)
{
    const int64_t i = col - g->left_col + 1;
    const int64_t j = row == 0 ? 0 : row - g->top_row + 1;
    if (i < 1 || i > g->visible_cols || j < 0 || j >= g->visible_rows) return {};
    const int left = g->col_right[i - 1] + 1, right = g->col_right[i];
    const int top = g->header_top + (int)j * g->row_pitch;
    const QPoint at = grid_window(g)->cells()->pos();
    return QRect(left, top, right - left, g->row_pitch - 1).translated(at);
}

// The grid's outer window as the screen shows it now: the window's pixels
// read back from the display (a widget's own grab would paint it afresh
// from the grid's state, whether or not the window was ever repainted).
inline QImage picture(DataGrid *g)
{
    QWidget *w = grid_window(g);
    QWidget *top = w->window();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    const QPixmap shot = top->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of a picture's region that are far from its background.
struct ink {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    int count() const { return (int)std::count(on.begin(), on.end(), 1); }
};

// Whether two inks (pictures of the same cell) show the same pixels: at
// most a tenth of their pixels different, with b moved by at most a pixel
// sideways (the cell's text may have blanks in front, whose rounded width
// places the glyphs a pixel apart).
inline bool same_ink(const ink &a, const ink &b)
{
    if (a.w != b.w || a.h != b.h) return false;
    int best = a.count() + b.count();
    for (int dx = -1; dx <= 1; ++dx) {
        int differ = 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                const int bx = x + dx;
                const bool pb = bx >= 0 && bx < b.w && b.on[(size_t)(y * b.w + bx)];
                differ += (a.on[(size_t)(y * a.w + x)] != 0) != pb;
            }
        best = std::min(best, differ);
    }
    return best * 10 <= std::max(a.count(), b.count());
}

// The pixels of region r that are far from bg, not cut to their box.
inline ink mask_of(const QImage &img, const QRect &r, QRgb bg)
{
    ink m;
    m.w = r.width();
    m.h = r.height();
    m.on.assign((size_t)(m.w * m.h), 0);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const QRgb p = img.pixel(r.left() + x, r.top() + y);
            m.on[(size_t)(y * m.w + x)] =
                std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) + std::abs(qBlue(p) - qBlue(bg)) > 240;
        }
    return m;
}

// Where the grid draws a cell's text: right-aligned one character width
// and a pixel in from the right edge (numbers, labels and right-justified
// strings), one character width in from the left edge (left-justified
// formats), or centred (the header's names).
enum align { right, left, centre };

// Whether the painted cell (col, row; row 0 the header) shows exactly
// `text`: the cell's pixels against the text drawn where the grid draws it,
// in the grid's font and the colour the cell's text has. An empty text: no
// ink at all.
inline bool cell_shows(DataGrid *g, int64_t col, int64_t row, const QString &text, const QImage &pic,
                       align where = right)
{
    const QRect r = cell_rect(g, col, row);
    if (r.isEmpty()) return false;
    // Inside the cell's frame and grid lines.
    const QRect inner = r.adjusted(2, 2, -2, -2);
    const QRgb bg = pic.pixel(inner.left(), inner.top());
    QRgb pen = qRgb(0, 0, 0);
    int far = -1;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb p = pic.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) + std::abs(qBlue(p) - qBlue(bg));
            if (d > far) far = d, pen = p;
        }
    QImage want(r.size(), QImage::Format_RGB32);
    want.fill(bg);
    {
        QPainter p(&want);
        const QFont f = g->font ? *g->font : QFont();
        const QFontMetrics fm(f);
        p.setFont(f);
        p.setPen(QColor(pen));
        const int extent = fm.horizontalAdvance(text);
        const int x = where == left    ? g->char_width
                      : where == right ? r.width() - extent - g->char_width - 1
                                       : (r.width() + 1 - extent) / 2 - 1;
        p.drawText(x, (int)g->text_offset + fm.ascent(), text);
    }
    const ink a = mask_of(pic, inner, bg), b = mask_of(want, inner.translated(-r.topLeft()), bg);
    return a.count() == b.count() ? (a.count() == 0 || same_ink(a, b)) : (a.count() > 0 && b.count() > 0 && same_ink(a, b));
}
inline bool cell_shows(DataGrid *g, int64_t col, int64_t row, const QString &text, align where = right)
{
    return cell_shows(g, col, row, text, picture(g), where);
}

// Whether the current cell's frame is painted around (col, row): most of
// the cell's top edge has the frame's colour.
inline bool frame_on(DataGrid *g, int64_t col, int64_t row, const QImage &pic)
{
    const QRect r = cell_rect(g, col, row);
    if (r.isEmpty()) return false;
    const QRgb f = dataed_colours.cur_frame;
    int hits = 0;
    for (int x = r.left() + 1; x < r.right() - 1; ++x) {
        const QRgb p = pic.pixel(x, r.top());
        hits += std::abs(qRed(p) - qRed(f)) + std::abs(qGreen(p) - qGreen(f)) + std::abs(qBlue(p) - qBlue(f)) < 60;
    }
    return hits * 10 >= (r.width() - 3) * 8;
}

// The centre of a cell, in the grid's cell window.
inline QPoint cell_centre(DataGrid *g, int64_t col, int64_t row)
{
    return cell_rect(g, col, row).center() - grid_window(g)->cells()->pos();
}

// The dataset the tests start from, typed in the Command window line by
// line (price 7292, 5000, 4000; make "a"; flag 0 labelled "no" by yn),
// and the Data Editor opened on it in edit mode, ready and active.
inline std::vector<step> fresh_data(CMainFrame *f)
{
    const char *lines[] = {"clear",
                           "set obs 3",
                           "generate price = 7292 in 1",
                           "replace price = 5000 in 2",
                           "replace price = 4000 in 3",
                           "generate str5 make = \"a\"",
                           "label define yn 0 \"no\" 1 \"yes\"",
                           "generate flag = 0",
                           "label values flag yn",
                           "edit"};
    std::vector<step> s;
    for (const char *l : lines) s.push_back({at_prompt, [f, l] { return command(f, QString::fromUtf8(l)); }, l});
    // An open Data Editor in browse mode asks whether it may change to
    // edit mode: Yes.
    s.push_back({any,
                 [] {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     if (box && box->isVisible()) click_button(gui_text_ui_ex("BTN_YES"));
                     return kernel_at_prompt();
                 },
                 "edit mode"});
    // A line of its own, so that a busy state left by the opening ends
    // whatever the ready notice does.
    s.push_back({at_prompt, [f] { return command(f, QStringLiteral("display 1")); }, "display 1"});
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     if (!e || !grid() || !e->isEnabled() || e->Mode() != 1) return false;
                     e->activateWindow();
                     e->raise();
                     return e->isActiveWindow();
                 },
                 "the Data Editor opens in edit mode, enabled and active"});
    return s;
}

}  // namespace de_session
