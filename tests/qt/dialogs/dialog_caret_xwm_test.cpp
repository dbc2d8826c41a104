// Where a dialog program's insert lands in a text field, under a window
// manager: the user types into the field, leaves the caret with keys or
// with the mouse and moves the focus on, and insert puts its text at that
// caret, in every control whose field takes inserts (an edit, a combo box
// of each style with a field, a file field, an expression field). The keys
// and clicks go through the X server to whichever widget holds the focus,
// as a user's do; a click into a field leaves the focus in it.
#include <QLineEdit>
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

cls_item *control_of(const QString &name)
{
    return cls_follow_quiet(cls_find_simple(("caret_dlg.main." + name).toStdString().c_str()));
}

// The field the user types into: the control's second window where it has
// one (a combo box's or a file control's field), else its only one.
QLineEdit *field_of(const QString &name)
{
    cls_item *c = control_of(name);
    QWidget *w = dialog_widget(dlg_member_window(c, "cwnd2"));
    if (!w)
        w = dialog_widget(dlg_member_window(c, "cwnd"));
    return qobject_cast<QLineEdit *>(w);
}

QString value_of(const QString &name)
{
    const char *v = dlg_member_text(control_of(name), "value");
    return v ? QString::fromUtf8(v) : QString();
}

}  // namespace

class DialogCaretXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define(
            "caret", "VERSION 14.0\nPOSITION . . 360 200\nOK ok1\nCANCEL can1\n"
                     "DIALOG main, title(\"Carets\")\nBEGIN\n"
                     "  EDIT ed 10 10 150 .\n"
                     "  COMBOBOX rg 10 40 150 60, contents(stats)\n"
                     "  COMBOBOX dd 180 10 150 ., dropdown contents(stats)\n"
                     "  FILE fi 180 40 150 ., label(Browse...)\n"
                     "  EXP ex 180 70 150 ., label(Create...)\n"
                     "  EDIT other 180 110 150 .\n"
                     "END\n"
                     "LIST stats\nBEGIN\n  Mean\n  Median\nEND\n"));
    }
    void cleanupTestCase() { qt_run("_dialog discard"); }
    void insertLandsAtTheUsersCaret_data();
    void insertLandsAtTheUsersCaret();
};

void DialogCaretXwmTest::insertLandsAtTheUsersCaret_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("edit") << "ed";
    QTest::newRow("regular combo box") << "rg";
    QTest::newRow("drop-down combo box") << "dd";
    QTest::newRow("file field") << "fi";
    QTest::newRow("expression field") << "ex";
}

void DialogCaretXwmTest::insertLandsAtTheUsersCaret()
{
    QFETCH(QString, control);
    QCOMPARE(qt_run("_dialog show caret"), 0);
    QWidget *dlg = desktop_dialog_window("caret");
    QLineEdit *field = field_of(control);
    QLineEdit *other = field_of(QStringLiteral("other"));
    QVERIFY(dlg && field && other && ui_show(dlg));
    QVERIFY(ui_x_activate(dlg));
    // Typed, the caret put after the first character with keys, the focus
    // moved on with Tab.
    QVERIFY(ui_x_click(field, QPoint(field->width() / 2, field->height() / 2)));
    QTRY_VERIFY(field->hasFocus() || (field->focusProxy() && field->focusProxy()->hasFocus()));
    QVERIFY(ui_xdotool({QStringLiteral("type"), QStringLiteral("max")}));
    QTRY_COMPARE(field->text(), QStringLiteral("max"));
    QVERIFY(ui_x_keys({QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("Tab")}));
    QTRY_VERIFY(!field->hasFocus() && !(field->focusProxy() && field->focusProxy()->hasFocus()));
    QCOMPARE(qt_run((".caret_dlg.main." + control + ".insert Q").toStdString()), 0);
    QCOMPARE(field->text(), QStringLiteral("mQax"));
    QCOMPARE(value_of(control), QStringLiteral("mQax"));
    // The caret left at the end with a key, the focus taken away by a
    // click on another field.
    QVERIFY(ui_x_click(field, QPoint(4, field->height() / 2)));
    QTRY_VERIFY(field->hasFocus() || (field->focusProxy() && field->focusProxy()->hasFocus()));
    QVERIFY(ui_x_keys({QStringLiteral("End")}));
    QVERIFY(ui_x_click(other, QPoint(other->width() / 2, other->height() / 2)));
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(qt_run((".caret_dlg.main." + control + ".insert W").toStdString()), 0);
    QCOMPARE(field->text(), QStringLiteral("mQaxW"));
    qt_keep_picture(dlg, QStringLiteral("dialog_caret_%1.png").arg(control));
    QCOMPARE(qt_run("_dialog discard"), 0);
}

QTEST_MAIN(DialogCaretXwmTest)
#include "dialog_caret_xwm_test.moc"
