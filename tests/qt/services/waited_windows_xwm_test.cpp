// While the program waits on a window (a question, a modal dialog, a
// window that disables the others) that window and the window it belongs
// to stay on the screen, whatever the user does through the window manager
// (openbox): one row for each such window and each thing the user does,
// every window opened by the user's own keys and clicks on the desktop as
// korva-gui starts it, and what happened read back from the window manager:
// - the window's actions (_NET_WM_ALLOWED_ACTIONS) offer no minimise;
// - "minimise the box": asked to minimise it, the window manager leaves it
//   on the screen (WM_STATE Normal, no _NET_WM_STATE_HIDDEN);
// - "minimise the owner": the owner's minimise takes the box with it, and
//   both come back at once, the box over its owner (stacking);
// - "send to desktop": the window menu's "Send to desktop", which openbox
//   offers every window whatever its hints, moves the box and its owner;
//   both come back to the desktop the user is on (_NET_WM_DESKTOP);
// - "SIGTERM": with another program's window over everything, SIGTERM
//   brings the box to the front, active.
// The window manager has taken each request once a request sent after it
// (the frame extents of a window of the test's own) is answered.
#include <QtTest>

#include <QMessageBox>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "kernel/interp/core/interp_state.h"
#include "platform/console.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/app/gui_pump.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_view.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

CMainFrame *frame = nullptr;

// ------------------------------------------------------------ the X server

xcb_connection_t *x_conn()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char *name)
{
    xcb_connection_t *c = x_conn();
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

xcb_window_t root()
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_conn()));
    return it.data->root;
}

// A cardinal property of a window, or -1 when it has none.
long long cardinal(WId w, const char *property)
{
    xcb_connection_t *c = x_conn();
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, (xcb_window_t)w, atom(property), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long long v = -1;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        v = *static_cast<const uint32_t *>(xcb_get_property_value(r));
    std::free(r);
    return v;
}

// Waits until the window manager has dealt with every request sent before:
// it answers a frame-extents request for a window of the test's own (never
// mapped) in turn, by setting that window's _NET_FRAME_EXTENTS.
bool wm_took_requests()
{
    xcb_connection_t *c = x_conn();
    static xcb_window_t probe = 0;
    if (!probe) {
        probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root(), 0, 0, 4, 4, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    xcb_delete_property(c, probe, extents);
    xcb_client_message_event_t e {};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = probe;
    e.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&e));
    xcb_flush(c);
    return QTest::qWaitFor([&] { return cardinal(probe, "_NET_FRAME_EXTENTS") >= 0; }, 30000);
}

