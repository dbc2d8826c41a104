// A value-label set whose values have nine and ten digits, edited through
// the value-label manager on a real X server with a window manager (every
// click and key through xdotool): the manager's tree and the set editor
// show every digit, OK on the set left as it was defines the same values
// again, and Remove Value on a wide value removes that value. A general
// format had shown 123456789 as 1.235e+08 and put that text into label
// define, which defined 123500000 in its place.
#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <string>

#include "kernel/data/store/vlab.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/vallabels/vl_values_dlg.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

CMainFrame *frame = nullptr;

CVariableEditor *manager() { return desktop_shown<CVariableEditor>(); }

// The kernel's set as "value=text;..." in stored order, the values as the
// kernel holds them.
std::string stored(const char *name)
{
    const vlab_set *s = vlab_find(name);
    if (!s)
        return "<none>";
    std::string out;
    for (int i = 0; i < s->n; ++i)
        out += std::to_string(vlab_val(s)[i]) + "=" + vlab_entry_text(s, i) + ";";
    return out;
}

QTreeWidgetItem *set_row(CVLabelManageDlg *m, const QString &name)
{
    for (int i = 0; i < m->List()->topLevelItemCount(); ++i)
        if (m->List()->topLevelItem(i)->text(0) == name)
            return m->List()->topLevelItem(i);
    return nullptr;
}

// Clicks the row of the tree through the X server.
bool x_click_item(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    return r.isValid() && ui_x_click(tree->viewport(), r.center());
}

QAbstractButton *button_with(QWidget *w, const QString &text)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->text().remove(QLatin1Char('&')) == text && b->isVisible())
            return b;
    return nullptr;
}

// Runs the lines the dialogs handed to the kernel, with the refresh after
// each as the main loop does.
void run_lines()
{
    qt_run_queued_lines([] { gui_refresh_after_command(); });
}

}  // namespace

class VlWideValuesXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        frame = desktop_start_shown();
        QVERIFY(frame);
        QCOMPARE(qt_run("set obs 1"), 0);
        QCOMPARE(qt_run("generate a = 1"), 0);
        QCOMPARE(qt_run("label define w -2147483000 \"low\" 2 \"two\" 123456789 \"high\""), 0);
        kbd_push_text("\xffvarmanage\r");
        qt_run_queued_lines();
        QTRY_VERIFY_WITH_TIMEOUT(manager(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(manager(), 20000));
        QVERIFY(QTest::qWaitForWindowActive(manager(), 20000));
    }
    void editAndRemoveKeepTheValues();
};

void VlWideValuesXwmTest::editAndRemoveKeepTheValues()
{
    CVariableEditor *vm = manager();
    QVERIFY(vm);
    CVariableEditorView *view = vm->View();
    QVERIFY(ui_x_click(view->viewport(), view->visualRect(view->model()->index(0, VM_COL_NAME)).center()));
    QPushButton *manage = vm->Panel()->ManageLabelsButton();
    QTRY_VERIFY_WITH_TIMEOUT(manage->isEnabled(), 20000);
    QVERIFY(ui_x_click(manage, manage->rect().center()));
    CVLabelManageDlg *m = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((m = gui_vlabel_manager_of(vm)) && m->isVisible(), 20000);
    QVERIFY(QTest::qWaitForWindowActive(m, 20000));

    // The tree: every digit of each value.
    QTreeWidgetItem *w = set_row(m, QStringLiteral("w"));
    QVERIFY(w);
    w->setExpanded(true);
    QStringList captions;
    for (int i = 0; i < w->childCount(); ++i)
        captions << w->child(i)->text(0);
    QCOMPARE(captions, QStringList({"-2147483000 -- low", "2 -- two", "123456789 -- high"}));

    // Edit Label, then OK on the set as it was.
    QVERIFY(x_click_item(m->List(), w));
    QPushButton *edit = m->Button(VLM_EDIT_LABEL);
    QTRY_VERIFY_WITH_TIMEOUT(edit->isEnabled(), 20000);
    bool shown = false;
    qt_when_modal([&](QWidget *dw) {
        auto *d = qobject_cast<CVLabelValuesDlg *>(dw);
        if (!d) {
            dw->close();
            return;
        }
        QVERIFY(QTest::qWaitForWindowActive(d, 20000));
        QStringList rows;
        for (int i = 0; i < d->List()->topLevelItemCount(); ++i)
            rows << d->List()->topLevelItem(i)->text(0);
        shown = rows == QStringList({"-2147483000", "2", "123456789"});
        qt_keep_picture(d, QStringLiteral("vlabel_wide_values.png"));
        QAbstractButton *ok = button_with(d, gui_text_ui_ex("BTN_OK"));
        QVERIFY(ok);
        QVERIFY(ui_x_click(ok, ok->rect().center()));
    });
    QVERIFY(ui_x_click(edit, edit->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY(shown);
    run_lines();
    QCOMPARE(stored("w"), std::string("-2147483000=low;2=two;123456789=high;"));

    // Remove Value on the nine-digit value, Yes clicked in the question.
    QTRY_VERIFY_WITH_TIMEOUT((w = set_row(m, QStringLiteral("w"))) && w->childCount() == 3, 20000);
    w->setExpanded(true);
    QVERIFY(x_click_item(m->List(), w->child(2)));
    QPushButton *remove = m->Button(VLM_REMOVE_VALUE);
    QTRY_VERIFY_WITH_TIMEOUT(remove->isEnabled(), 20000);
    bool asked = false;
    qt_when_modal([&](QWidget *dw) {
        auto *box = qobject_cast<QMessageBox *>(dw);
        if (!box) {
            dw->close();
            return;
        }
        asked = box->text() == gui_format_ui_ex("LABEL_MSGBOX_CONFIRM_REMOVE_LABEL_MSGFMT", "%s", "123456789");
        QAbstractButton *yes = button_with(box, gui_text_ui_ex("BTN_YES"));
        QVERIFY(yes);
        QVERIFY(ui_x_click(yes, yes->rect().center()));
    });
    QVERIFY(ui_x_click(remove, remove->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY(asked);
    run_lines();
    QCOMPARE(stored("w"), std::string("-2147483000=low;2=two;"));
    const QPointer<CVLabelManageDlg> gone(m);
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!gone || !gone->isVisible(), 20000);
}

QTEST_MAIN(VlWideValuesXwmTest)
#include "vl_wide_values_xwm_test.moc"
