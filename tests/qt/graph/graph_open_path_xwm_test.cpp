// A graph file opened into the graph window gives its graph's document
// that file, and only that graph: files dropped on the window whose open
// fails (not a graph file, gone) leave their paths to no other graph, so a
// graph drawn afterwards is titled by its name alone and its Save asks for
// a file instead of writing over the file that failed to open.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/interp/core/host_services.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_frame.h"

namespace {

QTemporaryDir dir;

QString file(const char *name) { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

// The queued lines run as the prompt runs them, each followed by its prompt.
void run_queued() { qt_run_queued_lines([] { host_review_command_done(0); }); }

// The tabs' titles of the graph window, in the order they were opened.
QStringList titles(GraphFrame *g)
{
    QStringList out;
    for (GraphChild *c : g->children())
        out << c->windowTitle();
    return out;
}

// The document's file of the first tab whose title starts so.
QString path_of(GraphFrame *g, const QString &title)
{
    for (GraphChild *c : g->children())
        if (c->windowTitle().startsWith(title) && c->document())
            return c->document()->pathName();
    return QStringLiteral("<no tab %1>").arg(title);
}

}  // namespace

class GraphOpenPathXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(dir.isValid());
        QVERIFY(desktop_start_shown(false));
        QVERIFY(graph_classes_first("gopclasses", {{"gopglobal.class", "class gopglobal {\n  string current_graph = "
                                                                        "\"\"\n}\n"}}));
        QCOMPARE(qt_run("._Gr_Global = .gopglobal.new"), 0);
        // A graph file to open, and one that only has the name of one.
        QVERIFY(graph_draw_object("gop1", "gopglobal"));
        QCOMPARE(qt_run(("graph save `\"" + file("good.gph").toStdString() + "\"'").c_str()), 0);
        QFile bad(file("bad.gph"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a graph\n");
        bad.close();
        QTRY_VERIFY(desktop_shown<GraphFrame>());
    }

    void eachOpenedFileGoesToItsOwnGraphOnly_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("opened");   // the tab of the file that opens, empty: none
        QTest::newRow("a file that is no graph, then one that is")
            << QStringList{file("bad.gph"), file("good.gph")} << "good.gph (";
        QTest::newRow("a file that is no graph alone") << QStringList{file("bad.gph")} << QString();
        QTest::newRow("a file gone before its turn, then a graph file")
            << QStringList{file("gone.gph"), file("good.gph")} << "good.gph (";
    }

    void eachOpenedFileGoesToItsOwnGraphOnly()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, opened);
        static int row = 0;
        ++row;
        GraphFrame *g = desktop_shown<GraphFrame>();
        QVERIFY(g);
        QVERIFY(ui_x_activate(g));
        QVERIFY(ui_drop_files(g, dropped));
        run_queued();
        if (!opened.isEmpty())
            QCOMPARE(path_of(g, opened), file("good.gph"));
        // A graph drawn by a typed command afterwards: its own name only.
        const QString name = QStringLiteral("gnew%1").arg(row);
        QVERIFY(desktop_x_type_command(QStringLiteral("._Gr_Global.current_graph = \"%1\"").arg(name)));
        QVERIFY(desktop_x_type_command(QStringLiteral("gdi init 6 4 255 255 255, live")));
        QVERIFY(desktop_x_type_command(QStringLiteral("gdi end")));
        QTRY_VERIFY2(titles(g).contains(name), qPrintable(titles(g).join(" | ")));
        QCOMPARE(path_of(g, name), QString());
        qt_keep_picture(g, QStringLiteral("graph_open_path_%1.png").arg(row));
        qt_keys_drained();
    }

    void cleanupTestCase() { graph_close_windows(); }
};

QTEST_MAIN(GraphOpenPathXwmTest)
#include "graph_open_path_xwm_test.moc"
