// The desktop program set up as korva-gui sets itself up (its services and
// windows installed, the main window made, the kernel started, the menus
// built, the window shown), for tests that drive it as a user does; and an
// observer of what an action did (modal windows that came up, windows that
// opened, lines that went into the keyboard ring), with a menu item chosen
// under it and tables of such items.
#pragma once
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/disp.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/kernel_main.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/app/gui_app.h"
#include "ui/dataeditor/de_entry.h"
#include "ui/dataeditor/import_excel.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/graph/graph_frame.h"
#include "ui/importdlg/haver_import_dialog.h"
#include "ui/mainframe/main_frame.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/mainframe/prefs_save.h"
#include "ui/progdlg/prog_dialog.h"
#include "ui/sembuilder/sem_install.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_record.h"
#include "ui/services/gui_services.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/varmanage/var_editor.h"
#include "ui/viewer/viewer_frame.h"

// The installation the kernel starts from, set before any thread of the
// test library reads the environment.
inline const bool desktop_home_set = setenv("KORVA_HOME", KORVA_BUILD_DIR, 1) == 0;

// Installs what the program installs, makes the main window, starts the
// kernel and shows the window with its menus; the main window, or null.
inline CMainFrame *desktop_start()
{
    gui_install_windows();
    CMainFrame *f = main_frame_create();
    static char arg0[] = "korva-gui", arg1[] = "-q";
    static char *argv[] = {arg0, arg1, nullptr};
    if (!f || kernel_init(2, argv) < 0)
        return nullptr;
    gui_build_main_menu(f);
    if (app_link.allow_restore)
        app_link.allow_restore(f);
    if (app_link.prepare_startup)
        app_link.prepare_startup(f);
    if (app_link.focus_startup)
        app_link.focus_startup(f);
    for (int count = 0; count < 50 && app_idle(count); ++count) {
    }
    f->resize(1300, 850);
    f->show();
    f->activateWindow();
    QCoreApplication::processEvents();
    return f;
}

// desktop_start, then the main window waited for until it is on screen
// and, with active, until it is the active window (on a server with a
// window manager, the manager gives it the focus); the main window, or null
// with a warning naming the step that failed.
inline CMainFrame *desktop_start_shown(bool active = true)
{
    CMainFrame *f = desktop_start();
    if (!f) {
        qWarning("the desktop did not start");
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(f)) {
        qWarning("the main window did not come on screen");
        return nullptr;
    }
    if (active && !QTest::qWaitFor([f] { return f->isActiveWindow(); }, 5000)) {
        qWarning("the main window did not become the active window");
        return nullptr;
    }
    return f;
}

// A line typed into the Command window of the main window f and Enter, as
// a user runs it, then the lines the window handed over run; the line's
// return code (-1 without a Command window).
inline int desktop_type_command(CMainFrame *f, const QString &line)
{
    CCmdEdit *cmd = gui_command_window();
    if (!cmd || !f)
        return -1;
    f->activateWindow();
    QTest::mouseClick(cmd->viewport(), Qt::LeftButton);
    QTest::keyClick(cmd, Qt::Key_Escape);
    QTest::keyClicks(cmd, line);
    QTest::keyClick(cmd, Qt::Key_Return);
    qt_run_queued_lines();
    return interp.last_rc;
}

// The first top-level window of the class that is on screen, or null.
template <class T> T *desktop_shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// The button of the main window's toolbar whose action has the status tip.
inline QToolButton *desktop_main_tool(CMainFrame *f, const QString &tip)
{
    for (QAction *a : f->StandardToolBar()->actions())
        if (a->statusTip() == tip)
            return qobject_cast<QToolButton *>(f->StandardToolBar()->widgetForAction(a));
    return nullptr;
}

