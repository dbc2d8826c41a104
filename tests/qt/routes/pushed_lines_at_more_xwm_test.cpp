// A line the desktop hands the kernel while the kernel waits for a key at
// the "more" pause (list stopped at --more--) runs whole, once the output
// has gone on: the pause gives up its wait instead of taking the line's
// first byte as its key. One row per route that queues a line, each taken
// by the user's own input on the desktop as korva-gui starts it, under a
// window manager: the do-file editor's Do, Run and Include keys on a
// selection, a double click on a variable's paste icon in the Variables
// pane, a dialog's OK and Submit buttons, a double click on a line of the
// Review.
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"

namespace {

CMainFrame *frame = nullptr;

QWidget *control(const char *path) { return desktop_dialog_control(path); }

// The kernel waits for a key while list runs: the pause of the output.
bool at_more() { return kbd_ring.waiting != 0; }

// The do-file editor holding the text, its second line selected.
DoEditView *editor_with_selection()
{
    if (CDoEditor::Frames().empty())
        qt_run_typed("doedit");
    if (CDoEditor::Frames().empty())
        return nullptr;
    CDoEditor *d = CDoEditor::Frames().back();
    d->show();
    // On the screen (and given the focus the window manager gives a new
    // window) before the main window is brought over it.
    if (!QTest::qWaitForWindowExposed(d, 20000))
        return nullptr;
    DoEditView *v = d->ActiveView();
    if (!v)
        return nullptr;
    v->setText(QStringLiteral("display \"not this\"\ndisplay \"from the \" \"editor\"\ndisplay \"nor this\"\n"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 6));
    QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_End, Qt::ShiftModifier);
    return v->hasSelectedText() ? v : nullptr;
}

// The open dialog's window.
QWidget *dialog_window() { return desktop_dialog_window("mshow"); }

// A double click where a user double-clicks: a click, then the second
// press the window system reports as a double click.
void double_click(QWidget *viewport, QPoint at)
{
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

class PushedLinesAtMoreXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define(
            "mshow", "VERSION 14.0\nPOSITION . . 330 80\nOK ok1, uaction(command)\nSUBMIT sub1, uaction(command)\n"
                     "CANCEL can1\nDIALOG main, title(\"Show\")\nBEGIN\n  TEXT tx 10 10 300 ., label(\"Shows a line\")\nEND\n"
                     "PROGRAM command\nBEGIN\n  put \"display 6*7\"\nEND\n"));
        qt_run_typed("set obs 400");
        qt_run_typed("generate pick = _n");
        qt_run_typed("display \"from the \" \"review\"");
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
    }
    void cleanupTestCase()
    {
        qt_run_typed("set more off");
        for (CDoEditor *d : CDoEditor::Frames())
            d->hide();
    }
    void lineRunsWhole_data();
    void lineRunsWhole();
};

void PushedLinesAtMoreXwmTest::lineRunsWhole_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("echo");    // the start of the echoed line
    QTest::addColumn<QString>("output");  // a line it printed ("" for none)
    // The line a pasted name makes is no command: the kernel says so of
    // the whole name, never of a part of it.
    QTest::newRow("do-file editor, Do (Ctrl+D)") << "Ctrl+D" << ". do \"" << "from the editor";
    QTest::newRow("do-file editor, Run (Ctrl+R)") << "Ctrl+R" << ". run \"" << "";
    QTest::newRow("do-file editor, Include (Ctrl+Alt+D)") << "Ctrl+Alt+D" << ". include \"" << "from the editor";
    QTest::newRow("Variables pane, double click on a paste icon") << "varpane" << ". pick" << "";
    QTest::newRow("dialog, OK") << "ok1" << ". display 6*7" << "42";
    QTest::newRow("dialog, Submit") << "sub1" << ". display 6*7" << "42";
    QTest::newRow("Review, double click on a line") << "review" << ". display \"from the \" \"review\""
                                                    << "from the review";
}

