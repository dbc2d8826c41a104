// A Break pressed while no command runs stops no dialog action: Ctrl+Break
// typed through the X server into the Command window at the prompt, then a
// dialog's button clicked through the X server, under a window manager. The
// button's script and the PROGRAM it runs still do their work.
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "kernel/interp/core/interp_state.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class DialogIdleBreakXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define(
            "idlebreak", "VERSION 14.0\nPOSITION . . 300 80\nCANCEL can1\n"
                         "DIALOG main, title(\"Idle Break\")\nBEGIN\n"
                         "  EDIT e 10 10 250 .\n"
                         "  BUTTON b 10 35 120 ., label(Run) onpush(script run)\nEND\n"
                         "SCRIPT run\nBEGIN\n  program fill\nEND\n"
                         "PROGRAM fill\nBEGIN\n  call main.e.setvalue \"ran\"\nEND\n"));
    }
    void cleanupTestCase() { qt_run("_dialog discard"); }
    void breakAtThePromptStopsNoAction();
};

void DialogIdleBreakXwmTest::breakAtThePromptStopsNoAction()
{
    QCOMPARE(qt_run("_dialog show idlebreak"), 0);
    QWidget *dlg = desktop_dialog_window("idlebreak");
    auto *field = qobject_cast<QLineEdit *>(desktop_dialog_control("idlebreak_dlg.main.e"));
    auto *run = qobject_cast<QAbstractButton *>(desktop_dialog_control("idlebreak_dlg.main.b"));
    QVERIFY(dlg && field && run && ui_show(dlg));
    // Beside the Command window, so that clicks reach each.
    CCmdEdit *cmd = frame->GetCommandWindow();
    QVERIFY(cmd);
    QVERIFY(ui_x_move(dlg, QPoint(frame->geometry().left() + 20, frame->geometry().top() + 60)));
    QTRY_VERIFY(!dlg->frameGeometry().intersects(QRect(cmd->mapToGlobal(QPoint(0, 0)), cmd->size())));
    QVERIFY(ui_x_click(cmd, QPoint(20, cmd->height() / 2)));
    QTRY_VERIFY(cmd->window()->isActiveWindow());
    QVERIFY(ui_x_keys({QStringLiteral("ctrl+Break")}));
    QTRY_VERIFY(interp.break_flag != 0);
    QVERIFY(ui_x_click(run, run->rect().center()));
    QTRY_COMPARE(field->text(), QStringLiteral("ran"));
    qt_keep_picture(dlg, QStringLiteral("dialog_idle_break.png"));
}

QTEST_MAIN(DialogIdleBreakXwmTest)
#include "dialog_idle_break_xwm_test.moc"
