// Tab in the Command window, pressed through the X server under a window
// manager: with nothing selected it completes the variable name before the
// caret; with a selection (the whole line, or a part of it, selected with
// Shift and the arrow keys as a user selects it) it does nothing, and the
// line the user typed stays as it was.
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;


}  // namespace

class CmdTabXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QCOMPARE(qt_run("set obs 2"), 0);
        QCOMPARE(qt_run("generate myvariable = 1"), 0);
    }
    void tab_data();
    void tab();
};

void CmdTabXwmTest::tab_data()
{
    QTest::addColumn<QString>("selecting");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing selected") << "" << "summarize myvariable";
    QTest::newRow("the whole line selected") << "shift+Home" << "summarize myv";
    QTest::newRow("the partial name selected") << "shift+Left shift+Left shift+Left" << "summarize myv";
}

void CmdTabXwmTest::tab()
{
    QFETCH(QString, selecting);
    QFETCH(QString, expected);
    CCmdEdit *cmd = gui_command_window();
    QVERIFY(cmd);
    QVERIFY(ui_x_click(cmd->viewport(), QPoint(20, 8)));
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    QVERIFY(ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                        QStringLiteral("summarize myv")}));
    QTRY_COMPARE(cmd->text(), QStringLiteral("summarize myv"));
    if (!selecting.isEmpty()) {
        QVERIFY(ui_x_keys(selecting.split(QLatin1Char(' '))));
        QTRY_VERIFY(cmd->hasSelectedText());
    }
    QVERIFY(ui_x_keys({QStringLiteral("Tab")}));
    // The key has been dealt with once a key typed after it has arrived.
    QVERIFY(ui_x_keys({QStringLiteral("End")}));
    QTest::qWait(200);
    QCOMPARE(cmd->text().trimmed(), expected);
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
}

QTEST_MAIN(CmdTabXwmTest)
#include "cmd_tab_xwm_test.moc"