bool hidden(WId w)
{
    return ui_x_prop(w, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

bool wm_state_normal(WId w) { return ui_x_prop(w, QStringLiteral("WM_STATE")).contains(QLatin1String("Normal")); }

long long current_desktop() { return cardinal(root(), "_NET_CURRENT_DESKTOP"); }

qulonglong active_window()
{
    const QList<WId> ids = ui_x_ids(ui_x_prop(0, QStringLiteral("_NET_ACTIVE_WINDOW")));
    return ids.isEmpty() ? 0 : ids.first();
}

// The window on the screen the user is on: not minimised, on the current
// desktop.
bool on_screen(WId w)
{
    const long long d = cardinal(w, "_NET_WM_DESKTOP");
    return wm_state_normal(w) && !hidden(w) && (d == current_desktop() || d == 0xffffffffLL);
}

QString state_of(const QString &what, WId w)
{
    return QStringLiteral("%1 0x%2: %3, %4, desktop %5 of %6")
        .arg(what, QString::number(w, 16), ui_x_prop(w, QStringLiteral("WM_STATE")).simplified(),
             ui_x_prop(w, QStringLiteral("_NET_WM_STATE")))
        .arg(cardinal(w, "_NET_WM_DESKTOP"))
        .arg(current_desktop());
}

// Another program's window over the whole screen: this test program run
// again as a plain X client (no Qt), which maps one window and waits.
class other_program {
public:
    ~other_program() { close(); }
    WId open()
    {
        p_.setProgram(QCoreApplication::applicationFilePath());
        p_.setArguments({QStringLiteral("--another-program")});
        p_.start();
        if (!p_.waitForStarted(20000) || !p_.waitForReadyRead(30000))
            return 0;
        const WId id = (WId)QString::fromLatin1(p_.readLine()).trimmed().toULongLong();
        return QTest::qWaitFor([id] { return cardinal(id, "_NET_WM_DESKTOP") >= 0; }, 30000) ? id : 0;
    }
    void close()
    {
        if (p_.state() == QProcess::NotRunning)
            return;
        p_.closeWriteChannel();
        if (!p_.waitForFinished(10000))
            p_.kill();
        p_.waitForFinished(10000);
    }

private:
    QProcess p_;
};

// ------------------------------------------------------------ the windows

template <class T> T *shown_active()
{
    T *w = desktop_shown<T>();
    if (!w || !QTest::qWaitForWindowExposed(w, 20000))
        return nullptr;
    ui_xdotool({"windowactivate", "--sync", QString::number(w->winId())});
    return QTest::qWaitFor([w] { return w->isActiveWindow(); }, 20000) ? w : nullptr;
}

CVariableEditor *variables_manager()
{
    if (!desktop_shown<CVariableEditor>())
        qt_run_typed("varmanage");
    CVariableEditor *vm = shown_active<CVariableEditor>();
    if (!vm)
        return nullptr;
    // A row selected by a click, as the manage buttons need.
    CVariableEditorView *view = vm->View();
    const QRect cell = view->visualRect(view->model()->index(0, VM_COL_NAME));
    if (!ui_x_click(view->viewport(), cell.center()) ||
        !QTest::qWaitFor([view] { return !view->SelectedRows().empty(); }, 20000))
        return nullptr;
    return vm;
}

GraphFrame *graph_window() { return GraphFrame::frames().empty() ? nullptr : GraphFrame::frames().front(); }

// A window the program waits on, as the user opens it: where from, the
// user's input that opens it, the window once up, and how it is closed.
struct waiter {
    QWidget *from = nullptr;                   // the window the user works in
    std::function<bool()> open;                // the user's input
    std::function<QWidget *()> up;             // the window waited on, once up
    std::function<void(QWidget *)> close;      // the user closes it
    bool owner_kept = true;                    // the window it belongs to stays too
};

// Escape typed into the window once it is active: asked for, else clicked
// at its corner (its margin, away from its controls); once more when the
// first Escape went elsewhere (a loaded machine may hand the focus late).
void escape_in(QWidget *box)
{
    const QPointer<QWidget> w(box);
    for (int attempt = 0; attempt < 2 && w && w->isVisible(); ++attempt) {
        w->activateWindow();
        if (!QTest::qWaitFor([w] { return !w || w->isActiveWindow(); }, 10000) && w)
            ui_x_click(w, QPoint(3, 3));
        if (!QTest::qWaitFor([w] { return !w || w->isActiveWindow(); }, 20000))
            continue;
        ui_x_keys({QStringLiteral("Escape")});
        (void)QTest::qWaitFor([w] { return !w || !w->isVisible(); }, 10000);
    }
}

QWidget *modal_up()
{
    QWidget *m = QApplication::activeModalWidget();
    return m && m->isVisible() ? m->window() : nullptr;
}

waiter ready(const QString &window, const QTemporaryDir &dir)
{
    if (window.startsWith(QLatin1String("save question"))) {
        // walk.do opened, typed into, and its editor's close box clicked.
        const QString path = dir.filePath(QStringLiteral("walk.do"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("display 1\n") < 0)
            return {};
        f.close();
        qt_run_typed(QStringLiteral("doedit \"%1\"").arg(path).toStdString());
        CDoEditor *ed = shown_active<CDoEditor>();
        DoEditView *v = ed ? ed->ActiveView() : nullptr;
        if (!v || !ui_x_click(v->viewport(), QPoint(40, 8)) || !ui_x_keys({"k"}) ||
            !QTest::qWaitFor([v] { return v->Document() && v->Document()->IsModified(); }, 20000))
            return {};
        return {ed, [ed] { return ui_x_click_close_box(ed); }, modal_up, escape_in};
    }
    if (window.startsWith(QLatin1String("data question"))) {
        qt_run_typed("replace price = price + 1");
        frame->activateWindow();
        if (!QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000))
            return {};
        return {frame, [] { return ui_x_keys({"ctrl+q"}); }, modal_up, escape_in};
    }
    if (window.startsWith(QLatin1String("Add Text"))) {
        if (!desktop_shown<SemBuilderFrame>())
            qt_run_typed("sembuilder");
        auto *s = shown_active<SemBuilderFrame>();
        SemBuilderView *v = s ? s->ActiveView() : nullptr;
        if (!v)
            return {};
        // The text tool by its key, then a click on the empty diagram; the
        // pointer tool first (the text tool an earlier row chose is still
        // chosen, and the click into the diagram would add a text).
        return {s,
                [v] {
                    return ui_x_keys({"s"}) && ui_x_click(v, QPoint(20, 20)) && ui_x_keys({"t"}) &&
                           ui_x_click(v, QPoint(v->width() / 2, v->height() / 2));
                },
                modal_up, escape_in};
    }
    if (window.startsWith(QLatin1String("Notes")) || window.startsWith(QLatin1String("value-label manager"))) {
        const bool notes = window.startsWith(QLatin1String("Notes"));
        CVariableEditor *vm = variables_manager();
        if (!vm)
            return {};
        QPushButton *b = notes ? vm->Panel()->ManageNotesButton() : vm->Panel()->ManageLabelsButton();
        if (!QTest::qWaitFor([b] { return b->isEnabled(); }, 20000))
            return {};
        return {vm, [b] { return ui_x_click(b, b->rect().center()); },
                [vm, notes]() -> QWidget * {
                    QWidget *a = QApplication::activeWindow();
                    if (!a || a == vm || !a->isVisible())
                        return nullptr;
                    return (notes ? a->inherits("CVarNoteDlg") : a->inherits("CVLabelManageDlg")) ? a : nullptr;
                },
                escape_in};
    }
    if (window.startsWith(QLatin1String("graph window"))) {
        if (!graph_window() && !graph_draw_object("wwg", "wwgraph")) {
            qWarning("the graph could not be drawn");
            return {};
        }
        GraphFrame *g = graph_window();
        if (!g || !QTest::qWaitForWindowExposed(g, 20000))
            return {};
        ui_xdotool({"windowactivate", "--sync", QString::number(g->winId())});
        if (!QTest::qWaitFor([g] { return g->isActiveWindow(); }, 20000))
            return {};
        waiter w{frame,
                 [g] { return graph_choose_item(g, QStringLiteral("File"), QStringLiteral("Start Graph Editor")); },
                 [g]() -> QWidget * { return g->m_bEditing ? g : nullptr; },
                 [g](QWidget *) {
                     g->activateWindow();
                     QTest::qWaitFor([g] { return g->isActiveWindow(); }, 10000);
                     graph_choose_item(g, QStringLiteral("File"), QStringLiteral("St"));
                 }};
        // The graph window belongs to no window: the main window, which it
        // disables, may stay down.
        w.owner_kept = false;
        return w;
    }
    return {};
}

// Whether the program no longer waits on the window: closed, or (a graph
// window) no longer edited.
bool done_waiting(const QPointer<QWidget> &w)
{
    if (!w || !w->isVisible())
        return true;
    auto *g = qobject_cast<GraphFrame *>(w.data());
    return g && !g->m_bEditing;
}

// Whatever a row leaves behind, the next row finds every window of the
// program shown, on the current desktop, and no window waited on.
void tidy(QWidget *box)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow()) {
            if (w->isMinimized())
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            const long long d = cardinal(w->winId(), "_NET_WM_DESKTOP");
            if (d >= 0 && d != current_desktop() && d != 0xffffffffLL)
                ui_xdotool({"set_desktop_for_window", QString::number(w->winId()),
                            QString::number(current_desktop())});
        }
    if (box && box->isVisible()) {
        if (auto *d = qobject_cast<QDialog *>(box))
            d->reject();
        else if (auto *g = qobject_cast<GraphFrame *>(box); g && g->m_bEditing)
            graph_choose_item(g, QStringLiteral("File"), QStringLiteral("St"));
    }
}

}  // namespace

class WaitedWindowsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available() || !x_conn())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        // SIGTERM is taken in every event loop, as korva-gui takes it once
        // its kernel has started.
        gui_pump_install();
        struct sigaction taken {};
        QVERIFY(sigaction(SIGTERM, nullptr, &taken) == 0);
        QVERIFY2(taken.sa_handler != SIG_DFL && taken.sa_handler != SIG_IGN, "SIGTERM is not taken by the program");
        // The graph class: the editor's requests answered with nothing.
        QVERIFY(graph_classes_first("wwclasses",
                                    {{"wwgraph.class", "class wwgraph {\n  double dirty = 0\n  string _dialog = "
                                                       "\"twoway\"\n  array recorder = {}\n}\n"
                                                       "program OpenEditor\nend\nprogram BrowserOpen\nend\n"}}));
        for (const char *l : {"clear", "set obs 3", "generate price = _n"})
            qt_run_typed(l);
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
        QVERIFY(current_desktop() >= 0);
        QVERIFY2(cardinal(root(), "_NET_NUMBER_OF_DESKTOPS") > 1, "the window manager has one desktop");
    }
    void cleanupTestCase()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible() && w->isWindow())
                w->hide();
        gr_device_free_all();
    }
    void staysOnTheScreen_data();
    void staysOnTheScreen();
};

