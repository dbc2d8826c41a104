// The Command window: the line Enter submits, the keys it keeps from the
// component, the paste limit in UTF-8 bytes, and the two routines through
// which the kernel reads and replaces its text.
#include <QtTest>

#include <QApplication>
#include <QClipboard>

#include <cstring>
#include <string>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/console/cmdwin_keys.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/panes/pane_links.h"
#include "kernel/interp/core/macro_store.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// Runs one command line as the main loop does; its return code.
int qt_run_line(const char *line)
{
    qt_keys_drained();
    kbd_push_text(line);
    kbd_push_char('\r');
    if (cmd_next_line(0, 1) != 0)
        return -1;
    cmd_execute_line();
    return interp.last_rc;
}

}  // namespace

class CmdEditTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The kernel as korva-gui starts it, with a keyboard ring that
        // holds a long paste.
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "cmd_edit_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        QVERIFY(kbd_ring_setup(1 << 18) == 0);
    }
    void init() { qt_keys_drained(); }
    void trimTable_data();
    void trimTable();
    void enterSubmits_data();
    void enterSubmits();
    void tooLongRefusedWhole();
    void keysKeptFromTheComponent();
    void singleKeyWait();
    void pasteLimit_data();
    void pasteLimit();
    void getAndSetText();
    void kernelReachesTheEditor();
    void tabOffersCandidates();
    void prefixBytes_data();
    void prefixBytes();
};

void CmdEditTest::trimTable_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("submitted");
    QTest::newRow("two trailing blanks cut") << QByteArray("display 1  ") << QByteArray("display 1");
    QTest::newRow("blank before a tab stays") << QByteArray("list \t") << QByteArray("list ");
    QTest::newRow("tab before a blank: both go") << QByteArray("list\t ") << QByteArray("list");
    QTest::newRow("three blanks unchanged") << QByteArray("   ") << QByteArray("   ");
    QTest::newRow("only tabs unchanged") << QByteArray("\t\t") << QByteArray("\t\t");
    QTest::newRow("leading blanks stay") << QByteArray("  summarize") << QByteArray("  summarize");
    QTest::newRow("leading CRs dropped") << QByteArray("\r\rdescribe") << QByteArray("describe");
    QTest::newRow("only CRs stay whole") << QByteArray("\r\r") << QByteArray("\r\r");
    QTest::newRow("trailing LF then CR") << QByteArray("use x\n\r") << QByteArray("use x\n");
    QTest::newRow("trailing CR then LF: both go") << QByteArray("use x\r\n") << QByteArray("use x");
    QTest::newRow("leading tab and LF stay") << QByteArray("\t\nx") << QByteArray("\t\nx");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void CmdEditTest::trimTable()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, submitted);
    QCOMPARE(QByteArray::fromStdString(cmdwin_trim_line(typed.toStdString())), submitted);
}

void CmdEditTest::enterSubmits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ring");
    QTest::newRow("two blanks cut, CR after") << QStringLiteral("display 2+2  ") << QByteArray("display 2+2\r");
    QTest::newRow("three blanks") << QStringLiteral("   ") << QByteArray("   \r");
    QTest::newRow("UTF-8 text") << QStringLiteral("display \"é€\"") << QByteArray("display \"\xc3\xa9\xe2\x82\xac\"\r");
}

void CmdEditTest::enterSubmits()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, ring);
    CCmdEdit edit;
    edit.setText(text);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(QByteArray::fromStdString(qt_keys_drained()), ring);
    QVERIFY(edit.text().isEmpty());
}

// A line longer than the kernel's line reader takes, pasted and entered as
// a user does: nothing of it runs (cut, it would define the macro with the
// part that fits), the kernel reports r(1004) for it, and the text stays
// in the window to be shortened. The reader's line is made short here so
// that a paste under the paste limit is longer than it takes.
void CmdEditTest::tooLongRefusedWhole()
{
    const uint64_t cap = interp.line_cap;
    interp.line_cap = 4096;
    CCmdEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    const QString line = QStringLiteral("global zzcut ") + QString(5000, QLatin1Char('a'));
    ui_paste_into(&edit, line);
    QCOMPARE(edit.text(), line);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), line);
    // The kernel reads its line in turn: refused, and the next one runs.
    kbd_push_text("global zznext 1");
    kbd_push_char('\r');
    QCOMPARE(cmd_next_line(0, 1), 0);
    cmd_execute_line();
    QCOMPARE(interp.last_rc, 1004);
    QVERIFY(mac_value("zzcut") == nullptr || *mac_value("zzcut") == '\0');
    QCOMPARE(cmd_next_line(0, 1), 0);
    cmd_execute_line();
    QCOMPARE(interp.last_rc, 0);
    QCOMPARE(QByteArray(mac_value("zznext")), QByteArray("1"));
    // A line that fits goes in as before.
    edit.setText(QStringLiteral("global zzcut ") + QString(4000, QLatin1Char('a')));
    QTest::keyClick(&edit, Qt::Key_Return);
    QVERIFY(edit.text().isEmpty());
    QCOMPARE(cmd_next_line(0, 1), 0);
    cmd_execute_line();
    QCOMPARE(interp.last_rc, 0);
    QCOMPARE(std::strlen(mac_value("zzcut")), size_t{4000});
    interp.line_cap = cap;
}

