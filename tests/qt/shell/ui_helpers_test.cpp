// The interface's text, number, colour and control helpers: localised
// texts, the Properties pane's count and value texts under both decimal
// settings, the sort list, the silent if/in check, fitting a control to its
// text, the tooltip slot and the colours.
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/output/text/numfmt.h"
#include "ui/app/gui_app.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"

// Calls the helpers directly in a started kernel and compares what they return, or what they leave
// on a widget, with fixed expectations. QtTest runs the slots in the order declared and calls a
// _data slot first to fill the table for the slot of the same name, which then runs once a row.
// The slots share kernel globals: the open dataset, numfmt, interp and gui_app. That makes order
// matter, since syntaxCheck opens no dataset and relies on the three observations that
// varlistCompact left.
class UiHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure here keeps QtTest from running the other slots, which need the kernel's
        // globals and commands.
        QVERIFY(qt_kernel_start());
    }
    void localisedTexts();
    void formatCount_data();
    void formatCount();
    void formatValue_data();
    void formatValue();
    void blankList();
    void varlistCompact();
    void syntaxCheck_data();
    void syntaxCheck();
    void fitWidthNeverWidens();
    void tooltipSlotKeepsTheFirstText();
    void blendToWhite();
    void highlightColour();
    void focusedDockedPane();
};

void UiHelpersTest::localisedTexts()
{
    // A key without a text is the text.
    QCOMPARE(gui_text_menu("NO_SUCH_MENU_KEY_X1"), QStringLiteral("NO_SUCH_MENU_KEY_X1"));
    QCOMPARE(gui_text_ui_core("NO_SUCH_CORE_KEY_X1"), QStringLiteral("NO_SUCH_CORE_KEY_X1"));
    QCOMPARE(gui_text_ui_ex("NO_SUCH_EX_KEY_X1"), QStringLiteral("NO_SUCH_EX_KEY_X1"));
    // A ui_ex text is not cut at 256 bytes.
    const QByteArray long_key(600, 'K');
    QCOMPARE(gui_text_ui_ex(long_key.constData()).size(), 600);
    // The same 600-byte key comes back shortened through the menu lookup, so the two lookups
    // differ in how long a text they can carry.
    QVERIFY(gui_text_menu(long_key.constData()).size() < 256);
}

void UiHelpersTest::formatCount_data()
{
    // QFETCH and the row operator both check the column's type, so the numbers below are wrapped
    // in qint64; a plain 999 would be an int and be rejected.
    QTest::addColumn<qint64>("n");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("text");
    QTest::newRow("999") << qint64(999) << false << "999";
    QTest::newRow("1000") << qint64(1000) << false << "1,000";
    QTest::newRow("1234567") << qint64(1234567) << false << "1,234,567";
    QTest::newRow("1234567 dp comma") << qint64(1234567) << true << "1.234.567";
    QTest::newRow("0") << qint64(0) << false << "0";
    // Too large for 32 bits, so this row fails if the count is narrowed to an int on its way to
    // the text.
    QTest::newRow("2^40") << qint64(1099511627776LL) << false << "1,099,511,627,776";
}

void UiHelpersTest::formatCount()
{
    QFETCH(qint64, n);
    QFETCH(bool, comma);
    QFETCH(QString, text);
    // The decimal setting is global to the kernel, so the row sets it just before the call and
    // puts it back to 0 for the slots that follow.
    numfmt.dp_comma = comma;
    QCOMPARE(gui_format_count(n), text);
    numfmt.dp_comma = 0;
}

void UiHelpersTest::formatValue_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("text");
    // The width applies before the separators go in: 1234567.50 is 10 characters, padded with 5
    // blanks to 15, then two commas make 17 and the K follows. The commas use up none of the
    // padding.
    QTest::newRow("K") << 1234567.5 << "%15.2fK" << false << "     1,234,567.50K";
    QTest::newRow("K comma") << 1234567.5 << "%15.2fK" << true << "     1.234.567,50K";
    // 1023 padded to 20 has 16 blanks in front, and all 16 remain after the comma, giving 21
    // characters.
    QTest::newRow("blanks stay") << 1023.0 << "%20.0f" << false << QString(16, ' ') + "1,023";
    QTest::newRow("M") << 12.25 << "%15.2fM" << false << "          12.25M";
    QTest::newRow("three digits") << 999.0 << "%5.0f" << false << "  999";
    QTest::newRow("negative") << -123456.0 << "%10.0f" << false << "   -123,456";
    // The minus sign is no digit for the grouping: -123 is four characters long but must not
    // become -,123.
    QTest::newRow("negative three") << -123.0 << "%6.0f" << false << "  -123";
}

