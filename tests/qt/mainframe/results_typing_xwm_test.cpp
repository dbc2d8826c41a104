// Keys typed while the Results window has the focus go on to the Command
// window, Enter among them, so that a line typed there runs: with the
// Results in the main window and with the Results floated in a window of
// their own (the user's floatresults setting), where the Command window
// lies in another window. On the desktop as korva-gui starts it, under a
// window manager, every click and key sent through the X server.
#include <QtTest>

#include "kernel/interp/core/win_prefs.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/results_frame.h"

class ResultsTypingXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *frame = nullptr;

private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(!winpref_set("set_w", "floatresults", "1"));
        QVERIFY((frame = desktop_start_shown(false)));
    }
    void typedLineRuns_data();
    void typedLineRuns();
};

void ResultsTypingXwmTest::typedLineRuns_data()
{
    QTest::addColumn<bool>("floated");
    QTest::addColumn<QString>("held");      // the Command window's line before
    QTest::addColumn<QStringList>("keys");  // typed with the Results focused
    QTest::addColumn<QString>("ran");
    for (bool floated : {true, false}) {
        const char *where = floated ? "floated" : "in the main window";
        QTest::newRow(qPrintable(QStringLiteral("%1, a line typed").arg(where)))
            << floated << "" << QStringList{"d", "i", "space", "7", "Return"} << "di 7";
        QTest::newRow(qPrintable(QStringLiteral("%1, Enter alone").arg(where)))
            << floated << "di 5" << QStringList{"Return"} << "di 5";
        QTest::newRow(qPrintable(QStringLiteral("%1, a blank first").arg(where)))
            << floated << "di" << QStringList{"space", "8", "Return"} << "di 8";
    }
}

void ResultsTypingXwmTest::typedLineRuns()
{
    QFETCH(bool, floated);
    QFETCH(QString, held);
    QFETCH(QStringList, keys);
    QFETCH(QString, ran);
    CResultsView *view = frame->GetResultsView();
    QVERIFY(view && view->TextWindow());
    if ((view->window() != frame) != floated) {
        // Back in the main window as the user's setting puts it back.
        QVERIFY(!winpref_set("set_w", "floatresults", floated ? "1" : "0"));
        frame->SetFloatResults(floated);
    }
    QTRY_COMPARE(view->window() != frame, floated);
    QWidget *text = view->TextWindow();
    QVERIFY(QTest::qWaitForWindowExposed(text->window()));
    CCmdEdit *cmd = frame->GetCommandWindow();
    cmd->setText(held);
    cmd->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    qt_keys_drained();
    QVERIFY(ui_x_click(text, QPoint(text->width() / 2, text->height() / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(text->hasFocus() && text->window()->isActiveWindow(), 20000);
    QVERIFY(ui_x_keys(keys));
    QString got;
    QTRY_VERIFY_WITH_TIMEOUT((got += QString::fromStdString(qt_keys_drained())).contains('\r'), 20000);
    QCOMPARE(got, ran + "\r");
    QCOMPARE(cmd->text(), QString());
}

QTEST_MAIN(ResultsTypingXwmTest)
#include "results_typing_xwm_test.moc"