void CmdEditTest::keysKeptFromTheComponent()
{
    CCmdEdit edit;
    gui_command_window_attach(&edit);
    edit.show();
    edit.setText(QStringLiteral("reg"));
    edit.setCursorPosition(0, 3);
    // Tab goes to the kernel's completion and never inserts a tab.
    QTest::keyClick(&edit, Qt::Key_Tab);
    QVERIFY(!edit.text().contains(QLatin1Char('\t')));
    // Escape empties the line.
    edit.setText(QStringLiteral("summarize price"));
    QTest::keyClick(&edit, Qt::Key_Escape);
    QCOMPARE(edit.text(), QString());
    // Ordinary typing reaches the component.
    QTest::keyClicks(&edit, QStringLiteral("list"));
    QCOMPARE(edit.text(), QStringLiteral("list"));
    QCOMPARE(QByteArray::fromStdString(qt_keys_drained()), QByteArray());
    gui_command_window_attach(nullptr);
}

void CmdEditTest::singleKeyWait()
{
    // At the pause its own key answers it and leaves the line alone...
    CCmdEdit edit;
    kbd_ring.single_key_wait = 1;
    QTest::keyClick(&edit, Qt::Key_Q);
    kbd_ring.single_key_wait = 0;
    QCOMPARE(QByteArray::fromStdString(qt_keys_drained()), QByteArray("q"));
    QCOMPARE(edit.text(), QString());
    // ...but once a line is being typed ahead, the same key goes on with
    // that line, kept for the prompt, and the pause is only woken.
    edit.setText(QStringLiteral("kept"));
    edit.setCursorPosition(0, 4);
    kbd_ring.single_key_wait = 1;
    QTest::keyClick(&edit, Qt::Key_Q);
    kbd_ring.single_key_wait = 0;
    QCOMPARE(QByteArray::fromStdString(qt_keys_drained()), QByteArray());
    QCOMPARE(edit.text(), QStringLiteral("keptq"));
}

void CmdEditTest::pasteLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("70,000 letters into an empty window") << QString() << QString(70000, QLatin1Char('a')) << false;
    QTest::newRow("65,535 letters fit") << QString() << QString(65535, QLatin1Char('a')) << true;
    QTest::newRow("65,536 letters do not") << QString() << QString(65536, QLatin1Char('a')) << false;
    // Three bytes each in UTF-8 but one UTF-16 unit: the bytes decide.
    QTest::newRow("22,000 euro signs are 66,000 bytes") << QString() << QString(22000, QChar(0x20AC)) << false;
    QTest::newRow("21,000 euro signs fit") << QString() << QString(21000, QChar(0x20AC)) << true;
    QTest::newRow("text already there counts")
        << QString(40000, QLatin1Char('b')) << QString(30000, QLatin1Char('a')) << false;
    QTest::newRow("empty clipboard") << QString() << QString() << false;
}

void CmdEditTest::pasteLimit()
{
    QFETCH(QString, before);
    QFETCH(QString, clip);
    QFETCH(bool, pasted);
    CCmdEdit edit;
    edit.setText(before);
    edit.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QApplication::clipboard()->setText(clip);
    QCOMPARE(edit.PasteClipboard(), pasted);
    QCOMPARE(edit.text(), pasted ? before + clip : before);
}