void UiHelpersTest::formatValue()
{
    QFETCH(double, x);
    QFETCH(QString, format);
    QFETCH(bool, comma);
    QFETCH(QString, text);
    numfmt.dp_comma = comma;
    QCOMPARE(gui_format_value(x, format.toLatin1().constData()), text);
    numfmt.dp_comma = 0;
}

void UiHelpersTest::blankList()
{
    dsa_store *s = dsa_create(1, 0);
    QVERIFY(s);
    QCOMPARE(dsa_start(s), 0);
    QCOMPARE(dsa_add_obs(s, 3, 1), 0);
    // With _n running from 1 to 3, a holds 2, 1, 0 and b holds 1, 2, 3. The two orders are
    // opposite, so each sort below really moves the observations.
    QCOMPARE(cmd_exec_builtin_string("generate byte a = 3 - _n"), 0);
    QCOMPARE(cmd_exec_builtin_string("generate byte b = _n"), 0);
    // Nothing has been sorted yet, so the list is empty, without even a blank.
    QCOMPARE(gui_blank_list(), QString());
    QCOMPARE(cmd_exec_builtin_string("sort a b"), 0);
    // Each name is followed by a blank, the last one too; code that compares or splits this text
    // has to allow for it.
    QCOMPARE(gui_blank_list(), QStringLiteral("a b "));
    QCOMPARE(cmd_exec_builtin_string("sort b"), 0);
    // A new sort replaces the list instead of adding to it, so a is gone.
    QCOMPARE(gui_blank_list(), QStringLiteral("b "));
}

// The wrapper over the kernel's compaction: UTF-8 names through QString,
// and a list naming something else kept whole.
void UiHelpersTest::varlistCompact()
{
    dsa_store *s = dsa_create(1, 0);
    QVERIFY(s);
    QCOMPARE(dsa_start(s), 0);
    QCOMPARE(dsa_add_obs(s, 3, 1), 0);
    // The order of creation matters: it is the dataset order that a range such as v1-v4 spans.
    for (const char *line : {"generate byte v1 = 1", "generate byte v2 = 1", "generate byte \u00e9t\u00e9 = 1",
                             "generate byte v4 = 1"})
        QCOMPARE(cmd_exec_builtin_string(QString::fromUtf8(line).toUtf8().constData()), 0);
    QString list = QString::fromUtf8("v1 v2 \u00e9t\u00e9 v4");
    gui_varlist_compact(list);
    // The list is changed in place. The range follows the position in the dataset and not the
    // numbers in the names, so the accented third variable is covered by v1-v4.
    QCOMPARE(list, QStringLiteral("v1-v4"));
    list = QStringLiteral("v1 v2 nosuch");
    gui_varlist_compact(list);
    QCOMPARE(list, QStringLiteral("v1 v2 nosuch"));
    list = QString::fromUtf8("\u00e9t\u00e9 v2 v1");
    gui_varlist_compact(list);
    // These are neighbours in the dataset but listed backwards, and a range would turn their order
    // round, so the list stays.
    QCOMPARE(list, QString::fromUtf8("\u00e9t\u00e9 v2 v1"));
}

void UiHelpersTest::syntaxCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allow_if");
    QTest::addColumn<bool>("allow_in");
    QTest::addColumn<bool>("ok");
    // The dataset holds 3 observations.
    QTest::newRow("in, in only") << "in 1/2" << false << true << true;
    // The range is well formed but ends past observation 3, so the check looks at the data as well
    // as the grammar.
    QTest::newRow("in past the end") << "in 1/10" << false << true << false;
    QTest::newRow("if, in only") << "if x>1" << false << true << false;
    QTest::newRow("empty") << "" << false << true << true;
    // Empty text passes even with both qualifiers forbidden; the two flags limit what may be
    // written and do not ask for anything.
    QTest::newRow("empty, nothing") << "" << false << false << true;
    QTest::newRow("in, if only") << "in 1/2" << true << false << false;
    QTest::newRow("bad range") << "in 1/" << false << true << false;
    // Both qualifiers are allowed in this row and the next, so the refusal comes from the varlist
    // or the option itself.
    QTest::newRow("varlist") << "a" << true << true << false;
    QTest::newRow("option") << ", detail" << true << true << false;
}

void UiHelpersTest::syntaxCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, allow_if);
    QFETCH(bool, allow_in);
    QFETCH(bool, ok);
    // The interpreter's line is left as it was.
    static char line[] = "keep this";
    // The buffer is static because the interpreter keeps pointing into it after this slot has
    // returned.
    parse_ctx_point(&interp.parse, line);
    // Noted before the call so that the rows expecting a refusal prove the level is restored on
    // the error path as well.
    const uint8_t quiet = interp.quiet_level;
    QCOMPARE(gui_syntax_check(text, allow_if, allow_in), ok);
    QCOMPARE(interp.parse.position, line);
    QCOMPARE(interp.quiet_level, quiet);
}

