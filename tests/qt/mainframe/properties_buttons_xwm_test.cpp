// The previous- and next-variable buttons of the main window's Properties
// pane as the user sees them under a window manager: greyed while the
// Variables list has no focused row (at start, with no data, and after a
// command that empties the list), and with a row clicked in the list, the
// previous button greyed at the first row, the next button at the last.
#include <QtTest>

#include <QToolBar>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/main_prefs.h"
#include "ui/panes/var_pane.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

CMainFrame *frame = nullptr;

QAction *pane_tool(const char *key)
{
    QWidget *pane = main_pane_widget(GUI_PANE_PROPERTIES);
    for (QToolBar *bar : pane ? pane->findChildren<QToolBar *>() : QList<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == gui_text_ui_core(key))
                return a;
    return nullptr;
}

// Whether the buttons read as expected once the pane has caught up.
bool buttons_are(bool prev, bool next)
{
    QAction *p = pane_tool("PROPERTIES_LBL_PREVIOUS_VARIABLE"), *n = pane_tool("PROPERTIES_LBL_NEXT_VARIABLE");
    return p && n && QTest::qWaitFor([&] { return p->isEnabled() == prev && n->isEnabled() == next; }, 5000);
}

// The application's idle work after a command, as its event loop runs it
// (the panes refresh there).
void idle()
{
    for (int count = 0; count < 20 && app_idle(count); ++count) {
    }
}

}  // namespace

class PropertiesButtonsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void buttons();
};

void PropertiesButtonsXwmTest::buttons()
{
    QVERIFY2(buttons_are(false, false), "no data at start");
    for (const char *line : {"set obs 2", "generate a = 1", "generate b = 2", "generate c = 3", "generate d = 4"})
        QVERIFY2(desktop_x_type_command(QString::fromLatin1(line)), line);
    auto *vars = qobject_cast<CVariableView *>(main_pane_widget(GUI_PANE_VARIABLES));
    QVERIFY(vars);
    QTreeView *list = vars->report();
    idle();
    // The list may show the last command's variable only after the next
    // idle turn: at least three rows are enough for first, middle and last.
    QTRY_VERIFY(list->model()->rowCount() >= 3);
    const int last = list->model()->rowCount() - 1;
    struct row {
        int at;
        bool prev, next;
    };
    for (const row r : {row{0, false, true}, row{last, true, false}, row{1, true, true}, row{last, true, false}}) {
        const QRect cell = list->visualRect(list->model()->index(r.at, VAR_COL_NAME));
        QVERIFY(ui_x_click(list->viewport(), cell.center()));
        QTRY_COMPARE(list->currentIndex().row(), r.at);
        QVERIFY2(buttons_are(r.prev, r.next), qPrintable(QStringLiteral("row %1").arg(r.at)));
    }
    qt_keep_picture(frame, QStringLiteral("properties_buttons_last_row.png"));
    // The list emptied by a command: nothing to move to.
    QVERIFY(desktop_x_type_command(QStringLiteral("clear")));
    QVERIFY(desktop_x_type_command(QStringLiteral("display 1")));
    idle();
    QTRY_COMPARE(list->model()->rowCount(), 0);
    QVERIFY2(buttons_are(false, false), "after clear");
    qt_keep_picture(frame, QStringLiteral("properties_buttons_cleared.png"));
}

QTEST_MAIN(PropertiesButtonsXwmTest)
#include "properties_buttons_xwm_test.moc"
