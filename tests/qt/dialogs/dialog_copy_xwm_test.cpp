// The dialog bar's Copy button as a user meets it, under a window manager:
// a dialog opened from a line typed in the Command window, a value typed into
// its field, Copy clicked through the X server. The command the dialog
// builds is on the clipboard as text and no box says that the clipboard
// would not take it; the dialog stays open and runs nothing.
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>


#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class DialogCopyXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define("copytest",
            "VERSION 14.0\nPOSITION . . 360 120\nOK ok1\nCANCEL can1\nCOPY copy1\n"
            "DIALOG main, title(\"Copy test\") tabtitle(\"Main\")\nBEGIN\n"
            "  EDIT e 10 10 330 .\nEND\n"
            "PROGRAM command\nBEGIN\n  put \"display \"\n  put main.e\nEND\n"));
    }
    void cleanupTestCase() { qt_run("_dialog discard"); }
    void copyPutsTheCommandOnTheClipboard();
};

void DialogCopyXwmTest::copyPutsTheCommandOnTheClipboard()
{
    // `_dialog show copytest` (what `db` runs) typed in the Command window and entered.
    CCmdEdit *cmd = frame->GetCommandWindow();
    QVERIFY(ui_x_click(cmd, QPoint(20, cmd->height() / 2)));
    QTest::keyClicks(cmd, QStringLiteral("_dialog show copytest"));
    QTest::keyClick(cmd, Qt::Key_Return);
    const int32_t before = desktop_results_total();
    qt_run_queued_lines();
    QVERIFY2(desktop_results_after(before).size() == 1, qPrintable(desktop_results_after(before).join('|')));
    auto *edit = qobject_cast<QLineEdit *>(desktop_dialog_control("copytest_dlg.main.e"));
    QVERIFY(edit);
    QWidget *dlg = edit->window();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QTRY_VERIFY(dlg->isActiveWindow());
    QVERIFY(ui_x_click(edit, edit->rect().center()));
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("42"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto *copy = qobject_cast<QPushButton *>(desktop_dialog_control("copytest_dlg.copy1"));
    QVERIFY(copy && copy->isVisible() && copy->isEnabled());
    // A box that comes up is noted and closed with its button.
    QString box;
    QTimer *watch = ui_when_other_modal(nullptr, [&box](QWidget *w) {
        if (auto *m = qobject_cast<QMessageBox *>(w)) box = m->text();
        if (!ui_click_button(w->findChild<QPushButton *>())) w->close();
    });
    QVERIFY(ui_x_click(copy, copy->rect().center()));
    QTRY_VERIFY(QGuiApplication::clipboard()->text() != QLatin1String("before") || !box.isEmpty());
    delete watch;
    qt_keep_picture(dlg, QStringLiteral("dialog_copy.png"));
    QVERIFY2(box.isEmpty(), qPrintable(box));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("display 42"));
    QVERIFY(dlg->isVisible());
    QCOMPARE(kbd_ring_count(), (int64_t)0);
}

QTEST_MAIN(DialogCopyXwmTest)
#include "dialog_copy_xwm_test.moc"
