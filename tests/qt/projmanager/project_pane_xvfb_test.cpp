// The project manager pane and its properties pane on a real X server: a
// project with groups and files drawn as a tree (lines, expand buttons,
// icons, a missing file in red), kept as a picture to look at, and the
// red of the missing file found in the pixels. Skipped without a Java
// runtime.
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QTreeView>

#include <unistd.h>

#include <cstdlib>

#include "kernel/winhost/window/kernel_main.h"
#include "kernel/java/jvm.h"
#include "kernel/java/proj_model.h"
#include "tests/qt/qt_test_util.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_properties.h"
#include "ui/projmanager/project_tree.h"

class ProjectPaneXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void PaneShowsTheTree()
    {
        char b[5286];
        if (access(jvm_dll_path(b, sizeof b), R_OK) != 0)
            QSKIP("no Java runtime");
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "project_pane_xvfb_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        char tmpl[] = "/tmp/korva_projshotXXXXXX";
        QVERIFY(mkdtemp(tmpl));
        const QString dir = QString::fromLatin1(tmpl);
        for (const char *f : {"analysis.do", "clean.do", "auto.dta", "scatter.gph"}) {
            QFile file(dir + "/" + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QWidget host;
        auto *layout = new QHBoxLayout(&host);
        auto *pane = new CKrProjectManager(&host);
        auto *props = new CProjPropertiesPane(&host);
        pane->propertiesPane = props;
        layout->addWidget(pane, 1);
        layout->addWidget(props, 1);
        host.resize(720, 360);
        QCOMPARE(pane->NewProject(dir + "/thesis.krpr"), 0);
        const int id = pane->project->id;
        const int code = pane->project->AddNewGroup(0, "Do-files");
        java_projects_addNodeAt(id, code, "analysis.do", PROJ_NODE_FILE, (dir + "/analysis.do").toStdString(), -1, 0);
        java_projects_addNodeAt(id, code, "clean.do", PROJ_NODE_FILE, (dir + "/clean.do").toStdString(), -1, 0);
        java_projects_addNodeAt(id, code, "lost.do", PROJ_NODE_FILE, (dir + "/lost.do").toStdString(), -1, 0);
        const int data = pane->project->AddNewGroup(0, "Data and graphs");
        java_projects_addNodeAt(id, data, "auto.dta", PROJ_NODE_FILE, (dir + "/auto.dta").toStdString(), -1, 0);
        java_projects_addNodeAt(id, data, "scatter.gph", PROJ_NODE_FILE, (dir + "/scatter.gph").toStdString(), -1, 0);
        pane->project->AddNewGroup(0, "Notes");
        pane->RefreshTree();
        QCOMPARE(pane->record()->rowCount(), 9);
        pane->SelectRows({2});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::qWait(200);
        qt_keep_picture(pane, "projmanager_pane_xvfb.png");
        // The missing file's row holds the red of its text.
        const QImage shot = pane->tree()->viewport()->grab().toImage();
        const QRect lost = pane->tree()->visualRect(pane->record()->index(4, 0));
        int red = 0;
        for (int y = lost.top(); y <= lost.bottom(); ++y)
            for (int x = lost.left(); x < std::min(lost.right(), shot.width()); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++red;
            }
        QVERIFY(red > 10);
        // The row of a file that exists has none.
        const QRect fine = pane->tree()->visualRect(pane->record()->index(3, 0));
        int other = 0;
        for (int y = fine.top(); y <= fine.bottom(); ++y)
            for (int x = fine.left(); x < std::min(fine.right(), shot.width()); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++other;
            }
        QCOMPARE(other, 0);
        pane->CloseProject(true);
        std::system(("rm -rf '" + dir.toStdString() + "'").c_str());
    }
};

QTEST_MAIN(ProjectPaneXvfbTest)
#include "project_pane_xvfb_test.moc"
