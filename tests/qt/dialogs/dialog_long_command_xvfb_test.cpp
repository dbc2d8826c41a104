// A command a dialog composes goes to the kernel as a line typed into the
// Command window: one longer than the kernel's line reader takes is refused
// whole when the user presses OK or Submit (nothing of it runs, not even
// the part that fits, and the Results say "command too long" with r(1004)),
// and one that fits runs whole. The dialog's field is filled by a paste, as
// a user brings in a long text, and the buttons are clicked with the mouse.
// The reader's line is made short here so that a command built from a
// field's text (up to 2,048 characters) is longer than it takes.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class DialogLongCommandXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define("longcmd",
            "VERSION 14.0\nPOSITION . . 360 120\nOK ok1\nCANCEL can1\nSUBMIT sub1\n"
            "DIALOG main, title(\"Long command\") tabtitle(\"Main\")\nBEGIN\n"
            "  EDIT e 10 10 330 .\nEND\n"
            "PROGRAM command\nBEGIN\n  put \"global zzdlg \"\n  put main.e\nEND\n"));
        cap = interp.line_cap;
        interp.line_cap = 1024;
    }
    void cleanupTestCase()
    {
        interp.line_cap = cap;
        qt_run("_dialog discard");
    }
    void refusedWholeOrRunWhole_data();
    void refusedWholeOrRunWhole();

private:
    uint64_t cap = 0;
};

void DialogLongCommandXvfbTest::refusedWholeOrRunWhole_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("length");   // of the field's text
    QTest::addColumn<bool>("refused");
    QTest::newRow("OK, too long") << QStringLiteral("ok1") << 2000 << true;
    QTest::newRow("Submit, too long") << QStringLiteral("sub1") << 2000 << true;
    QTest::newRow("OK, a line that fits") << QStringLiteral("ok1") << 900 << false;
    QTest::newRow("Submit, a line that fits") << QStringLiteral("sub1") << 900 << false;
}

void DialogLongCommandXvfbTest::refusedWholeOrRunWhole()
{
    QFETCH(QString, button);
    QFETCH(int, length);
    QFETCH(bool, refused);
    QCOMPARE(qt_run("global zzdlg"), 0);
    QCOMPARE(qt_run("_dialog show longcmd"), 0);
    auto *edit = qobject_cast<QLineEdit *>(desktop_dialog_control("longcmd_dlg.main.e"));
    QVERIFY(edit);
    QVERIFY(QTest::qWaitForWindowExposed(edit->window()));
    edit->window()->activateWindow();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    QTRY_VERIFY(edit->hasFocus());
    const QString text(length, QLatin1Char('a'));
    // What the field held from the last time is replaced by the paste.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    ui_paste_into(edit, text);
    QCOMPARE(edit->text(), text);

    const int32_t before = desktop_results_total();
    auto *b = qobject_cast<QPushButton *>(desktop_dialog_control("longcmd_dlg." + button.toStdString()));
    QVERIFY(ui_click_button(b));
    QTRY_VERIFY_WITH_TIMEOUT(kbd_ring_count() > 0, 20000);
    qt_run_queued_lines();
    const QString results = desktop_results_after(before).join(QLatin1Char('\n'));
    const char *value = mac_value("zzdlg");
    if (refused) {
        QCOMPARE(interp.last_rc, 1004);
        QVERIFY2(results.contains(QStringLiteral("command too long")), qPrintable(results));
        QVERIFY2(results.contains(QStringLiteral("r(1004)")), qPrintable(results));
        QVERIFY(value == nullptr || *value == '\0');
    } else {
        QCOMPARE(interp.last_rc, 0);
        QVERIFY2(!results.contains(QStringLiteral("too long")), qPrintable(results));
        QVERIFY(value);
        QCOMPARE(std::strlen(value), (size_t)length);
    }
    qt_run("_dialog discard");
}

QTEST_MAIN(DialogLongCommandXvfbTest)
#include "dialog_long_command_xvfb_test.moc"
