// Ctrl+A in the Command window selects its whole text, as the main
// window's Select All does there: typed text, Ctrl+A, then a typed word
// replaces all of it; Ctrl+Shift+A selects nothing, and the key sends
// nothing to the kernel.
#include <QtTest>

#include <cstdlib>

#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/kernel_main.h"
#include "tests/qt/qt_test_util.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/panes/pane_links.h"

class CmdSelectAllTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "cmd_select_all_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        QVERIFY(kbd_ring_setup(1 << 12) == 0);
    }

    void ctrlASelectsTheWholeLine()
    {
        CCmdEdit edit;
        gui_command_window_attach(&edit);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("summarize price weight"));
        QTest::keyClick(&edit, Qt::Key_Left);
        QVERIFY(!edit.hasSelectedText());
        // Ctrl+Shift+A is not Select All.
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!edit.hasSelectedText());
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit.selectedText(), QStringLiteral("summarize price weight"));
        QTest::keyClicks(&edit, QStringLiteral("describe"));
        QCOMPARE(edit.text(), QStringLiteral("describe"));
        QCOMPARE(QByteArray::fromStdString(qt_keys_drained()), QByteArray());
        gui_command_window_attach(nullptr);
    }
};

QTEST_MAIN(CmdSelectAllTest)
#include "cmd_select_all_test.moc"
