// The Variables Manager's properties panel under a window manager, driven
// by clicks through the X server and keys on the field clicked:
// - a row clicked shows its name and label whole, also a label of 80
//   characters above U+FFFF (160 UTF-16 units, more than the field's
//   typing limit) and a name of 32 of them, and nothing counts as edited
//   until the user types:
//   Apply stays greyed and no question comes when another row is clicked;
//   a key typed at the end of a text at its limit adds nothing;
// - "<" and ">" move the selection as the arrow keys do, so unapplied
//   edits are offered first: Apply submits them for the row left, Don't
//   Apply moves on and the edits go.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "kernel/winhost/window/ui_busy.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

CMainFrame *frame = nullptr;

QString repeated(const QString &unit, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += unit;
    return s;
}

// Lines run as the desktop runs them, then the refresh that follows.
int run_lines(const std::string &lines)
{
    int rc = 0;
    size_t from = 0;
    while (rc == 0 && from < lines.size()) {
        const size_t end = lines.find('\n', from);
        rc = qt_run(lines.substr(from, end - from));
        from = end == std::string::npos ? lines.size() : end + 1;
    }
    gui_refresh_after_command();
    ui_busy_notify(0);
    return rc;
}

// The lines the panel handed over, run, then the refresh.
void run_pending()
{
    qt_run_queued_lines([] { gui_refresh_after_command(); });
    ui_busy_notify(0);
}

CVariableEditor *manager() { return gui_find_varmgr(); }

// A click on a row's name cell, through the X server.
bool click_row(int row)
{
    CVariableEditorView *list = manager()->View();
    return ui_x_click(list->viewport(), list->visualRect(list->Model()->index(row, VM_COL_NAME)).center());
}

int row_of(const QString &name)
{
    const CVarListModel *m = manager()->View()->Model();
    for (int r = 0; r < m->Shown(); ++r)
        if (QString::fromStdString(m->Text(r, VM_COL_NAME)) == name)
            return r;
    return -1;
}

}  // namespace

class VarPanelTextsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QCOMPARE(desktop_type_command(frame, QStringLiteral("varmanage")), 0);
        QTRY_VERIFY(manager());
        QVERIFY(QTest::qWaitForWindowExposed(manager()));
        vm_test::install_answers();
    }
    void init()
    {
        QCOMPARE(run_lines("clear\nset obs 1"), 0);
        vm_test::boxes.clear();
        vm_test::press_key.clear();
    }
    void wholeTextsShown_data();
    void wholeTextsShown();
    void steppingOffersEdits_data();
    void steppingOffersEdits();
};

void VarPanelTextsXwmTest::wholeTextsShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"), han = QString::fromUtf8("\xF0\xA0\x80\x80");
    QTest::newRow("80 letters") << "long_text" << repeated(QStringLiteral("a"), 80);
    QTest::newRow("80 characters above U+FFFF") << "long_text" << repeated(smile, 80);
    QTest::newRow("79 of them and a letter") << "long_text" << repeated(smile, 79) + QStringLiteral("z");
    QTest::newRow("41 of them") << "long_text" << repeated(QString::fromUtf8("\xF0\x90\x80\x80"), 41);
    QTest::newRow("a name of 32 letters") << repeated(QStringLiteral("n"), 32) << "";
    QTest::newRow("a name of 32 letters above U+FFFF") << repeated(han, 32) << "";
    QTest::newRow("a name of 17 of them") << repeated(han, 17) << "";
}

