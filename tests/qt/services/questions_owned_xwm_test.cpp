// Every question, chooser and dialog a window opens belongs to that window
// and is placed over it: the window manager is told so (WM_TRANSIENT_FOR
// names the window that asked), the box stands over that window, and the
// main window does not come up over it. One row for each window that asks
// (the main window, the Data Editor, a Viewer, the do-file editor, a graph
// window, the graph editor, the Variables Manager, the SEM Builder), each
// box opened by the user's own clicks and keys on the desktop as
// korva-gui starts it, under a window manager, and read back from the
// window manager with xprop.
// The Data Editor session names the kernel's headers, which come before
// Qt's keywords are defined.
#include "tests/qt/dataeditor/de_session.h"

#include <QtTest>

#include <QClipboard>
#include <QMessageBox>
#include <QScreen>

#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"
#include "tests/qt/varmanage/vm_row_menu.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/varmanage/var_list.h"

namespace {

CMainFrame *frame = nullptr;

// A window of the class that is on screen, brought to the front as a user
// brings it (through the window manager), active.
template <class T> T *shown_in_front()
{
    T *w = desktop_shown<T>();
    if (!w || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    ui_xdotool({"windowactivate", "--sync", QString::number(w->winId())});
    return QTest::qWaitFor([w] { return w->isActiveWindow(); }, 20000) ? w : nullptr;
}

// A text for the Paste Special dialog to read.
void put_clipboard_text() { QApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4\n")); }

struct asker {
    QWidget *window = nullptr;             // the window that asks
    std::function<bool()> act;             // the user's input that opens the box
};

// Each row's window readied and the input that asks there.
asker ready(const QString &row)
{
    if (row == QLatin1String("main window, File > Open")) {
        frame->activateWindow();
        return {frame, [] { return ui_x_click_menu_path(frame->menuBar(), {"File", "Open..."}); }};
    }
    if (row.startsWith(QLatin1String("Data Editor"))) {
        if (!desktop_shown<CDataEditor>())
            qt_run_typed("edit");
        auto *e = shown_in_front<CDataEditor>();
        DataGrid *g = e ? de_session::grid() : nullptr;
        if (!g)
            return {};
        if (row.endsWith(QLatin1String("Paste Special")))
            return {e, [e] {
                        put_clipboard_text();
                        return ui_x_click_menu_path(e->menuBar(), {"Edit", "Paste Special..."});
                    }};
        return {e, [e, g] {
                    // A word typed into the numeric cell y[1], then Enter.
                    QWidget *cells = de_session::grid_window(g)->cells();
                    if (!ui_x_click(cells, de_session::cell_centre(g, 1, 1)))
                        return false;
                    return ui_x_keys({"a", "b", "c", "Return"});
                }};
    }
    if (row.startsWith(QLatin1String("Viewer"))) {
        if (!desktop_shown<ViewerFrame>())
            qt_run_typed("help help");
        auto *v = shown_in_front<ViewerFrame>();
        if (row.endsWith(QLatin1String("Preferences")))
            return {v, [v] { return ui_x_click_menu_path(v->menuBar(), {"Edit", "Preferences..."}); }};
        return {v, [v] { return ui_x_click_menu_path(v->menuBar(), {"File", "Open..."}); }};
    }
    if (row.startsWith(QLatin1String("do-file editor"))) {
        if (!desktop_shown<CDoEditor>())
            qt_run_typed("doedit");
        auto *d = shown_in_front<CDoEditor>();
        return {d, [d] { return ui_x_click_menu_path(d->menuBar(), {"File", "Open", "File..."}); }};
    }
    if (row.startsWith(QLatin1String("graph window")) || row.startsWith(QLatin1String("graph editor"))) {
        if (GraphFrame::frames().empty() && !graph_draw_object("gq", "qownedgraph"))
            return {};
        GraphFrame *g = GraphFrame::frames().front();
        g->show();
        if (!shown_in_front<GraphFrame>())
            return {};
        const bool editor = row.startsWith(QLatin1String("graph editor"));
        if (editor != (g->m_bEditing != 0)) {
            if (!ui_x_click_menu_path(g->menuBar(), {"File", editor ? "Start Graph Editor" : "Stop Graph Editor"}) ||
                !QTest::qWaitFor([g, editor] { return (g->m_bEditing != 0) == editor; }, 20000))
                return {};
        }
        if (row.endsWith(QLatin1String("Open")))
            return {g, [g] { return ui_x_click_menu_path(g->menuBar(), {"File", "Open..."}); }};
        if (row.endsWith(QLatin1String("Preferences")))
            return {g, [g] { return ui_x_click_menu_path(g->menuBar(), {"Edit", "Preferences..."}); }};
        return {g, [g] { return ui_x_click_menu_path(g->menuBar(), {"File", "Save As..."}); }};
    }
    if (row.startsWith(QLatin1String("Variables Manager"))) {
        if (!desktop_shown<CVariableEditor>())
            qt_run_typed("varmanage");
        auto *m = shown_in_front<CVariableEditor>();
        return {m, [m] { return vm_x_row_menu(m->View(), 0, QStringLiteral("Drop Selected Variables")); }};
    }
    if (row.startsWith(QLatin1String("SEM Builder"))) {
        if (!desktop_shown<SemBuilderFrame>())
            qt_run_typed("sembuilder");
        auto *s = shown_in_front<SemBuilderFrame>();
        if (row.endsWith(QLatin1String("Open")))
            return {s, [s] { return ui_x_click_menu_path(s->menuBar(), {"File", "Open"}); }};
        return {s, [s] { return ui_x_click_menu_path(s->menuBar(), {"File", "Save As..."}); }};
    }
    return {};
}

}  // namespace

class QuestionsOwnedXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(graph_classes_first("qownedclasses", {{"qownedgraph.class",
                                                        "class qownedgraph {\n  double dirty = 0\n"
                                                        "  array recorder = {}\n}\n"
                                                        "program OpenEditor\nend\nprogram BrowserOpen\nend\n"}}));
        for (const char *l : {"clear", "set obs 3", "generate y = _n", "generate str3 s = \"a\""})
            qt_run_typed(l);
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
    }
    void cleanupTestCase()
    {
        // The graph windows and the diagram go with their devices.
        graph_close_windows();
        sem_qt_close_all();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible() && w->isWindow())
                w->hide();
    }
    void ownedByTheWindowThatAsks_data();
    void ownedByTheWindowThatAsks();
};