// What an action did.
struct desktop_effect {
    QStringList modals;   // "Class: title" of each modal window that came up (closed again at once)
    QStringList windows;  // "Class: title" of each top-level window that opened and stayed
    std::string keys;     // what went into the keyboard ring
    QStringList results;  // lines that the Results window gained
    QStringList shown;    // named widgets of the windows open before that came into view
    QString focus;        // the widget that took the focus ("" when it stayed)
    QString clipboard;    // the clipboard's formats when they changed
    QString command;      // the Command window's text when it changed
    bool layout_changed = false;  // the main window's panes and bars were rearranged
    bool results_selection = false;  // the Results gained a selection
    QStringList retitled;  // new titles of the windows open before
    QStringList status;    // status-bar texts of those windows that changed
    QList<QPointer<QWidget>> opened;  // those windows

    // All of it in one text, for comparing with what a table expects.
    QString text() const
    {
        QStringList parts;
        for (const QString &m : modals)
            parts << QStringLiteral("modal ") + m;
        for (const QString &w : windows)
            parts << QStringLiteral("window ") + w;
        if (!keys.empty()) {
            // The hidden-line mark (byte 255) and the line ends spelt out.
            QString k;
            std::string run;
            auto flush = [&] {
                k += QString::fromUtf8(run.data(), (qsizetype)run.size());
                run.clear();
            };
            for (char c : keys) {
                if ((unsigned char)c == 0xff || c == '\r') {
                    flush();
                    k += (unsigned char)c == 0xff ? QLatin1String("<hidden>") : QLatin1String("<cr>");
                } else {
                    run += c;
                }
            }
            flush();
            parts << QStringLiteral("keys ") + k;
        }
        if (!shown.isEmpty())
            parts << QStringLiteral("shown ") + shown.join(QLatin1Char(' '));
        if (!focus.isEmpty())
            parts << QStringLiteral("focus ") + focus;
        if (!clipboard.isEmpty())
            parts << QStringLiteral("clipboard ") + clipboard;
        if (!command.isEmpty())
            parts << QStringLiteral("command ") + command;
        if (!retitled.isEmpty())
            parts << QStringLiteral("retitled ") + retitled.join(QLatin1String(" / "));
        if (!status.isEmpty())
            parts << QStringLiteral("status ") + status.join(QLatin1String(" / "));
        if (results_selection)
            parts << QStringLiteral("results selected");
        if (layout_changed)
            parts << QStringLiteral("layout changed");
        if (!results.isEmpty())
            parts << QStringLiteral("results ") + results.join(QLatin1String(" / "));
        return parts.join(QLatin1String(" | "));
    }
};

inline QString desktop_window_name(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(": ") + w->windowTitle();
}

// The Results window's last line number, and its lines from after n on.
inline int32_t desktop_results_total()
{
    disp_flush();
    TextWindow *t = results_text_window();
    return t && t->record() ? t->record()->total : 0;
}
inline QStringList desktop_results_after(int32_t n)
{
    QStringList out;
    const int32_t total = desktop_results_total();
    TextWindow *t = results_text_window();
    for (int32_t i = n + 1; t && i <= total; ++i)
        if (const uint8_t *r = textwin_line(t->record(), i)) {
            const QString line = QString::fromUtf8(kmcl_line_text(r), kmcl_line_text_length(r)).trimmed();
            if (!line.isEmpty())
                out << line;
        }
    return out;
}

// A line typed into the Command window through the X server (a click on
// the window, Escape, the keys, Return) as a user types it; true once the
// kernel has run it and its echo is in the Results.
inline bool desktop_x_type_command(const QString &line)
{
    CCmdEdit *cmd = gui_command_window();
    if (!cmd || !ui_x_click(cmd->viewport(), QPoint(20, 8)) || !ui_x_keys({QStringLiteral("Escape")}))
        return false;
    const int32_t before = desktop_results_total();
    if (!ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), line}) ||
        !ui_x_keys({QStringLiteral("Return")}))
        return false;
    return QTest::qWaitFor(
        [&] {
            qt_run_queued_lines();
            return desktop_results_after(before).join('\n').contains(QStringLiteral(". ") + line);
        },
        20000);
}

