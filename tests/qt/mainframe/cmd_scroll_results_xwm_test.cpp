// Shift with Page Up, Page Down, Up and Down in the Command window scrolls
// the Results window (a page, a line) while the Command window keeps the
// focus and the line being typed; pressed through the X server under a
// window manager.
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"

namespace {

CMainFrame *frame = nullptr;

// The first line shown, counted from the first line kept.
int shown_top()
{
    textwin *r = results_text_window()->record();
    return r->top - textwin_first_index(r);
}

}  // namespace

class CmdScrollResultsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(results_text_window());
        QCOMPARE(qt_run("set more off"), 0);
        for (int i = 1; i <= 200; ++i)
            QCOMPARE(qt_run("display \"line " + std::to_string(i) + "\""), 0);
    }
    void shiftKeysScrollTheResults();
};

void CmdScrollResultsXwmTest::shiftKeysScrollTheResults()
{
    CCmdEdit *cmd = gui_command_window();
    QVERIFY(cmd);
    QVERIFY(ui_x_click(cmd->viewport(), QPoint(20, 8)));
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    QVERIFY(ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                        QStringLiteral("summarize")}));
    QTRY_COMPARE(cmd->text(), QStringLiteral("summarize"));
    const int rows = results_text_window()->record()->rows;
    QVERIFY(rows > 2);
    const int bottom = shown_top();
    QVERIFY2(bottom > 2 * rows, "the output fills more than two pages");
    struct step {
        const char *key;
        int moved;   // lines, from the place before the key
    };
    const step steps[] = {
        {"shift+Prior", -rows}, {"shift+Prior", -rows}, {"shift+Down", 1},
        {"shift+Up", -1},       {"shift+Up", -1},       {"shift+Next", rows},
    };
    for (const step &s : steps) {
        const int before = shown_top();
        QVERIFY(ui_x_keys({QString::fromLatin1(s.key)}));
        QTRY_COMPARE_WITH_TIMEOUT(shown_top(), before + s.moved, 20000);
    }
    // The Command window kept the focus and its line.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cmd));
    QCOMPARE(cmd->text(), QStringLiteral("summarize"));
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
}

QTEST_MAIN(CmdScrollResultsXwmTest)
#include "cmd_scroll_results_xwm_test.moc"