void PushedLinesAtMoreXwmTest::lineRunsWhole()
{
    QFETCH(QString, route);
    QFETCH(QString, echo);
    QFETCH(QString, output);

    // What the route needs is opened before the output stops.
    DoEditView *view = route.startsWith(QLatin1String("Ctrl")) ? editor_with_selection() : nullptr;
    if (route.startsWith(QLatin1String("Ctrl")))
        QVERIFY(view);
    if (route == QLatin1String("ok1") || route == QLatin1String("sub1")) {
        if (!dialog_window() || !dialog_window()->isVisible())
            QCOMPARE(qt_run("_dialog show mshow"), 0);
        QTRY_VERIFY(dialog_window());
        QVERIFY(ui_show(dialog_window()));
    }
    // The main window brought to the front through the window manager, as
    // a user brings it back from the dialog that stands over it.
    QVERIFY(ui_xdotool({"windowactivate", "--sync", QString::number(frame->winId())}));
    QTRY_VERIFY(frame->isActiveWindow());
    gui_command_window()->setText(QString());
    QCOMPARE(qt_run("set more on"), 0);
    QCOMPARE(qt_run("set pagesize 20"), 0);

    bool acted = false, stopped = false;
    QTimer poll;
    poll.setInterval(30);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A pause the test cannot see is ended as a user ends it, with q.
        if (!acted && waited.elapsed() > 30000 && kbd_ring.waiting) {
            acted = true;
            qWarning("no pause seen; the Results end with: %s",
                     qPrintable(desktop_results_after(std::max(0, desktop_results_total() - 3)).join(" / ")));
            kbd_push_char('q');
        }
        if (acted || !at_more())
            return;
        acted = stopped = true;
        poll.stop();
        qt_keep_picture(frame, QStringLiteral("more_wait_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
        if (view) {
            const Qt::KeyboardModifiers mods = route == QLatin1String("Ctrl+Alt+D")
                                                   ? Qt::ControlModifier | Qt::AltModifier
                                                   : Qt::ControlModifier;
            QTest::keyClick(view, route == QLatin1String("Ctrl+R") ? Qt::Key_R : Qt::Key_D, mods);
        } else if (route == QLatin1String("varpane")) {
            auto *pane = frame->findChild<CVariableView *>();
            QTreeView *report = pane->report();
            QAbstractItemModel *m = report->model();
            for (int row = 0; row < m->rowCount(); ++row)
                if (m->index(row, VAR_COL_NAME).data().toString() == QLatin1String("pick"))
                    double_click(report->viewport(), report->visualRect(m->index(row, VAR_COL_PASTE)).center());
        } else if (route == QLatin1String("review")) {
            auto *pane = frame->findChild<CReviewView *>();
            QTreeView *report = pane->report();
            QAbstractItemModel *m = report->model();
            for (int row = m->rowCount() - 1; row >= 0; --row)
                if (m->index(row, REVIEW_COL_COMMAND).data().toString() == QLatin1String("display \"from the \" \"review\"")) {
                    double_click(report->viewport(), report->visualRect(m->index(row, REVIEW_COL_COMMAND)).center());
                    break;
                }
        } else {
            dialog_window()->activateWindow();
            ui_click_button(qobject_cast<QAbstractButton *>(control(qPrintable("mshow_dlg." + route))));
        }
    });
    poll.start();
    const int32_t before = desktop_results_total();
    // The list stops at its first pause; the route's line waits behind it.
    qt_run_typed("list pick in 1/200");
    poll.stop();
    QVERIFY2(stopped, "list did not stop at --more--");
    // A line queued by the route but not run yet is run now, as the next
    // prompt takes it.
    qt_run_queued_lines();
    const QStringList after = desktop_results_after(before);
    // What came after the list's last rows, for the messages below.
    const QString tail = after.mid(std::max<qsizetype>(0, after.size() - 8)).join(QLatin1String(" / "));
    qt_run("set more off");
    qt_keep_picture(frame, QStringLiteral("more_after_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));

    // The list went on to its end, and then the route's line ran whole.
    QVERIFY2(!after.filter(QRegularExpression(QStringLiteral("^\\s*200\\."))).isEmpty(), qPrintable(tail));
    int echoed = -1;
    for (int i = 0; i < after.size(); ++i)
        if (after[i].startsWith(echo))
            echoed = i;
    QVERIFY2(echoed >= 0, qPrintable(tail));
    for (const QString &l : after)
        QVERIFY2(!l.contains(QLatin1String("unrecognized")) || l == QLatin1String("command pick is unrecognized"),
                 qPrintable(tail));
    if (!output.isEmpty())
        QVERIFY2(after.mid(echoed).contains(output), qPrintable(tail));
    QCOMPARE(kbd_ring_count(), 0);
}

QTEST_MAIN(PushedLinesAtMoreXwmTest)
#include "pushed_lines_at_more_xwm_test.moc"