// The texts of a window's status bar labels, by label.
inline std::map<QLabel *, QString> desktop_status_texts(QWidget *window)
{
    std::map<QLabel *, QString> out;
    for (QStatusBar *bar : window->findChildren<QStatusBar *>())
        for (QLabel *l : bar->findChildren<QLabel *>())
            out[l] = l->text();
    return out;
}

// The named widgets in view inside the windows.
inline std::set<QWidget *> desktop_named_in_view(const std::set<QWidget *> &windows)
{
    std::set<QWidget *> out;
    for (QWidget *top : windows)
        for (QWidget *w : top->findChildren<QWidget *>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) && w->isVisible())
                out.insert(w);
    return out;
}

// A widget's name for the focus: its object name, or its class.
inline QString desktop_widget_name(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The visible top-level windows other than menus and tips.
inline std::set<QWidget *> desktop_windows()
{
    std::set<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            out.insert(w);
    return out;
}

// Runs act and reports what it did. A modal window that comes up meanwhile
// is noted and handed to answer (by default closed as its close box would);
// the keyboard ring is read after the act, and the windows that opened
// stay open (closed by close_opened). With until, what the act did is
// looked at every 30 ms until until holds of it (at most 20 seconds, for a
// loaded machine); without, it is taken 300 ms after the act.
inline desktop_effect desktop_observe(const std::function<void()> &act,
                                      const std::function<void(QWidget *)> &answer = {},
                                      const std::function<bool(const desktop_effect &)> &until = {})
{
    desktop_effect e;
    qt_keys_drained();
    const std::set<QWidget *> before = desktop_windows();
    const int32_t results_before = desktop_results_total();
    const std::set<QWidget *> named_before = desktop_named_in_view(before);
    QPointer<QWidget> focus_before = QApplication::focusWidget();
    std::map<QWidget *, QString> titles_before;
    std::map<QLabel *, QString> status_before;
    for (QWidget *w : before) {
        titles_before[w] = w->windowTitle();
        for (const auto &[l, t] : desktop_status_texts(w))
            status_before[l] = t;
    }
    bool clipboard_changed = false;
    QMetaObject::Connection clip =
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [&] { clipboard_changed = true; });
    QMainWindow *main = qobject_cast<QMainWindow *>(gui_main_frame());
    const QByteArray layout_before = main ? main->saveState() : QByteArray();
    TextWindow *results_window = results_text_window();
    const bool selection_before = results_window && results_window->hasSelection();
    CCmdEdit *cmd = gui_command_window();
    const QString command_before = cmd ? cmd->text() : QString();
    std::set<QWidget *> seen_modal;
    QStringList modals;
    QTimer watch;
    watch.setInterval(40);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || seen_modal.count(m))
            return;
        seen_modal.insert(m);
        modals << desktop_window_name(m);
        QPointer<QWidget> guard(m);
        QTimer::singleShot(60, m, [guard, answer] {
            if (!guard)
                return;
            if (answer) {
                answer(guard);
            } else if (auto *d = qobject_cast<QDialog *>(guard.data())) {
                d->reject();
            } else {
                guard->close();
            }
        });
    });
    watch.start();
    act();
    // What the act has done so far; the keys are read from the ring as
    // they come.
    std::string keys;
    const auto effect_now = [&] {
        desktop_effect now;
        now.modals = modals;
        keys += qt_keys_drained();
        now.keys = keys;
        now.results = desktop_results_after(results_before);
        std::set<QWidget *> still;
        for (QWidget *w : desktop_windows())
            if (before.count(w))
                still.insert(w);
        for (QWidget *w : still) {
            if (w->windowTitle() != titles_before[w])
                now.retitled << w->windowTitle();
            for (const auto &[l, t] : desktop_status_texts(w))
                if (status_before.count(l) && status_before[l] != t && !t.isEmpty())
                    now.status << t;
        }
        for (QWidget *w : desktop_named_in_view(still))
            if (!named_before.count(w))
                now.shown << w->objectName();
        now.shown.sort();
        if (const QMimeData *md = QApplication::clipboard()->mimeData(); md && clipboard_changed)
            now.clipboard = md->formats().join(QLatin1Char(' '));
        now.layout_changed = main && main->saveState() != layout_before;
        now.results_selection = !selection_before && results_window == results_text_window() && results_window &&
                              results_window->hasSelection();
        if (cmd && cmd->text() != command_before)
            now.command = QStringLiteral("\"%1\"").arg(cmd->text());
        if (QWidget *fw = QApplication::focusWidget(); fw && fw != focus_before)
            now.focus = desktop_widget_name(fw);
        for (QWidget *w : desktop_windows())
            if (!before.count(w) && !seen_modal.count(w)) {
                now.windows << desktop_window_name(w);
                now.opened << w;
            }
        return now;
    };
    if (until) {
        QElapsedTimer clock;
        clock.start();
        do {
            QTest::qWait(30);
            e = effect_now();
        } while (!until(e) && clock.elapsed() < 20000);
    } else {
        for (int i = 0; i < 10; ++i)
            QTest::qWait(30);
        e = effect_now();
    }
    watch.stop();
    QObject::disconnect(clip);
    return e;
}

