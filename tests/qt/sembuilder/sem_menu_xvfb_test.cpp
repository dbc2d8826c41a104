// The SEM Builder's details pane, Edit menu and text dialog on a real X
// server: the pane filled through the bridge shows its categories with the
// one the user collapsed still collapsed after a refresh, the Edit menu
// names what Undo undoes, and the text dialog shows a model text of two
// lines. The pictures are kept for a look.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "ui/sembuilder/sem_property_pane.h"
#include "ui/sembuilder/sem_text_dialog.h"
#include "tests/qt/user_input.h"

class SemMenuXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
    }
    void cleanupTestCase() { sem_qt_close_all(); }

    void paneMenuAndTextDialogOnScreen()
    {
        gr_device *dev = nullptr;
        SemBuilderFrame *f = sem_qt_shown_frame(&dev, 1000, 680);
        QVERIFY(f);
        SemPropertyPane *pane = sem_property_pane_of(f);
        QVERIFY(pane && pane->isVisible());
        const char *rows[] = {
            "_sedi propsheet_add b \"Variable\" \"Name\" \"x1\" \"The variable the box stands for\"",
            "_sedi propsheet_add b \"Variable\" \"Label\" \"Income\" \"Its label\"",
            "_sedi propsheet_add b \"Estimates\" \"Mean\" \"2.5\" \"The estimated mean\"",
            "_sedi propsheet_add b \"Estimates\" \"Variance\" \"0.75\" \"\"",
        };
        for (const char *r : rows) QCOMPARE(cmd_exec_builtin_string(r), 0);
        QTreeWidget *grid = pane->grid();
        grid->collapseItem(grid->topLevelItem(1));
        QCOMPARE(cmd_exec_builtin_string("_sedi propsheet_clear b"), 0);
        for (const char *r : rows) QCOMPARE(cmd_exec_builtin_string(r), 0);
        grid->setCurrentItem(grid->topLevelItem(0)->child(0));
        QTest::qWait(150);
        // On screen: "Variable" open with its two rows, "Estimates" closed.
        QVERIFY(grid->topLevelItem(0)->isExpanded());
        QVERIFY(!grid->topLevelItem(1)->isExpanded());
        QVERIFY(grid->visualItemRect(grid->topLevelItem(0)->child(1)).height() > 0);
        QVERIFY(grid->visualItemRect(grid->topLevelItem(1)->child(0)).isEmpty());
        QCOMPARE(pane->helpArea()->text(), QStringLiteral("The variable the box stands for"));
        qt_keep_picture(f, QStringLiteral("sem_menu_details_pane.png"));

        // The Edit menu names what Undo undoes.
        dev->sem.undo_ok = 1;
        std::snprintf(dev->sem.undo_label, sizeof dev->sem.undo_label, "%s", "move selection");
        f->UpdateCommands();
        QMenu *edit = nullptr;
        for (QAction *a : f->menuBar()->actions())
            if (a->menu() && a->menu()->objectName() == QLatin1String("EDIT")) edit = a->menu();
        QVERIFY(edit);
        f->menuBar()->setActiveAction(edit->menuAction());
        QTRY_VERIFY(edit->isVisible());
        QTest::qWait(150);
        QVERIFY(edit->actions().front()->text().contains(QStringLiteral(" - move selection\tCtrl-Z")));
        const QPoint at = f->mapToGlobal(QPoint(0, 0));
        f->screen()->grabWindow(0, at.x(), at.y(), f->width(), f->height())
            .save(QStringLiteral("/tmp/shots/sem_menu_edit_undo.png"));
        edit->hide();

        // The text dialog shows the selected text's two lines.
        const char *settings[] = {
            "_cls .__SEMG = .null.new",
            "_cls .__SEMG.Declare dbsettings = .null.new",
            "_cls .__SEMG.dbsettings.Declare string text = \"\"",
            "global T__SEM = \"first line\" + char(26) + \"second line\"",
            "_cls .__SEMG.dbsettings.text = \"$T__SEM\"",
        };
        for (const char *c : settings) QVERIFY2(cmd_exec_expanded(c, 0, 0) == 0, c);
        static int lines = 0;
        QTimer::singleShot(300, [] {
            auto *d = qobject_cast<SemTextDialog *>(QApplication::activeModalWidget());
            if (!d) return;
            lines = d->edit()->document()->blockCount();
            qt_keep_picture(d, QStringLiteral("sem_menu_text_dialog.png"));
            ui_press_shown(d->cancelButton());
        });
        sem_qt_ring();
        QCOMPARE(cmd_exec_builtin_string("_sedi showdialog b sg__textedit"), 0);
        QCOMPARE(lines, 2);
        QVERIFY(sem_qt_ring().empty());
    }
};

QTEST_MAIN(SemMenuXvfbTest)
#include "sem_menu_xvfb_test.moc"
