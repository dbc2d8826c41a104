// A display format typed into the Variables Manager's format field and
// applied with Enter, under a window manager (the field clicked through the
// X server, the keys typed on it): the format command the panel submits
// carries the format as typed, also a date format whose literal characters
// are a dollar sign, a backquote or a backslash, which the line's macro
// expansion would otherwise take as a reference to a macro. The kernel runs
// the command, and the list shows the variable's new format.
#include <QtTest>

#include <QLineEdit>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "kernel/winhost/window/ui_busy.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

CMainFrame *frame = nullptr;

// A line typed into the Command window and entered, then run.
void type_line(const QString &line)
{
    CCmdEdit *c = frame->GetCommandWindow();
    frame->activateWindow();
    c->setFocus();
    QTest::keyClicks(c, line);
    QTest::keyClick(c, Qt::Key_Return);
    qt_run_queued_lines([] { gui_refresh_after_command(); });
}

}  // namespace

class VarFormatTypedXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        type_line(QStringLiteral("set obs 1"));
        type_line(QStringLiteral("generate x = 1"));
        // Macros that a reference left in the line would bring in.
        type_line(QStringLiteral("global CCYY \"%9.2f\""));
        type_line(QStringLiteral("local CCYY \"%9.2f\""));
        type_line(QStringLiteral("varmanage"));
        QTRY_VERIFY(gui_find_varmgr());
        QVERIFY(QTest::qWaitForWindowExposed(gui_find_varmgr()));
    }
    void formatAsTyped_data();
    void formatAsTyped();
};

void VarFormatTypedXwmTest::formatAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("plain") << "%10.3f";
    QTest::newRow("dollar sign") << "%td!$CCYY";
    QTest::newRow("backquote") << "%td!`CCYY!'";
    QTest::newRow("backslash before a dollar sign") << "%td!\\!$CCYY";
    QTest::newRow("backslash at the end") << "%tdCCYY!\\";
}

void VarFormatTypedXwmTest::formatAsTyped()
{
    QFETCH(QString, typed);
    CVariableEditor *w = gui_find_varmgr();
    CVariableEditorView *list = w->View();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(ui_x_click(list->viewport(), list->visualRect(list->Model()->index(0, VM_COL_NAME)).center()));
    CVarPropDlg *panel = w->Panel();
    QTRY_VERIFY(panel->FormatEdit()->isEnabled() && !panel->FormatEdit()->text().isEmpty());
    QLineEdit *f = panel->FormatEdit();
    QVERIFY(ui_x_click(f, f->rect().center()));
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f, typed);
    QCOMPARE(f->text(), typed);
    QTest::keyClick(f, Qt::Key_Return);
    qt_run_queued_lines([] { gui_refresh_after_command(); });
    // The lines ran here, not in the line reader, whose idle wait tells
    // the windows that the kernel is ready again: that notice is given.
    ui_busy_notify(0);
    QString shot = QString::fromLatin1(QTest::currentDataTag());
    qt_keep_screen(w, QStringLiteral("var_format_typed_%1.png").arg(shot.replace(QLatin1Char(' '), QLatin1Char('_'))));
    QTRY_COMPARE(QString::fromStdString(list->Model()->Text(0, VM_COL_FORMAT)), typed);
    QTRY_COMPARE(panel->FormatEdit()->text(), typed);
}

QTEST_MAIN(VarFormatTypedXwmTest)
#include "var_format_typed_xwm_test.moc"