void UiHelpersTest::fitWidthNeverWidens()
{
    QLineEdit edit;
    edit.setGeometry(10, 20, 300, 24);
    const int t = gui_text_width(&edit, QStringLiteral("short"));
    QVERIFY(t > 0);
    // The new width is the margin plus the measured text, here well below the 300 pixels it starts
    // with; position and height stay.
    QCOMPARE(gui_set_text_fit_width(&edit, QStringLiteral("short"), 10), 10 + t);
    QCOMPARE(edit.geometry(), QRect(10, 20, 10 + t, 24));
    QCOMPARE(edit.text(), QStringLiteral("short"));
    // A longer text keeps the width it has now.
    const int w = edit.width();
    // 200 wide letters need more than the control has, so the present width is the limit and is
    // also what is returned.
    QCOMPARE(gui_set_text_fit_width(&edit, QString(200, 'W'), 10), w);
    QCOMPARE(edit.width(), w);
    // A missing control is accepted and gives width 0.
    QCOMPARE(gui_set_text_fit_width(nullptr, QStringLiteral("x"), 1), 0);
    QCheckBox box;
    box.setGeometry(0, 0, 400, 20);
    QVERIFY(gui_set_text_fit_width_utf8(&box, "Use \xc3\xa9", 20) < 400);
    QCOMPARE(box.text(), QString::fromUtf8("Use é"));
}

void UiHelpersTest::tooltipSlotKeepsTheFirstText()
{
    QWidget dialog;
    QLineEdit control(&dialog);
    gui_tooltip_slot slot;
    gui_add_tooltip(&dialog, &control, &slot, QStringLiteral("first"));
    // The slot remembers that it has been used, so this second call leaves the control's text
    // alone.
    gui_add_tooltip(&dialog, &control, &slot, QStringLiteral("second"));
    QCOMPARE(control.toolTip(), QStringLiteral("first"));
    // A fresh slot in the same dialog takes its own text, so the memory lies in the slot and not
    // in the dialog.
    gui_tooltip_slot other;
    QLineEdit control2(&dialog);
    gui_add_tooltip(&dialog, &control2, &other, QStringLiteral("own"));
    QCOMPARE(control2.toolTip(), QStringLiteral("own"));
}

void UiHelpersTest::blendToWhite()
{
    // Each channel moves half of its distance to 255 and the fraction is dropped: 200 gives 227.5
    // and so 227, 100 gives 177, 0 gives 127. Rounding to nearest would break this line.
    QCOMPARE(gui_blend_to_white(QColor(200, 100, 0), 0.5), QColor(227, 177, 127));
    QCOMPARE(gui_blend_to_white(QColor(10, 20, 30), 0.0), QColor(10, 20, 30));
    QCOMPARE(gui_blend_to_white(QColor(10, 20, 30), 1.0), QColor(255, 255, 255));
}

void UiHelpersTest::highlightColour()
{
    gui_app.app_themed = 1;
    QCOMPARE(gui_report_highlight_color(), QColor(220, 220, 220));
    gui_app.app_themed = 0;
    QCOMPARE(gui_report_highlight_color(), QColor(179, 200, 232));
}

void UiHelpersTest::focusedDockedPane()
{
    QMainWindow window;
    auto *a = new QDockWidget(QStringLiteral("A"), &window);
    auto *b = new QDockWidget(QStringLiteral("B"), &window);
    auto *edit_a = new QLineEdit;
    auto *inner = new QWidget;
    // The edit sits one level below the pane's widget, whereas pane A's widget is the edit itself;
    // the two cases cover focus on a descendant and on the widget.
    auto *edit_b = new QLineEdit(inner);
    a->setWidget(edit_a);
    b->setWidget(inner);
    window.addDockWidget(Qt::LeftDockWidgetArea, a);
    window.addDockWidget(Qt::RightDockWidgetArea, b);
    window.show();
    // Qt reports a focus widget only for an active window, and activation arrives later through
    // the event loop, hence this wait and the retried comparisons.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit_b->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit_b);
    // The pane's own widget, also for the focus on a child of it.
    QCOMPARE(gui_focused_docked_pane_window(&window), inner);
    edit_a->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit_a);
    QCOMPARE(gui_focused_docked_pane_window(&window), edit_a);
    // A floating pane does not count, nor a closed one.
    b->setFloating(true);
    // Only the floating pane's widget is ruled out, because the focus was last put in pane A,
    // which is still docked and may rightly be the answer.
    QVERIFY(gui_focused_docked_pane_window(&window) != inner);
    a->close();
    // With A closed and B floating no docked pane is left, so the result is null wherever the
    // focus went.
    QCOMPARE(gui_focused_docked_pane_window(&window), nullptr);
    QCOMPARE(gui_focused_docked_pane_window(nullptr), nullptr);
}

QTEST_MAIN(UiHelpersTest)
#include "ui_helpers_test.moc"
