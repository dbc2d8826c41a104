// Clearing memory while the SEM Builder is open, typed in the main window's
// Command window as a user types it: the builder (opened by typing
// sembuilder) draws through the model's Kavu objects and class instances,
// so each command that would free them says so and clears nothing at all
// (the data, matrices, scalars, programs and Kavu globals stay); once the
// builder is closed, each does its work.
#include <QtTest>

#include <string>

#include "kernel/interp/core/interp_state.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/qt_test_util.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/sembuilder/sem_view.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"

namespace {

CMainFrame *frame = nullptr;

// Types the line into the Command window, presses Return and runs it as
// the main loop runs the line the window hands over; its return code.
int type_command(const QString &line) { return desktop_type_command(frame, line); }

// What each piece still holds: the data, the matrix, the scalar, the
// program and the Kavu global, true while it is there.
QVector<bool> held()
{
    return {qt_run("assert _N == 3 & x[3] == 3") == 0, qt_run("assert el(M, 1, 2) == 6") == 0,
            qt_run("assert scalar(s) == 7") == 0, qt_run("program list sem_clear_probe") == 0,
            qt_run("quietly kavu: kg") == 0};
}

// Closes every builder window, its diagram not saved.
void close_builders()
{
    SemBuilderDoc::ask_hook = [](QWidget *, const QString &) { return static_cast<int>(SEM_ANSWER_DONT_SAVE); };
    gui_sem_close_all();
    QTRY_VERIFY(SemBuilderFrame::frames().empty());
}

}  // namespace

class SemClearXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        frame = desktop_start_shown(false);
        QVERIFY(frame);
    }
    void clearingWhatTheBuilderUses_data();
    void clearingWhatTheBuilderUses();
    void cleanup() { close_builders(); }
};

void SemClearXvfbTest::clearingWhatTheBuilderUses_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    // What the command clears once the builder is closed, in the order of
    // held().
    QTest::addColumn<QVector<bool>>("clears");
    QTest::newRow("clear all") << "clear all" << "-kavu clear- not allowed while an SEM Builder is open"
                               << QVector<bool>{true, true, true, true, true};
    QTest::newRow("kavu clear") << "kavu: kavu clear" << "-kavu clear- not allowed while an SEM Builder is open"
                                << QVector<bool>{false, false, false, false, true};
    QTest::newRow("discard") << "discard" << "-discard- not allowed while an SEM Builder is open"
                             << QVector<bool>{false, false, false, false, false};
}

void SemClearXvfbTest::clearingWhatTheBuilderUses()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    QFETCH(QVector<bool>, clears);
    for (const char *l : {"clear", "set obs 3", "generate x = _n", "matrix M = (5, 6)", "scalar s = 7",
                          "capture program drop sem_clear_probe", "kavu: kg = 4"})
        QCOMPARE(qt_run(l), 0);
    // A program of the user's, defined by a do-file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString probe = dir.filePath(QStringLiteral("probe.do"));
    {
        QFile f(probe);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("program define sem_clear_probe\n    display 5\nend\n");
    }
    QCOMPARE(qt_run("quietly do \"" + probe.toStdString() + "\""), 0);
    QCOMPARE(held(), QVector<bool>(5, true));

    QCOMPARE(type_command(QStringLiteral("sembuilder")), 0);
    QTRY_COMPARE(SemBuilderFrame::frames().size(), size_t(1));
    const int32_t from = desktop_results_total();
    QCOMPARE(type_command(line), 1);
    const QString shown = desktop_results_after(from).join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QCOMPARE(held(), QVector<bool>(5, true));
    QVERIFY(!SemBuilderFrame::frames().empty());

    close_builders();
    QCOMPARE(type_command(line), 0);
    QVector<bool> gone = held();
    for (bool &b : gone) b = !b;
    QCOMPARE(gone, clears);
}

QTEST_MAIN(SemClearXvfbTest)
#include "sem_clear_xvfb_test.moc"