// Closes the windows the action opened (a question they ask is closed too).
inline void desktop_close_opened(desktop_effect &e)
{
    for (const QPointer<QWidget> &w : e.opened)
        if (w)
            desktop_observe([w] { w->close(); });
    e.opened.clear();
}

// Chooses the bar's item by its captions ("Edit/Find/Find...") as a user
// does, with the mouse or, with keyboard, by Alt and the menu's letter,
// the arrow keys and Return, under desktop_observe (answer as there, and
// until until holds of the effect's text, when given); then closes the
// menus left open and the windows it opened. What it did
// (desktop_effect::text()), or nothing when the item could not be chosen.
inline std::optional<QString> desktop_choose_item(QMenuBar *bar, const QString &path,
                                                  const std::function<void(QWidget *)> &answer = {},
                                                  bool keyboard = false,
                                                  const std::function<bool(const QString &)> &until_text = {})
{
    const QStringList captions = path.split(QLatin1Char('/'));
    bool chosen = false;
    std::function<bool(const desktop_effect &)> until;
    if (until_text)
        until = [&](const desktop_effect &e) { return !chosen || until_text(e.text()); };
    desktop_effect e = desktop_observe(
        [&] { chosen = keyboard ? ui_key_menu_path(bar, captions) : ui_click_menu_path(bar, captions); }, answer,
        until);
    ui_close_menus();
    const QString got = e.text();
    desktop_close_opened(e);
    if (!chosen)
        return std::nullopt;
    return got;
}

// desktop_choose_item's until for a table's expected text: until the text
// holds it (nothing to wait for when it is empty).
inline std::function<bool(const QString &)> desktop_until_holds(const QString &expected)
{
    if (expected.isEmpty())
        return {};
    return [expected](const QString &t) { return t.contains(expected); };
}

// A row of a table of menu items: the item's captions as
// desktop_choose_item takes them, the state the test readies before it is
// chosen, and a part of what choosing it does.
struct desktop_menu_row {
    const char *path, *state, *expected;
};

// The columns "path", "state" and "expected" of a QtTest table of items, a
// row each named by its path; with both_ways a column "keyboard" too and
// each item twice, chosen with the mouse and with the keys.
inline void desktop_menu_table(std::initializer_list<desktop_menu_row> rows, bool both_ways = false)
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expected");
    if (both_ways)
        QTest::addColumn<bool>("keyboard");
    for (const desktop_menu_row &r : rows) {
        if (!both_ways) {
            QTest::newRow(r.path) << QString::fromLatin1(r.path) << QString::fromLatin1(r.state)
                                  << QString::fromLatin1(r.expected);
            continue;
        }
        for (bool keyboard : {false, true})
            QTest::newRow(qPrintable(QString::fromLatin1(keyboard ? "keys: " : "mouse: ") + r.path))
                << QString::fromLatin1(r.path) << QString::fromLatin1(r.state) << QString::fromLatin1(r.expected)
                << keyboard;
    }
}
