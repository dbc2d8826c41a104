// The graph window's Open and Undo as a user reaches them under a window
// manager: File > Open with two graph files typed into the file chooser
// (from another folder than the working one) submits one visible
// `graph use` line per file in the order chosen, and the working folder
// is the one it was; Cancel submits nothing; while editing Open is greyed.
// Ctrl+Z sends its line hidden below the editor's debug level 3 and
// visible at 3.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <string>

#include "include/korva/host/graph_editor.h"
#include "kernel/graphics/device/gr_device.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_command_ids.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_view.h"

namespace {

QTemporaryDir root;
QString work, files;

}  // namespace

class GraphOpenUndoXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        work = root.path() + "/work";
        files = root.path() + "/graphs";
        QVERIFY(QDir().mkpath(work) && QDir().mkpath(files));
        for (const char *name : {"a.gph", "b.gph"}) {
            QFile f(files + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir::setCurrent(work));
        QVERIFY(desktop_start_shown(false));
        QVERIFY(graph_classes_first(
            "gouclasses",
            {{"gougraph.class",
              "class gougraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n}\n"
              "program OpenEditor\nend\n"
              "program BrowserOpen\nend\n"
              "program ModeChange\nend\n"},
             {"gouglobal.class", "class gouglobal {\n  string edit_graph = \"\"\n}\n"}}));
        QCOMPARE(qt_run("._Gr_Global = .gouglobal.new"), 0);
    }
    void openAndUndo();
    void cleanupTestCase() { graph_close_windows(); }
};

void GraphOpenUndoXwmTest::openAndUndo()
{
    gr_device *dev = graph_draw_object("gou", "gougraph");
    QVERIFY(dev);
    QTRY_VERIFY(desktop_shown<GraphFrame>());
    GraphFrame *g = desktop_shown<GraphFrame>();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());

    // The chooser answered by typing into its file name box.
    const auto open_typing = [&](const QString &typed) {
        return desktop_observe([&] { QVERIFY(graph_choose_item(g, "File", "Open")); },
                               [&](QWidget *w) {
                                   auto *f = qobject_cast<QFileDialog *>(w);
                                   if (!f) {
                                       w->close();
                                       return;
                                   }
                                   if (typed.isEmpty()) {
                                       QTest::keyClick(f, Qt::Key_Escape);
                                       return;
                                   }
                                   auto *edit = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                                   QVERIFY(edit);
                                   QTest::mouseClick(edit, Qt::LeftButton);
                                   QTest::keyClicks(edit, typed);
                                   QTest::keyClick(edit, Qt::Key_Return);
                               });
    };
    desktop_effect e = open_typing(QStringLiteral("\"%1/b.gph\" \"%1/a.gph\"").arg(files));
    QVERIFY2(
        e.text().contains(QLatin1String("modal GuiFileChooser")) || e.text().contains(QLatin1String("QFileDialog")),
        qPrintable(e.text()));
    const std::string want =
        "graph use `\"" + files.toStdString() + "/b.gph\"'\rgraph use `\"" + files.toStdString() + "/a.gph\"'\r";
    QCOMPARE(QString::fromStdString(e.keys), QString::fromStdString(want));
    QCOMPARE(QDir::currentPath(), work);
    e = open_typing(QString());
    QCOMPARE(QString::fromStdString(e.keys), QString());

    // Editing: Open is greyed on the bar and in the menu.
    QCOMPARE(qt_run("._Gr_Global.edit_graph = \"gou\""), 0);
    QVERIFY(graph_choose_item(g, "File", "Start Graph Editor"));
    QTRY_VERIFY(g->m_bEditing);
    QTRY_VERIFY(!g->barAction(GRAPH_CMD_FILE_OPEN)->isEnabled());
    QVERIFY(!g->menuAction(GRAPH_CMD_FILE_OPEN)->isEnabled());

    // Ctrl+Z at debug levels 0 and 3.
    dev->ged_undo_ok = 1;
    GraphView *view = g->GetActiveGraphView();
    QVERIFY(view);
    QTRY_VERIFY(g->menuAction(GRAPH_CMD_UNDO)->isEnabled());
    for (const auto &[level, line] : {std::pair<int, std::string>{0, "\xFFgr_undo\r"}, {3, "gr_undo\r"}}) {
        QCOMPARE(qt_run("_gedi debug " + std::to_string(level)), 0);
        qt_keys_drained();
        g->activateWindow();
        QTRY_VERIFY(g->isActiveWindow());
        std::string keys;
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY2((keys += qt_keys_drained(), keys.find("gr_undo") != std::string::npos), keys.c_str());
        QCOMPARE(QString::fromLatin1(keys.c_str()), QString::fromLatin1(line.c_str()));
    }
    QCOMPARE(qt_run("_gedi debug 0"), 0);
    qt_keep_screen(g, QStringLiteral("graph_open_undo.png"));
}

QTEST_MAIN(GraphOpenUndoXwmTest)
#include "graph_open_undo_xwm_test.moc"
