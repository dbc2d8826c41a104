// The Data Editor's filter dialog and its three panes on a real X server:
// the dialog's controls and texts as shown, the Variables, Properties and
// Snapshots panes docked under their ids, and pictures of both kept for a
// look.
#include <QtTest>

#include <QCheckBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/filter_dialog.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/snapshot_pane.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"

namespace {

// Pushes the text into the keyboard ring, where each \r ends a command, then reads and executes a
// line at a time until the ring is empty. The result is the return code of the last line executed,
// or 0 when none was; a later line's code replaces an earlier one's.
int run(const std::string &lines)
{
    qt_keys_drained();
    kbd_push_text(lines.c_str());
    int rc = 0;
    while (kbd_ring_count() > 0) {
        // The busy flag is down while a line is read and up only while it executes, so it is also
        // down when the loop breaks off.
        interp.main_busy = 0;
        if (cmd_next_line(0, 1) != 0) break;
        interp.main_busy = 1;
        cmd_execute_line();
        interp.main_busy = 0;
        rc = interp.last_rc;
    }
    return rc;
}

// Shared by both tests: initTestCase fills them and cleanupTestCase releases them. The two
// functions below read them at each call, so they follow the current values.
QMainWindow *frame = nullptr;
DataDocument doc;
QMainWindow *link_frame() { return frame; }
DataGrid *link_grid() { return doc.grid; }

}  // namespace

class DeWindowsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        // Static, so the argument strings and the array outlive this function; the count of 2
        // leaves out the closing null.
        static char arg0[] = "de_windows_xvfb_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        // The data the tests count on: price runs 10, 20, ... 1000, and there are two variables
        // and two snapshots. The second label stands in compound quotes, so the quotes around hi
        // belong to the label.
        QCOMPARE(run("clear\rset obs 100\rgenerate price = _n * 10\rgenerate str8 make = \"car\"\r"
                     "snapshot save, label(\"before cleaning\")\rsnapshot save, label(`\"say \"hi\"\"')\r"),
                 0);
        frame = new QMainWindow;
        frame->setWindowTitle(QStringLiteral("Data Editor"));
        frame->resize(1000, 640);
        frame->setCentralWidget(new QLabel(QStringLiteral("grid"), frame));
        const dataed_frame_info info{1, 0, &dataed_font_block()};
        QCOMPARE(dataed_doc_create_grid(&doc, &info), 0);
        doc.grid->ep.resize(doc.grid, 600, 500);
        de_frame_link.frame = link_frame;
        de_frame_link.grid = link_grid;
    }
    void cleanupTestCase()
    {
        // The link is emptied before the frame is deleted, so it never hands out a dead frame.
        // Deleting the frame also deletes the panes docked in it.
        dataed_doc_close(&doc);
        de_frame_link = de_frame_link_t{};
        delete frame;
    }
    void filterDialogShown();
    void panesDocked();
};

// Qt Test runs the slots in the order declared, so the frame shown here is already visible when
// panesDocked checks its panes.
void DeWindowsXvfbTest::filterDialogShown()
{
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    dataed_set_obs_filter(doc.grid, "if price>100", "in 1/50");
    CDataEditorFilterDlg *d = nullptr;
    QVERIFY(de_show_filter_dialog(frame, &d));
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QTest::qWait(120);   // the timer has run: buttons follow the grid
    QCOMPARE(d->windowTitle(), gui_text_ui_ex("DEFILTER_DLG_LBL_TITLE"));
    // The grid's filter texts carry their keywords and the dialog's boxes do not: "if price>100"
    // appears as "price>100", "in 1/50" as "1/50".
    QCOMPARE(d->expression->text(), QString("price>100"));
    QCOMPARE(d->range->text(), QString("1/50"));
    QVERIFY(d->use_range->isChecked());
    QVERIFY(!d->from->isEnabled());
    // The boxes still match the grid's filter, so there is nothing to apply, while a filter in
    // force can be removed.
    QVERIFY(!d->apply->isEnabled());
    QVERIFY(d->remove->isEnabled());
    QVERIFY(d->live->isChecked());
    QCOMPARE(d->group->title(), gui_text_ui_ex("DEFILTER_DLG_LBL_FILTER_BY_OBS"));
    QVERIFY(d->range->toolTip().endsWith(" '1/25', '15/30', '-10/L'"));
    QVERIFY(d->expression->toolTip().endsWith(" 'var>15', 'var==15', 'var<=15'"));
    d->expression->setText("price>500");
    // The buttons change on a timer, not with the edit itself, so the check has to wait for it.
    QTest::qWait(120);
    QVERIFY(d->apply->isEnabled());
    qt_keep_picture(d, QStringLiteral("de_filter_dialog.png"));
    // Return applies the expression, with "if " put back in front, and Escape then hides the
    // dialog. The test deletes it itself.
    QTest::keyClick(d->expression, Qt::Key_Return);
    QCOMPARE(QString(doc.grid->if_text), QString("if price>500"));
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    delete d;
}

void DeWindowsXvfbTest::panesDocked()
{
    auto *vars = new CDataVarViewPane(frame);
    vars->AttachModel(doc.grid->colmap->pane);
    auto *props = new CDePropertyPane(frame);
    auto *snaps = new CSnapshotPane(frame);
    QDockWidget *d1 = de_dock_pane(frame, vars, DE_PANE_VARIABLES, gui_text_ui_core("LBL_WINDOW_VARIABLES"),
                                   Qt::RightDockWidgetArea);
    QDockWidget *d2 = de_dock_pane(frame, props, DE_PANE_PROPERTIES, gui_text_ui_core("LBL_WINDOW_PROPERTIES"),
                                   Qt::RightDockWidgetArea);
    QDockWidget *d3 = de_dock_pane(frame, snaps, DE_PANE_SNAPSHOTS, gui_text_ui_core("LBL_WINDOW_SNAPSHOT"),
                                   Qt::BottomDockWidgetArea);
    QVERIFY(d1 && d2 && d3);
    // Each dock is found by an object name made of "pane" and its id.
    QCOMPARE(frame->findChild<QDockWidget *>("pane60040"), d3);
    QCOMPARE(frame->findChild<QDockWidget *>("pane60041")->widget(), vars);
    QCOMPARE(d3->windowTitle(), gui_text_ui_core("LBL_WINDOW_SNAPSHOT"));
    frame->resize(1100, 700);
    QTest::qWait(100);
    QVERIFY(snaps->isVisible());
    QCOMPARE(snaps->rows()->rowCount(), 2);
    // Row 1 is the second snapshot; its inner quotes came through whole.
    QCOMPARE(snaps->rows()->item(1, 1)->text(), QString("say \"hi\""));
    QCOMPARE(snaps->toolbar()->objectName(), QString("Snapshots"));
    QVERIFY(snaps->findChild<QTreeView *>("report40005"));
    // Restore is checked with a whole row selected, since it acts on a chosen snapshot.
    snaps->list()->selectionModel()->select(snaps->rows()->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(snaps->action(SNAP_CMD_RESTORE)->isEnabled());
    // The rows are variables, price and make, so the observation filter left by the earlier test
    // does not change the count.
    QCOMPARE(vars->report()->model()->rowCount(), 2);
    qt_keep_picture(frame, QStringLiteral("de_panes.png"));
}

QTEST_MAIN(DeWindowsXvfbTest)
#include "de_windows_xvfb_test.moc"
