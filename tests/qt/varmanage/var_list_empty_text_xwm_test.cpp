// The Variables Manager's list says that it is empty, on a real X server
// with a window manager: a filter typed into the window's filter box that
// matches no variable, and a dataset whose last variable was dropped, leave
// the list showing the empty-list text; rows brought back take it away.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"

namespace {

CMainFrame *frame = nullptr;

CVariableEditor *manager() { return desktop_shown<CVariableEditor>(); }

// The empty-list text the list shows, "" when none is on screen.
QString shown_empty_text(QTreeView *list)
{
    for (QLabel *l : list->viewport()->findChildren<QLabel *>())
        if (l->isVisible() && list->viewport()->rect().intersects(l->geometry()))
            return l->text();
    return QString();
}

bool type_filter(QLineEdit *box, const QString &text)
{
    if (!ui_x_click(box, box->rect().center()) || !ui_x_keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}))
        return false;
    if (!text.isEmpty() && !ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}))
        return false;
    return QTest::qWaitFor([&] { return box->text() == text; }, 10000);
}

// A command run as typed, with the refresh after it.
bool run_command(const char *line)
{
    qt_run_typed(line);
    gui_refresh_after_command();
    return true;
}

}  // namespace

class VarListEmptyTextXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        qt_run_typed("set obs 1");
        qt_run_typed("generate price = 1");
        kbd_push_text("\xffvarmanage\r");
        qt_run_queued_lines();
        QTRY_VERIFY_WITH_TIMEOUT(manager(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(manager(), 20000));
    }
    void emptyListSaysSo_data();
    void emptyListSaysSo();
};

void VarListEmptyTextXwmTest::emptyListSaysSo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("filter matching nothing") << "filter";
    QTest::newRow("last variable dropped") << "drop";
}

void VarListEmptyTextXwmTest::emptyListSaysSo()
{
    QFETCH(QString, how);
    CVariableEditor *vm = manager();
    QVERIFY(vm);
    QTreeView *list = vm->View();
    QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0, 20000);
    QCOMPARE(shown_empty_text(list), QString());

    if (how == QLatin1String("filter"))
        QVERIFY(type_filter(vm->FilterEdit(), QStringLiteral("zzqq")));
    else
        QVERIFY(run_command("drop price"));
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shown_empty_text(list), gui_text_ui_core("LBL_REPORT_EMPTY"), 20000);
    qt_keep_picture(vm, QStringLiteral("var_list_empty_text_%1.png").arg(how));

    if (how == QLatin1String("filter")) {
        QVERIFY(ui_x_activate(vm));
        QVERIFY(type_filter(vm->FilterEdit(), QString()));
    } else {
        QVERIFY(run_command("generate price = 1"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shown_empty_text(list), QString(), 20000);
}

QTEST_MAIN(VarListEmptyTextXwmTest)
#include "var_list_empty_text_xwm_test.moc"
