// A dialog that an action of its own closes, under a window manager, the
// click sent through the X server as a user's: a button whose PROGRAM runs
// the close statement, a button and a check box whose script presses Cancel,
// and OK whose u-action's PROGRAM closes the dialog before OK does. And a
// PROGRAM that runs discard at once: the class system is emptied under the
// run, which stops there; the dialog is gone and the session goes on.
// The closing drops the dialog's object; the PROGRAM or script goes on with
// its next line, which writes into another dialog's field, and the dialog
// is gone.
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class DialogSelfCloseXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define("closewit", "VERSION 14.0\nPOSITION . . 300 60\nCANCEL can1\n"
                                                  "DIALOG main, title(\"Witness\")\nBEGIN\n"
                                                  "  EDIT e 10 10 250 .\nEND\n"));
        QVERIFY(desktop_dialog_define(
            "closeself", "VERSION 14.0\nPOSITION . . 300 100\nOK ok1, target(dialog)\nCANCEL can1\n"
                         "DIALOG main, title(\"Closes itself\")\nBEGIN\n"
                         "  BUTTON byclose 10 10 120 ., label(By close) onpush(program closer)\n"
                         "  BUTTON bycancel 10 35 120 ., label(By Cancel) onpush(script canceller)\n"
                         "  CHECKBOX bybox 10 60 120 ., label(By a box) onclickon(script canceller)\nEND\n"
                         "PROGRAM closer\nBEGIN\n  close\n  call closewit_dlg.main.e.setvalue \"after\"\nEND\n"
                         "PROGRAM command\nBEGIN\n  close\n  call closewit_dlg.main.e.setvalue \"after\"\nEND\n"
                         "SCRIPT canceller\nBEGIN\n  Cancel\n  closewit_dlg.main.e.setvalue \"after\"\nEND\n"));
        QVERIFY(desktop_dialog_define(
            "discarder", "VERSION 14.0\nPOSITION . . 300 80\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"Discards\")\nBEGIN\n  EDIT e 10 10 250 ., default(abc)\n"
                         "  BUTTON b 10 35 120 ., label(Discard) onpush(program dis)\nEND\n"
                         "PROGRAM dis\nBEGIN\n  put \"discard\"\n  korva hidden immediate\n"
                         "  put main.e\n  if main.e {\n    put \"more\"\n  }\nEND\n"));
    }
    void cleanupTestCase() { qt_run("_dialog discard"); }
    void actionGoesOnAfterClosingItsDialog_data();
    void actionGoesOnAfterClosingItsDialog();
    void programEmptiesTheClassSystem();
};

void DialogSelfCloseXwmTest::actionGoesOnAfterClosingItsDialog_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("close statement of a PROGRAM") << "main.byclose";
    QTest::newRow("Cancel in a button's script") << "main.bycancel";
    QTest::newRow("Cancel in a check box's script") << "main.bybox";
    QTest::newRow("close in OK's u-action") << "ok1";
}

void DialogSelfCloseXwmTest::actionGoesOnAfterClosingItsDialog()
{
    QFETCH(QString, control);
    QCOMPARE(qt_run("_dialog show closewit"), 0);
    auto *field = qobject_cast<QLineEdit *>(desktop_dialog_control("closewit_dlg.main.e"));
    QWidget *witness = field ? field->window() : nullptr;
    QVERIFY(witness && ui_show(witness));
    field->setText(QStringLiteral("before"));
    QCOMPARE(qt_run("_dialog show closeself"), 0);
    QWidget *dlg = desktop_dialog_window("closeself");
    QVERIFY(dlg && ui_show(dlg));
    // Side by side over the main window (each showing would cascade them
    // further), so that the click reaches this dialog.
    witness->move(frame->geometry().left() + 20, frame->geometry().top() + 60);
    dlg->move(frame->geometry().left() + 20, frame->geometry().top() + 260);
    QTRY_VERIFY(!dlg->frameGeometry().intersects(witness->frameGeometry()));
    QTRY_VERIFY(frame->geometry().contains(dlg->frameGeometry()));
    auto *b = qobject_cast<QAbstractButton *>(desktop_dialog_control("closeself_dlg." + control.toStdString()));
    QVERIFY(b && b->isVisible());
    QVERIFY(ui_x_click(b, ui_check_point(b)));
    QTRY_VERIFY(!desktop_dialog_window("closeself"));
    QTRY_COMPARE(field->text(), QStringLiteral("after"));
    qt_keep_picture(field, QStringLiteral("dialog_self_close.png"));
    QCOMPARE(qt_run("_dialog discard"), 0);
}

void DialogSelfCloseXwmTest::programEmptiesTheClassSystem()
{
    QCOMPARE(qt_run("_dialog show discarder"), 0);
    QWidget *dlg = desktop_dialog_window("discarder");
    auto *b = qobject_cast<QAbstractButton *>(desktop_dialog_control("discarder_dlg.main.b"));
    QVERIFY(dlg && b && ui_show(dlg));
    dlg->move(frame->geometry().left() + 20, frame->geometry().top() + 60);
    QTRY_VERIFY(frame->geometry().contains(dlg->frameGeometry()));
    QVERIFY(ui_x_click(b, b->rect().center()));
    QTRY_VERIFY(!desktop_dialog_window("discarder"));
    QCOMPARE(qt_run("display 1"), 0);
    QCOMPARE(qt_run("_dialog show discarder"), 0);
    QTRY_VERIFY(desktop_dialog_window("discarder"));
}

QTEST_MAIN(DialogSelfCloseXwmTest)
#include "dialog_self_close_xwm_test.moc"