void QuestionsOwnedXwmTest::ownedByTheWindowThatAsks_data()
{
    QTest::addColumn<QString>("row");
    for (const char *r : {"main window, File > Open", "Data Editor, a value the grid refuses",
                          "Data Editor, Edit > Paste Special", "Viewer, File > Open", "Viewer, Edit > Preferences",
                          "do-file editor, File > Open", "graph window, File > Save As", "graph window, File > Open",
                          "graph window, Edit > Preferences", "graph editor, File > Save As",
                          "Variables Manager, Drop Selected Variables", "SEM Builder, File > Save As",
                          "SEM Builder, File > Open"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

void QuestionsOwnedXwmTest::ownedByTheWindowThatAsks()
{
    QFETCH(QString, row);
    const asker a = ready(row);
    QVERIFY2(a.window && a.act, "the window that asks did not open");
    QWidget *asking = a.window->window();
    const QString shot = QString(row).replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));

    QString what, placed;
    WId owner = 0;
    bool over = false, main_below = true;
    bool seen = false;
    qt_when_modal([&](QWidget *box) {
        seen = true;
        QWidget *top = box->window();
        what = desktop_window_name(top);
        QTest::qWaitFor([top] { return !ui_x_prop(top->winId(), QStringLiteral("_NET_FRAME_EXTENTS")).isEmpty(); },
                        20000);
        QTest::qWait(100);
        owner = ui_x_transient_for(top);
        // Its middle over the asking window's middle, as far as the screen
        // lets it be.
        const QRect room = asking->screen()->availableGeometry();
        QRect expected(QPoint(0, 0), top->frameGeometry().size());
        expected.moveCenter(asking->frameGeometry().center());
        expected.moveLeft(std::clamp(expected.left(), room.left(), std::max(room.left(), room.right() - expected.width() + 1)));
        expected.moveTop(std::clamp(expected.top(), room.top(), std::max(room.top(), room.bottom() - expected.height() + 1)));
        over = (top->frameGeometry().topLeft() - expected.topLeft()).manhattanLength() <= 48;
        placed = QStringLiteral("at %1,%2 (expected about %3,%4)")
                     .arg(top->frameGeometry().left()).arg(top->frameGeometry().top())
                     .arg(expected.left()).arg(expected.top());
        if (asking != frame) {
            const QList<WId> order = ui_x_stacking();
            main_below = order.indexOf(frame->winId()) < order.indexOf(asking->winId());
        }
        qt_keep_screen(top, QStringLiteral("owned_%1.png").arg(shot));
        // Escape, as a user answers: the box goes and nothing is done.
        top->activateWindow();
        QTest::qWaitFor([top] { return top->isActiveWindow(); }, 5000);
        ui_x_keys({"Escape"});
        if (!QTest::qWaitFor([top] { return !top->isVisible(); }, 5000))
            top->close();
    });
    QVERIFY(a.act());
    QTRY_VERIFY2(seen, "no box came up");
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY2(owner == asking->winId(),
             qPrintable(QStringLiteral("%1 belongs to 0x%2, not to %3 (0x%4); the main window is 0x%5")
                            .arg(what, QString::number(owner, 16), desktop_window_name(asking),
                                 QString::number(asking->winId(), 16), QString::number(frame->winId(), 16))));
    QVERIFY2(over, qPrintable(what + " is not over " + desktop_window_name(asking) + ": " + placed));
    QVERIFY2(main_below, "the main window came up over the window that asked");
    // Once answered, the window that asked stays over the main window: the
    // next click meant for it lands in it.
    if (asking != frame) {
        const QList<WId> order = ui_x_stacking();
        QVERIFY2(order.indexOf(frame->winId()) < order.indexOf(asking->winId()),
                 "the main window is over the window that asked once the box went");
    }
    qt_run_queued_lines();
}

QTEST_MAIN(QuestionsOwnedXwmTest)
#include "questions_owned_xwm_test.moc"
