// A one-line EDIT field with a character limit, on the desktop under a
// window manager, typed into through the X server: the limit counts
// characters, so a default of letters outside the basic plane (two units
// of the toolkit's text each) is kept whole up to the limit, and a key
// typed into a full field is refused.
#include <QtTest>

#include <QLineEdit>

#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

QLineEdit *field(const std::string &path)
{
    return qobject_cast<QLineEdit *>(
        dialog_widget(dlg_member_window(cls_follow_quiet(cls_find_simple(path.c_str())), "cwnd")));
}

// Four letters U+1D465.
const char *const FOUR = "\xf0\x9d\x91\xa5\xf0\x9d\x91\xa5\xf0\x9d\x91\xa5\xf0\x9d\x91\xa5";

}  // namespace

class DialogFieldCharsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }

    // The limit, the default, the text shown, and the text after an "a"
    // typed at the field's end.
    void limitCountsCharacters_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        const QString four = QString::fromUtf8(FOUR);
        QTest::newRow("four such letters, limit 4") << 4 << four << four << four;
        QTest::newRow("four such letters, limit 5") << 5 << four << four << four + "a";
        QTest::newRow("four such letters, limit 2") << 2 << four << four.left(4) << four.left(4);
        QTest::newRow("plain letters, limit 3") << 3 << QStringLiteral("abcd") << QStringLiteral("abc")
                                                << QStringLiteral("abc");
    }
    void limitCountsCharacters()
    {
        QFETCH(int, limit);
        QFETCH(QString, initial);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QVERIFY(desktop_dialog_define(
            "fchars", "VERSION 14.0\nPOSITION . . 320 80\nOK ok1\nCANCEL can1\n"
                      "DIALOG main, title(\"Chars\")\nBEGIN\n  EDIT t 10 10 200 ., default(\"" +
                          initial.toStdString() + "\") max(" + std::to_string(limit) + ")\nEND\n"));
        QCOMPARE(qt_run("_dialog show fchars"), 0);
        QWidget *dlg = desktop_dialog_window("fchars");
        QVERIFY(dlg && ui_show(dlg));
        QLineEdit *t = field("fchars_dlg.main.t");
        QVERIFY(t);
        QCOMPARE(t->text(), shown);
        QVERIFY(ui_x_activate(dlg));
        QVERIFY(ui_x_click(t, QPoint(t->width() - 6, t->height() / 2)));
        QTRY_VERIFY(t->hasFocus());
        QVERIFY(ui_x_keys({"End", "a"}));
        QTest::qWait(200);
        QTRY_COMPARE(t->text(), typed);
        qt_keep_screen(dlg, QStringLiteral("dialog_field_chars.png"));
        QCOMPARE(qt_run("_dialog discard"), 0);
    }
};

QTEST_MAIN(DialogFieldCharsXwmTest)
#include "dialog_field_chars_xwm_test.moc"