void WaitedWindowsXwmTest::staysOnTheScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("action");
    for (const char *window : {"save question, do-file editor", "data question, main window",
                               "Add Text, SEM Builder", "Notes, Variables Manager",
                               "value-label manager, Variables Manager", "graph window being edited"})
        for (const char *action : {"minimise the box", "minimise the owner", "send to desktop", "SIGTERM"})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(window, action))) << window << action;
}

void WaitedWindowsXwmTest::staysOnTheScreen()
{
    QFETCH(QString, window);
    QFETCH(QString, action);
    QTemporaryDir dir;
    const waiter w = ready(window, dir);
    QVERIFY2(w.from && w.open, "the window to ask from did not open");
    const QString shot = QString(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), "_");

    bool checked = false;
    QString failure, actions;
    QPointer<QWidget> box_seen;
    other_program cover;
    WId cover_id = 0;
    // Runs once the window is up: inside its own loop when it is modal.
    const auto check = [&](QWidget *box) {
        box_seen = box;
        const WId b = box->winId();
        if (!QTest::qWaitForWindowExposed(box, 30000))
            failure = QStringLiteral("%1 did not come on the screen: %2")
                          .arg(desktop_window_name(box), state_of(desktop_window_name(box), b));
        QTest::qWaitFor([b] { return !ui_x_prop(b, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")).isEmpty(); }, 30000);
        QTest::qWaitFor([box] { return box->isActiveWindow(); }, 20000);
        actions = ui_x_prop(b, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        // The window it belongs to, as the window manager was told.
        const WId told = ui_x_transient_for(box);
        QWidget *owner = w.owner_kept ? w.from->window() : frame;
        if (w.owner_kept && told != owner->winId())
            failure = QStringLiteral("%1 belongs to 0x%2, not to %3").arg(desktop_window_name(box),
                                                                         QString::number(told, 16),
                                                                         desktop_window_name(owner));
        const WId o = owner->winId();
        const auto held = [&] {
            if (!on_screen(b) || (w.owner_kept && !on_screen(o)))
                return false;
            const QList<WId> order = ui_x_stacking();
            return !w.owner_kept || order.indexOf(b) > order.indexOf(o);
        };
        bool asked = false;
        if (action == QLatin1String("minimise the box")) {
            asked = ui_xdotool({"windowminimize", QString::number(b)});
        } else if (action == QLatin1String("minimise the owner")) {
            asked = ui_xdotool({"windowminimize", QString::number(o)});
        } else if (action == QLatin1String("send to desktop")) {
            const long long away = (current_desktop() + 1) % cardinal(root(), "_NET_NUMBER_OF_DESKTOPS");
            asked = ui_xdotool({"set_desktop_for_window", QString::number(b), QString::number(away)});
        } else {
            // The user is in another program's window, over everything.
            cover_id = cover.open();
            asked = cover_id && ui_xdotool({"windowactivate", "--sync", QString::number(cover_id)}) &&
                    QTest::qWaitFor([&] { return active_window() == (qulonglong)cover_id; }, 20000);
            asked = asked && ::kill(::getpid(), SIGTERM) == 0;
            // The Break the same signal raises would stop the next row's
            // first command: it is taken here, as the command it stopped.
            QTest::qWaitFor([] { return console_break_pending(); }, 10000);
            console_take_break();
            interp.break_flag = 0;
            interp.pending_break = 0;
        }
        if (!asked && failure.isEmpty())
            failure = QStringLiteral("the request could not be made");
        wm_took_requests();
        const auto front = [&] {
            if (action != QLatin1String("SIGTERM"))
                return held();
            const QList<WId> order = ui_x_stacking();
            return held() && active_window() == (qulonglong)b && order.indexOf(b) > order.indexOf(cover_id);
        };
        // The program answers what the window manager did: the wait ends
        // once the windows are back, else after a generous time.
        if (!QTest::qWaitFor(front, 30000) && failure.isEmpty())
            failure = QStringLiteral("after \"%1\": %2; %3; active 0x%4")
                          .arg(action, state_of(desktop_window_name(box), b), state_of(desktop_window_name(owner), o),
                               QString::number(active_window(), 16));
        qt_keep_screen(frame, QStringLiteral("waited_%1.png").arg(shot));
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        cover.close();
        tidy(nullptr);
        // Closed as the user closes it; a window that a failed row left
        // where no key reaches it is closed all the same.
        const QPointer<QWidget> going(box);
        if (going && going->isVisible())
            w.close(box);
        if (!QTest::qWaitFor([going] { return done_waiting(going); }, 20000)) {
            if (failure.isEmpty())
                failure = QStringLiteral("the user's close did not reach %1").arg(desktop_window_name(going));
            tidy(going);
        }
        checked = true;
    };
    const auto live = std::make_shared<bool>(true);
    struct row_end {
        std::shared_ptr<bool> live;
        ~row_end() { *live = false; }
    } ending{live};
    auto *poll = new QTimer(this);
    poll->setInterval(50);
    connect(poll, &QTimer::timeout, this, [&, poll, live] {
        if (!*live)
            return;
        QWidget *box = w.up();
        if (!box)
            return;
        poll->stop();
        check(box);
    });
    poll->start();
    QVERIFY(w.open());
    QTRY_VERIFY2_WITH_TIMEOUT(checked, "the window waited on did not come up", 90000);
    poll->deleteLater();
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
    tidy(box_seen);
    if (window.startsWith(QLatin1String("save question")))
        for (CDoEditor *ed : CDoEditor::Frames()) {
            for (int i = 0; i < ed->ChildCount(); ++i)
                if (DoEditView *v = ed->Child(i); v && v->Document())
                    v->Document()->SetModifiedFlag(false);
            ed->close();
        }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(!actions.contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")), qPrintable(actions));
}

// The other program: a window as large as the screen, its id on the
// standard output; it ends when its standard input ends.
int another_program()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c))
        return 1;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels - 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    const char title[] = "another program";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    xcb_map_window(c, w);
    xcb_flush(c);
    std::printf("%u\n", (unsigned)w);
    std::fflush(stdout);
    char buf[64];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    xcb_disconnect(c);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--another-program") == 0)
        return another_program();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    WaitedWindowsXwmTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "waited_windows_xwm_test.moc"
