// Rows of the project tree dragged with the pointer, through the X server
// under a window manager (xdotool): the press on a selected row, the
// moves that start the drag, the moves and the release over a group move
// the rows into it; released below the last row they stay where they are.
// The drag runs its own loop that follows the X pointer, so the moves
// after it started are sent from a timer inside that loop. Skipped
// without a Java runtime or without xdotool.
#include <QDrag>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

#include <cstdlib>

#include "kernel/java/jvm.h"
#include "kernel/java/proj_model.h"
#include "kernel/winhost/window/kernel_main.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_tree.h"

class ProjectDragXwmTest : public QObject {
    Q_OBJECT
    CKrProjectManager *pane = nullptr;

    QStringList Rows()
    {
        QStringList names;
        for (int r = 0; r < pane->record()->rowCount(); ++r)
            names << QString::fromStdString(pane->project->GetNodeName(r));
        return names;
    }
    int RowOf(const QString &name) { return Rows().indexOf(name); }
    // A point on the row's caption in the tree's viewport.
    QPoint RowPoint(int row)
    {
        const QRect r = pane->tree()->visualRect(pane->record()->index(row, 0));
        return QPoint(r.left() + std::min(60, r.width() / 2), r.center().y());
    }
    // Drags the selected rows with the X pointer from the row to the point
    // of the tree's viewport; false when no drag started or it did not end.
    bool DragRows(int from, QPoint to)
    {
        QTreeView *t = pane->tree();
        return ui_x_drag(t->viewport(), t, RowPoint(from), to);
    }

private slots:
    void DraggedRowsMoveIntoTheGroup()
    {
        char b[5286];
        if (access(jvm_dll_path(b, sizeof b), R_OK) != 0)
            QSKIP("no Java runtime");
        if (!ui_x_available())
            QSKIP("no xdotool");
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "project_drag_xwm_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        char tmpl[] = "/tmp/korva_projdragXXXXXX";
        QVERIFY(mkdtemp(tmpl));
        const QString dir = QString::fromLatin1(tmpl);
        for (const char *f : {"a.do", "b.do", "c.do", "auto.dta"}) {
            QFile file(dir + "/" + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        CKrProjectManager manager;
        pane = &manager;
        QCOMPARE(pane->NewProject(dir + "/study.krpr"), 0);
        const int id = pane->project->id;
        const int code = pane->project->AddNewGroup(0, "code");
        for (const char *f : {"a.do", "b.do", "c.do"})
            java_projects_addNodeAt(id, code, f, PROJ_NODE_FILE, (dir + "/" + f).toStdString(), -1, 0);
        const int data = pane->project->AddNewGroup(0, "data");
        java_projects_addNodeAt(id, data, "auto.dta", PROJ_NODE_FILE, (dir + "/auto.dta").toStdString(), -1, 0);
        pane->RefreshTree();
        QCOMPARE(Rows(), QStringList({"study", "code", "a.do", "b.do", "c.do", "data", "auto.dta"}));
        pane->resize(400, 400);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane, 20000));
        QVERIFY(QTest::qWaitForWindowActive(pane, 20000));
        // a.do and b.do dragged onto the data group.
        pane->SelectRows({RowOf("a.do"), RowOf("b.do")});
        QVERIFY(DragRows(RowOf("a.do"), RowPoint(RowOf("data"))));
        QVERIFY(QTest::qWaitFor([&] { return RowOf("a.do") > RowOf("data"); }, 20000));
        QCOMPARE(Rows(), QStringList({"study", "code", "c.do", "data", "auto.dta", "a.do", "b.do"}));
        QCOMPARE(pane->SelectedRows().size(), size_t(2));
        qt_keep_picture(pane, "projmanager_drag_xwm.png");
        // c.do released below the last row stays.
        pane->SelectRows({RowOf("c.do")});
        const QRect last = pane->tree()->visualRect(pane->record()->index(pane->record()->rowCount() - 1, 0));
        QVERIFY(last.bottom() + 40 < pane->tree()->viewport()->height());
        const QStringList before = Rows();
        QVERIFY(DragRows(RowOf("c.do"), QPoint(RowPoint(0).x(), last.bottom() + 30)));
        QTest::qWait(0);
        QCOMPARE(Rows(), before);
        pane->hide();
        pane->CloseProject(true);
        pane = nullptr;
        std::system(("rm -rf '" + dir.toStdString() + "'").c_str());
    }
};

QTEST_MAIN(ProjectDragXwmTest)
#include "project_drag_xwm_test.moc"