void CmdEditTest::getAndSetText()
{
    char buf[16];
    // No Command window: -1, and set does nothing.
    gui_command_window_attach(nullptr);
    QCOMPARE(gui_command_window_get_text(buf, sizeof buf), -1);
    gui_command_window_set_text("x", 1);

    CCmdEdit edit;
    gui_command_window_attach(&edit);
    edit.setText(QStringLiteral("describe"));
    std::memset(buf, 'Z', sizeof buf);
    QCOMPARE(gui_command_window_get_text(buf, 5), 4);
    QCOMPARE(QByteArray(buf), QByteArray("desc"));
    QCOMPARE(buf[5], 'Z');   // nothing written past the size
    // A cut never splits a character: "aé" in 3 bytes holds "a" only.
    edit.setText(QString::fromUtf8("a\xc3\xa9z"));
    QCOMPARE(gui_command_window_get_text(buf, 3), 1);
    QCOMPARE(QByteArray(buf), QByteArray("a"));
    QCOMPARE(gui_command_window_get_text(buf, 4), 3);
    QCOMPARE(QByteArray(buf), QByteArray("a\xc3\xa9"));

    gui_command_window_set_text("regress y x", 0);
    QCOMPARE(edit.text(), QStringLiteral("regress y x"));
    QCOMPARE((int)edit.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 11);
    QCOMPARE((int)edit.SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0);   // history emptied
    gui_command_window_set_text("regress y x z", 1);
    edit.insert(QStringLiteral(" w"));
    QVERIFY(edit.SendScintilla(QsciScintillaBase::SCI_CANUNDO) != 0);
    gui_command_window_attach(nullptr);
}

void CmdEditTest::kernelReachesTheEditor()
{
    {
        CCmdEdit edit;
        gui_command_window_attach(&edit);
        QVERIFY(command_window_editor.get_text != nullptr);
        // The panes reach it too.
        QVERIFY(gui_cmdwin_exists());
        gui_cmdwin_set_text("list make", true);
        QCOMPARE(gui_cmdwin_get_text(), std::string("list make"));
        // The kernel's services now work on the Command window.
        cmdwin_put_text("tabulate foreign");
        QCOMPARE(edit.text(), QStringLiteral("tabulate foreign"));
        QCOMPARE(cmdwin_first_line_length(), 16);
        cmdwin_submit();
        QCOMPARE(QByteArray::fromStdString(qt_keys_drained()), QByteArray("tabulate foreign\r"));
        QVERIFY(edit.text().isEmpty());
    }
    // The window gone, the kernel's editor is unset again.
    QVERIFY(command_window_editor.get_text == nullptr);
    QCOMPARE(cmdwin_first_line_length(), 0);
}

void CmdEditTest::tabOffersCandidates()
{
    // Two variables share "pr": Tab lists them in the component's
    // completion list, and Enter on the list takes the entry without
    // submitting anything.
    QVERIFY(qt_run_line("clear") == 0);
    QVERIFY(qt_run_line("set obs 1") == 0);
    QVERIFY(qt_run_line("generate price = 1") == 0);
    QVERIFY(qt_run_line("generate prize = 2") == 0);
    CCmdEdit edit;
    gui_command_window_attach(&edit);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setText(QStringLiteral("summarize pr"));
    edit.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(&edit, Qt::Key_Tab);
    QVERIFY(edit.isListActive());
    QTest::keyClick(&edit, Qt::Key_Return);
    QVERIFY(!edit.isListActive());
    QVERIFY2(edit.text().startsWith(QStringLiteral("summarize pric")), qPrintable(edit.text()));
    QCOMPARE(QByteArray::fromStdString(qt_keys_drained()), QByteArray());
    gui_command_window_attach(nullptr);
}

void CmdEditTest::prefixBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("bytes");
    QTest::newRow("ASCII") << QByteArray("abcdef") << 4 << 4;
    QTest::newRow("whole") << QByteArray("abc") << 5 << 3;
    QTest::newRow("inside a two-byte character") << QByteArray("a\xc3\xa9") << 2 << 1;
    QTest::newRow("inside a four-byte character") << QByteArray("ab\xf0\x9f\x98\x80") << 5 << 2;
    QTest::newRow("after a three-byte character") << QByteArray("\xe2\x82\xac" "x") << 3 << 3;
    QTest::newRow("zero") << QByteArray("\xe2\x82\xac") << 0 << 0;
}

void CmdEditTest::prefixBytes()
{
    QFETCH(QByteArray, text);
    QFETCH(int, max);
    QFETCH(int, bytes);
    QCOMPARE((int)gui_utf8_prefix(text.toStdString(), (size_t)max).size(), bytes);
}

QTEST_MAIN(CmdEditTest)
#include "cmd_edit_test.moc"
