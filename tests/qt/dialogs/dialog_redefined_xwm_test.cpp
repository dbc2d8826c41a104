// A dialog whose definition file is edited between two showings, under a
// window manager, driven as its author does it: the dialog opened from a
// line typed into the Command window, closed with a click on Cancel, its
// definition rewritten (a control renamed, a button dropped), and opened
// again from a typed line. The second showing is the new definition's
// window, at once: on the screen for the window manager, with the renamed
// control's text and without the dropped button.
#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

const char *const FIRST = "VERSION 14.0\nPOSITION . . 300 100\nOK ok1\nSUBMIT sub1\nCANCEL can1\n"
                          "DIALOG main, title(\"Redefined\")\nBEGIN\n"
                          "  TEXT t 10 10 250 ., label(\"first text\")\nEND\n";
const char *const SECOND = "VERSION 14.0\nPOSITION . . 300 100\nOK ok1\nCANCEL can1\n"
                           "DIALOG main, title(\"Redefined\")\nBEGIN\n"
                           "  TEXT t2 10 10 250 ., label(\"second text\")\nEND\n";

}  // namespace

class DialogRedefinedXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void cleanupTestCase() { qt_run("_dialog discard"); }
    void editedDefinitionOpensAtTheNextRequest();
};

void DialogRedefinedXwmTest::editedDefinitionOpensAtTheNextRequest()
{
    QVERIFY(desktop_dialog_define("redef", FIRST));
    QVERIFY(desktop_x_type_command(QStringLiteral("_dialog show redef")));
    QTRY_VERIFY(desktop_dialog_window("redef"));
    QWidget *dlg = desktop_dialog_window("redef");
    QVERIFY(ui_show(dlg));
    auto *cancel = qobject_cast<QAbstractButton *>(desktop_dialog_control("redef_dlg.can1"));
    QVERIFY(cancel && cancel->isVisible());
    QVERIFY(ui_x_click(cancel, cancel->rect().center()));
    QTRY_VERIFY(!desktop_dialog_window("redef"));

    QVERIFY(desktop_dialog_define("redef", SECOND));
    QVERIFY(desktop_x_type_command(QStringLiteral("_dialog show redef")));
    QTRY_VERIFY(desktop_dialog_window("redef"));
    dlg = desktop_dialog_window("redef");
    QVERIFY(ui_show(dlg));
    QTRY_VERIFY(ui_x_stacking().contains(dlg->winId()));
    auto *text = qobject_cast<QLabel *>(desktop_dialog_control("redef_dlg.main.t2"));
    QVERIFY(text && text->isVisible());
    QCOMPARE(text->text(), QStringLiteral("second text"));
    QVERIFY(!desktop_dialog_control("redef_dlg.main.t"));
    QVERIFY(!desktop_dialog_control("redef_dlg.sub1"));
    qt_keep_picture(dlg, QStringLiteral("dialog_redefined.png"));
    auto *cancel2 = qobject_cast<QAbstractButton *>(desktop_dialog_control("redef_dlg.can1"));
    QVERIFY(cancel2 && ui_x_click(cancel2, cancel2->rect().center()));
    QTRY_VERIFY(!desktop_dialog_window("redef"));
}

QTEST_MAIN(DialogRedefinedXwmTest)
#include "dialog_redefined_xwm_test.moc"
