// Variable names picked in the main window's Variables pane go into the
// dialog field a user clicked into last, a one-name field's name replaced,
// a many-name field's added at its caret, and from there into the command
// the dialog builds; on the running desktop, by clicks and double clicks.
#include <QDir>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

#include <fstream>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "ui/panes/var_pane.h"

namespace {

CMainFrame *frame = nullptr;

QWidget *control(const char *path) { return desktop_dialog_control(path); }

// Double-clicks the pane's row of the variable, on its name.
bool double_click_variable(CVariableView *pane, const QString &name)
{
    QTreeView *report = pane->report();
    QAbstractItemModel *m = report->model();
    for (int row = 0; row < m->rowCount(); ++row)
        for (int col = 0; col < m->columnCount(); ++col)
            if (m->index(row, col).data().toString() == name) {
                const QRect r = report->visualRect(m->index(row, col));
                QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(report->viewport(), Qt::LeftButton, {}, r.center());
                return true;
            }
    return false;
}

}  // namespace

class DialogVarPaneXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define(
            "vpick", "VERSION 14.0\nPOSITION . . 330 120\nOK ok1, uaction(command) target(cmdwin)\nCANCEL can1\n"
                     "DIALOG main, title(\"Pick\")\nBEGIN\n"
                     "  VARNAME dep 10 10 300 ., label(Dependent)\n"
                     "  VARLIST ind 10 40 300 ., label(Independent)\nEND\n"
                     "PROGRAM command\nBEGIN\n  put \"regress \"\n  varlist main.dep main.ind\nEND\n"));
        qt_run_typed("clear");
        qt_run_typed("set obs 3");
        qt_run_typed("generate price = _n");
        qt_run_typed("generate mpg = 2");
        qt_run_typed("generate weight = 3");
        // The next prompt's refresh brings the last variable into the pane.
        qt_run_typed("count");
        // What the idle step does at the prompt: the panes follow the data.
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
        app_idle(0);
    }

    void namesPickedInThePaneReachTheCommand()
    {
        auto *pane = frame->findChild<CVariableView *>();
        QVERIFY(pane && pane->isVisible());
        QTRY_COMPARE(pane->report()->model()->rowCount(), 3);
        QCOMPARE(qt_run("_dialog show vpick"), 0);
        QWidget *w = nullptr;
        QTRY_VERIFY((w = desktop_dialog_window("vpick")));
        QVERIFY(ui_show(w));
        auto *dep = qobject_cast<QLineEdit *>(control("vpick_dlg.main.dep"));
        auto *ind = qobject_cast<QLineEdit *>(control("vpick_dlg.main.ind"));
        QVERIFY(dep && ind);
        struct row {
            QLineEdit *into;
            const char *name;
            const char *dep, *ind;
        } rows[] = {
            {dep, "price", "price", ""},
            {dep, "mpg", "mpg", ""},
            {ind, "weight", "mpg", "weight"},
            {ind, "price", "mpg", "weight price"},
        };
        for (const row &r : rows) {
            QTest::mouseClick(r.into, Qt::LeftButton, {}, QPoint(r.into->width() - 5, r.into->height() / 2));
            QTRY_VERIFY(r.into->hasFocus());
            QVERIFY(double_click_variable(pane, QString::fromLatin1(r.name)));
            QTRY_COMPARE(dep->text(), QString::fromLatin1(r.dep));
            QTRY_COMPARE(ind->text(), QString::fromLatin1(r.ind));
        }
        qt_keep_picture(w, "dialog_varpane_pick.png");
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        QTest::mouseClick(control("vpick_dlg.ok1"), Qt::LeftButton);
        QTRY_COMPARE(gui_command_window()->text(), QStringLiteral("regress mpg weight price"));
    }
};

QTEST_MAIN(DialogVarPaneXvfbTest)
#include "dialog_varpane_xvfb_test.moc"