void VarPanelTextsXwmTest::wholeTextsShown()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QCOMPARE(run_lines("generate " + name.toStdString() + " = 1\ngenerate other = 2\nlabel variable " +
                       name.toStdString() + " \"" + label.toStdString() + "\""),
             0);
    CVariableEditor *w = manager();
    CVarPropDlg *panel = w->Panel();
    QVERIFY(ui_x_activate(w));
    QVERIFY(click_row(row_of(name)));
    QTRY_COMPARE(panel->NameEdit()->text(), name);
    QCOMPARE(panel->LabelEdit()->text(), label);
    QVERIFY(!panel->IsChanged());
    QVERIFY(!panel->ApplyButton()->isEnabled());
    // A key at the end of a text at its limit adds nothing.
    QLineEdit *e = label.isEmpty() ? panel->NameEdit() : panel->LabelEdit();
    const QString before = e->text();
    QVERIFY(ui_x_click(e, e->rect().center()));
    QTRY_VERIFY(e->hasFocus());
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Q);
    QCOMPARE(e->text(), before);
    QVERIFY(!panel->ApplyButton()->isEnabled());
    // Another row: no question, and the label is the kernel's still.
    QVERIFY(click_row(row_of(QStringLiteral("other"))));
    QTRY_COMPARE(panel->NameEdit()->text(), QStringLiteral("other"));
    QCOMPARE(vm_test::boxes, QStringList());
    QString shot = QString::fromLatin1(QTest::currentDataTag());
    qt_keep_screen(w, QStringLiteral("var_panel_texts_%1.png").arg(shot.replace(QLatin1Char(' '), QLatin1Char('_'))));
    QCOMPARE(QString::fromStdString(w->View()->Model()->Text(row_of(name), VM_COL_LABEL)), label);
}

void VarPanelTextsXwmTest::steppingOffersEdits_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("firstLabel");   // the label of the row left, after the answer
    QTest::addColumn<QString>("landedOn");
    QTest::newRow("> then Apply") << true << "BTN_APPLY" << "typed" << "b";
    QTest::newRow("> then Don't Apply") << true << "BTN_DONT_APPLY" << "" << "b";
    QTest::newRow("< then Apply") << false << "BTN_APPLY" << "typed" << "a";
    QTest::newRow("< then Don't Apply") << false << "BTN_DONT_APPLY" << "" << "a";
}

void VarPanelTextsXwmTest::steppingOffersEdits()
{
    QFETCH(bool, forward);
    QFETCH(QString, answer);
    QFETCH(QString, firstLabel);
    QFETCH(QString, landedOn);
    QCOMPARE(run_lines("generate a = 1\ngenerate b = 2\ngenerate c = 3"), 0);
    CVariableEditor *w = manager();
    CVarPropDlg *panel = w->Panel();
    QVERIFY(ui_x_activate(w));
    const QString start = forward ? QStringLiteral("a") : QStringLiteral("b");
    QVERIFY(click_row(row_of(start)));
    QTRY_COMPARE(panel->NameEdit()->text(), start);
    QLineEdit *e = panel->LabelEdit();
    QVERIFY(ui_x_click(e, e->rect().center()));
    QTRY_VERIFY(e->hasFocus());
    QTest::keyClicks(e, QStringLiteral("typed"));
    QTRY_VERIFY(panel->ApplyButton()->isEnabled());
    vm_test::press_key = answer;
    QPushButton *step = forward ? panel->NextButton() : panel->PrevButton();
    QVERIFY(ui_x_click(step, step->rect().center()));
    QTRY_COMPARE(vm_test::boxes.size(), 1);
    QCOMPARE(vm_test::boxes[0], vm_test::text("VARMANAGER_MSGBOX_ONE_OR_MORE_VARS_MODIFIED") + QStringLiteral("|") +
                                    vm_test::text("VARMANAGER_MSGBOX_APPLY_CHANGE_BEFORE_CHANGING_SELECTION"));
    run_pending();
    QTRY_COMPARE(panel->NameEdit()->text(), landedOn);
    QCOMPARE(w->View()->SelectedRows(), std::vector<int>{row_of(landedOn)});
    QCOMPARE(QString::fromStdString(w->View()->Model()->Text(row_of(start), VM_COL_LABEL)), firstLabel);
    QVERIFY(!panel->IsChanged());
}

QTEST_MAIN(VarPanelTextsXwmTest)
#include "var_panel_texts_xwm_test.moc"
