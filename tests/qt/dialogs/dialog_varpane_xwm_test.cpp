// A name picked in the main window's Variables pane goes into the dialog
// field the user clicked into last, whether the pane stands docked in the
// main window, as it does at start, or floats in a window of its own; on
// the desktop as korva-gui starts it, under a window manager, every click
// sent through the X server as a user's is. A click on the main window's
// pane brings the main window to the front, which must not make the
// Command window the place the names go to; and with "drop" typed in the
// Command window beforehand nothing runs, whatever the click.
#include <QtTest>

#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

#include "include/korva/host/dataset.h"
#include "kernel/interp/core/win_prefs.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/panes/var_pane_cell.h"
#include "tests/qt/user_input.h"
#include "ui/panes/var_pane.h"
#include "ui/services/gui_windows.h"

namespace {

CMainFrame *frame = nullptr;

QWidget *control(const QString &path) { return desktop_dialog_control(path.toStdString()); }

QWidget *dialog_window() { return desktop_dialog_window("vpickx"); }

QDockWidget *variables_dock() { return frame->findChild<QDockWidget *>(QStringLiteral("pane%1").arg(GUI_PANE_VARIABLES)); }

}  // namespace

class DialogVarPaneXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        // The user's settings let the panes float in windows of their own.
        QVERIFY(!winpref_set("set_w", "dock_undockable", "1"));
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define(
            "vpickx", "VERSION 14.0\nPOSITION . . 330 130\nOK ok1, uaction(command) target(cmdwin)\nCANCEL can1\n"
                      "DIALOG main, title(\"Pick\")\nBEGIN\n"
                      "  VARNAME dep 10 10 300 ., label(Dependent)\n"
                      "  VARLIST ind 10 40 300 ., label(Independent)\n"
                      "  VARLIST terms 10 70 300 ., label(Terms) fv ts\n"
                      "  VARNAME lagged 10 100 300 ., label(Lagged) ts numeric\nEND\n"
                      "PROGRAM command\nBEGIN\n  put \"regress \"\n  varlist main.dep main.ind\nEND\n"));
        qt_run_typed("clear");
        qt_run_typed("set obs 3");
        qt_run_typed("generate price = _n");
        qt_run_typed("generate y = 2");
        qt_run_typed("count");
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
        QCOMPARE(qt_run("_dialog show vpickx"), 0);
        QTRY_VERIFY(dialog_window());
        QVERIFY(ui_show(dialog_window()));
        // Beside the main window's Variables pane, not over it.
        QVERIFY(ui_x_move(dialog_window(), QPoint(frame->geometry().left() + 300, frame->geometry().top() + 250)));
    }
    void cleanupTestCase()
    {
        if (QDockWidget *d = variables_dock(); d && d->isFloating())
            d->setFloating(false);
        if (QWidget *w = dialog_window())
            w->close();
    }
    void namesGoToTheField_data();
    void namesGoToTheField();
};

void DialogVarPaneXwmTest::namesGoToTheField_data()
{
    QTest::addColumn<bool>("floating");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("gesture");   // "click icon", "double click icon", "double click name"
    QTest::addColumn<QString>("expected");  // the field's text afterwards; each starts as "old"
    const struct {
        const char *field, *expected;
    } fields[] = {
        {"dep", "y"},        // VARNAME: the name replaces the text
        {"ind", "old y"},    // VARLIST: the name goes in at the caret
        {"terms", "old y"},  // VARLIST with factor and time-series terms (its "..." button)
        {"lagged", "y"},     // VARNAME of numeric variables with time-series operators
    };
    for (bool floating : {false, true})
        for (const auto &f : fields)
            for (const char *gesture : {"click icon", "double click icon", "double click name"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                             .arg(floating ? "floating" : "docked", f.field, gesture)))
                    << floating << QString::fromLatin1(f.field) << QString::fromLatin1(gesture)
                    << QString::fromLatin1(f.expected);
}

void DialogVarPaneXwmTest::namesGoToTheField()
{
    QFETCH(bool, floating);
    QFETCH(QString, field);
    QFETCH(QString, gesture);
    QFETCH(QString, expected);
    auto *pane = frame->findChild<CVariableView *>();
    QDockWidget *dock = variables_dock();
    QVERIFY(pane && dock);
    // The pane as the row wants it, floated by its caption's button.
    if (dock->isFloating() != floating) {
        auto *button = dock->findChild<QToolButton *>(QStringLiteral("captionButtonFloat"));
        QVERIFY(button && button->isVisible());
        QVERIFY(ui_x_click(button, button->rect().center()));
        QTRY_COMPARE(dock->isFloating(), floating);
        QVERIFY(QTest::qWaitForWindowExposed(dock));
    }
    QTRY_VERIFY(pane->isVisible());
    // "drop" typed in the Command window, as a user types it.
    CCmdEdit *cmd = frame->GetCommandWindow();
    QVERIFY(ui_x_click(cmd, QPoint(cmd->width() / 2, 10)));
    QTRY_VERIFY_WITH_TIMEOUT(cmd->hasFocus(), 20000);
    cmd->setText(QString());
    QVERIFY(ui_x_keys({"d", "r", "o", "p"}));
    QTRY_COMPARE_WITH_TIMEOUT(cmd->text(), QStringLiteral("drop"), 20000);
    // The dialog brought to the front as a user brings a window back (it
    // has no owner: the main window came over it), the field clicked into
    // at the end of its text.
    QVERIFY(ui_xdotool({"windowactivate", "--sync", QString::number(dialog_window()->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(dialog_window()->isActiveWindow(), 20000);
    auto *edit = qobject_cast<QLineEdit *>(control(QStringLiteral("vpickx_dlg.main.") + field));
    QVERIFY(edit);
    edit->setText(QStringLiteral("old"));
    QVERIFY(ui_x_click(edit, QPoint(edit->width() - 6, edit->height() / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus() && dialog_window()->isActiveWindow(), 20000);
    edit->setCursorPosition((int)edit->text().size());

    qt_keys_drained();
    const int32_t results_before = desktop_results_total();
    const QPoint icon = var_pane_cell(pane, QStringLiteral("y"), VAR_COL_PASTE);
    const QPoint name = var_pane_cell(pane, QStringLiteral("y"), VAR_COL_NAME);
    QVERIFY(icon.x() >= 0 && name.x() >= 0);
    QWidget *viewport = pane->report()->viewport();
    if (gesture == QLatin1String("click icon"))
        QVERIFY(ui_x_click(viewport, icon));
    else
        QVERIFY(ui_x_double_click(viewport, gesture == QLatin1String("double click icon") ? icon : name));
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), expected, 20000);
    // A moment for anything the click might have set going.
    QTest::qWait(300);
    qt_keep_screen(frame, QStringLiteral("varpane_%1.png").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    QCOMPARE(edit->text(), expected);
    QCOMPARE(cmd->text(), QStringLiteral("drop"));
    // Nothing was handed to the kernel, nothing ran: y is still there.
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
    qt_run_queued_lines();
    QCOMPARE(desktop_results_total(), results_before);
    QVERIFY(host_data_var_find("y") >= 0);
}

QTEST_MAIN(DialogVarPaneXwmTest)
#include "dialog_varpane_xwm_test.moc"
