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

#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_ref.h"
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
        QVERIFY(desktop_dialog_define(
            "postdis", "VERSION 14.0\nPOSITION . . 300 80\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Gone at once\")\nBEGIN\n  EDIT e 10 10 250 ., default(abc)\nEND\n"
                       "SCRIPT POSTINIT\nBEGIN\n  program dis\n  main.e.setvalue \"more\"\nEND\n"
                       "PROGRAM dis\nBEGIN\n  put \"global postran yes\"\n  korva hidden immediate\n"
                       "  put \"_dialog discard\"\n  korva hidden immediate\n"
                       "  put main.e\nEND\n"));
    }
    void cleanupTestCase() { qt_run("_dialog discard"); }
    void actionGoesOnAfterClosingItsDialog_data();
    void actionGoesOnAfterClosingItsDialog();
    void programEmptiesTheClassSystem();
    void startupEmptiesTheClassSystem();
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
    QVERIFY(ui_x_move(witness, QPoint(frame->geometry().left() + 20, frame->geometry().top() + 60)));
    QVERIFY(ui_x_move(dlg, QPoint(frame->geometry().left() + 20, frame->geometry().top() + 260)));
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
    QVERIFY(ui_x_move(dlg, QPoint(frame->geometry().left() + 20, frame->geometry().top() + 60)));
    QTRY_VERIFY(frame->geometry().contains(dlg->frameGeometry()));
    QVERIFY(ui_x_click(b, b->rect().center()));
    QTRY_VERIFY(!desktop_dialog_window("discarder"));
    QCOMPARE(qt_run("display 1"), 0);
    QCOMPARE(qt_run("_dialog show discarder"), 0);
    QTRY_VERIFY(desktop_dialog_window("discarder"));
}

// A POSTINIT whose PROGRAM runs _dialog discard at once, the dialog
// opened from an item of the User menu clicked through the X server (the
// start-up's actions may then run commands at once): the start-up stops
// there, no window of the dialog stays or comes later, no snapshot of it
// is kept, and the session and its windows go on (a typed line runs, another dialog shows and takes a
// click and a key).
void DialogSelfCloseXwmTest::startupEmptiesTheClassSystem()
{
    qt_run_typed("window menu append item sysmenu \"Gone at once\" \"DB postdis\"");
    const int32_t before = desktop_results_total();
    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("User"), QStringLiteral("Gone at once")}));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(QString::fromUtf8(mac_value("postran") ? mac_value("postran") : ""), QStringLiteral("yes"));
    QVERIFY(!cls_find_simple("postdis_dlg"));
    // Nor is a snapshot kept for Cancel to go back to.
    for (int i = 0; i < 10; ++i)
        QVERIFY2(!cls_find_simple(("_dlg__" + std::to_string(i)).c_str()), "a snapshot of the dialog is kept");
    QVERIFY(!desktop_dialog_window("postdis"));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || w->windowTitle() != QLatin1String("Gone at once"),
                 "a window of the discarded dialog is on screen");
    QVERIFY(desktop_x_type_command(QStringLiteral("display 6*7")));
    QVERIFY2(desktop_results_after(before).contains(QStringLiteral("42")),
             qPrintable(desktop_results_after(before).join(" / ")));
    QVERIFY(desktop_dialog_define("closewit", "VERSION 14.0\nPOSITION . . 300 60\nCANCEL can1\n"
                                              "DIALOG main, title(\"Witness\")\nBEGIN\n"
                                              "  EDIT e 10 10 250 .\nEND\n"));
    QCOMPARE(qt_run("_dialog show closewit"), 0);
    auto *field = qobject_cast<QLineEdit *>(desktop_dialog_control("closewit_dlg.main.e"));
    QVERIFY(field && ui_show(field->window()));
    QVERIFY(ui_x_click(field, QPoint(10, field->height() / 2)));
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(ui_x_keys({QStringLiteral("z")}));
    QTRY_COMPARE(field->text(), QStringLiteral("z"));
    QCOMPARE(qt_run("_dialog discard"), 0);
}

QTEST_MAIN(DialogSelfCloseXwmTest)
#include "dialog_self_close_xwm_test.moc"
