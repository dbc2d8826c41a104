// The main window's Properties pane and preference manager over a real
// dataset: the previous and next buttons follow the Variables pane's
// focused row, a reset of the main preferences removes their section, and
// Escape in the locked Properties pane goes back to the Command window.
#include <QtTest>

#include <QDockWidget>
#include <QFile>
#include <QToolBar>
#include <QTreeView>

#include <string>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "platform/settings_store.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_prefs.h"
#include "ui/panes/var_pane.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

int run(const std::string &lines)
{
    qt_keys_drained();
    kbd_push_text(lines.c_str());
    int rc = 0;
    while (kbd_ring_count() > 0) {
        interp.main_busy = 0;
        if (cmd_next_line(0, 1) != 0)
            break;
        interp.main_busy = 1;
        cmd_execute_line();
        interp.main_busy = 0;
        rc = interp.last_rc;
    }
    return rc;
}

// Clicks the Properties pane's toolbar button with the caption of the
// interface text key.
bool press_pane_tool(QWidget *pane, const char *key)
{
    for (QToolBar *bar : pane->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == gui_text_ui_core(key))
                return ui_click_tool(bar, a);
    return false;
}

}  // namespace

class MainPrefsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "main_prefs_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        QFile::remove(qEnvironmentVariable("KORVA_PREFS"));
    }
    void previousAndNext_data();
    void previousAndNext();
    void resetRemovesSection();
    void escapeInLockedProperties();
};

void MainPrefsTest::previousAndNext_data()
{
    QTest::addColumn<int>("row");   // -1: no focused row
    QTest::addColumn<bool>("prev");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("after_next");
    QTest::newRow("first variable") << 0 << false << true << 1;
    QTest::newRow("middle variable") << 1 << true << true << 2;
    QTest::newRow("last variable") << 2 << true << false << 2;
    QTest::newRow("no focused row") << -1 << false << false << -1;
}

void MainPrefsTest::previousAndNext()
{
    QFETCH(int, row);
    QFETCH(bool, prev);
    QFETCH(bool, next);
    QFETCH(int, after_next);
    CMainFrame *f = main_frame_create();
    f->show();
    QCOMPARE(run("clear\rset obs 2\rgenerate a = 1\rgenerate b = 2\rgenerate c = 3\r"), 0);
    auto *vars = qobject_cast<CVariableView *>(main_pane_widget(60002));
    auto *props = qobject_cast<CMainPropertyPane *>(main_pane_widget(GUI_PANE_PROPERTIES));
    QVERIFY(vars && props);
    vars->Reload(true);
    QTreeView *list = vars->report();
    QCOMPARE(list->model()->rowCount(), 3);
    list->setCurrentIndex(row >= 0 ? list->model()->index(row, 1) : QModelIndex());
    QCOMPARE(CMainPropertyPane::PrevEnabled(), prev);
    QCOMPARE(CMainPropertyPane::NextEnabled(), next);
    // The buttons follow the list's focus (greyed where they cannot move).
    props->UpdateVariableButtons();
    QCOMPARE(press_pane_tool(props, "PROPERTIES_LBL_NEXT_VARIABLE"), next);
    QCOMPARE(list->currentIndex().isValid() ? list->currentIndex().row() : -1, after_next);
    if (after_next > 0) {
        QCoreApplication::processEvents();   // the buttons follow the move
        QVERIFY(press_pane_tool(props, "PROPERTIES_LBL_PREVIOUS_VARIABLE"));
        QCOMPARE(list->currentIndex().row(), after_next - 1);
    }
    main_frame_destroy();
    // Without the main frame nothing is enabled.
    QVERIFY(!CMainPropertyPane::NextEnabled());
}

void MainPrefsTest::resetRemovesSection()
{
    CMainFrame *f = main_frame_create();
    CMainPrefManager &pm = CMainPrefManager::Instance();
    QCOMPARE(pm.section(), std::string("KorvaWindow"));
    pm.Save();
    pm.WriteInt("Probe", 7);
    QCOMPARE(pm.GetInt("Probe", 0), 7);
    pm.Reset();
    QCOMPARE(pm.GetInt("Probe", 0), 0);
    (void)f;
    main_frame_destroy();
}

void MainPrefsTest::escapeInLockedProperties()
{
    CMainFrame *f = main_frame_create();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    auto *props = qobject_cast<CMainPropertyPane *>(main_pane_widget(GUI_PANE_PROPERTIES));
    QVERIFY(props->Locked());   // the main pane starts locked
    props->grid()->setFocus();
    QTest::keyClick(props->grid(), Qt::Key_Escape);
    QTRY_VERIFY(f->GetCommandWindow()->hasFocus());
    // Unlocked, Escape stays in the pane.
    props->ToggleLock();
    props->grid()->setFocus();
    QTest::keyClick(props->grid(), Qt::Key_Escape);
    QVERIFY(!f->GetCommandWindow()->hasFocus());
    main_frame_destroy();
}

QTEST_MAIN(MainPrefsTest)
#include "main_prefs_test.moc"
