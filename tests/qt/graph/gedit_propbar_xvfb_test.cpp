// The Object properties bar on a real X server: a graph frame in edit mode
// whose selection `_gedi toolbar` reports as a scatter plot shows the
// plot's row of lists, each beside its caption and standing on the plot's
// style, and the More button; the picture is kept for a look.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <fstream>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/graph/graph_qt_fixture.h"
#include "ui/graph/gedit_mode.h"
#include "ui/graph/gedit_propbar.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_render.h"

namespace {

// Static storage keeps the buffer valid after initTestCase returns, since later slots go on
// running commands in the session started with it.
char ring[1 << 16];

}  // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, so the bar test can count on the class
// and style files, the search path and the installed graph hooks being in place.
class GeditPropbarXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        std::string classes;
        QVERIFY(graph_qt_start(ring, sizeof ring, &classes));
        set_shared.graphics = 1;
        // The graph the editor's bridge talks to.
        std::ofstream(classes + "/tgglobal.class") << "class tgglobal {\n  string current_graph = \"g1\"\n"
                                                      "  string edit_graph = \"g1\"\n}\n";
        std::ofstream(classes + "/txbar.class") << "class txbar {\n  double dirty = 0\n}\n";
        // Each row gives a file stem, a sequence number and a label, so the second row becomes
        // color-navy.style with sequence 2 and label "Navy". The styledex values of 2 set later
        // pick that row and symbolsize-large.
        const char *styles[][3] = {{"color-red", "1", "Red"}, {"color-navy", "2", "Navy"},
                                   {"symbolsize-small", "1", "Small"}, {"symbolsize-large", "2", "Large"}};
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete on disk before any command reads it.
        for (const auto &s : styles)
            std::ofstream(classes + "/" + s[0] + ".style") << "sequence " << s[1] << "\nlabel \"" << s[2] << "\"\n";
        adopath_init();
        sysdirs.macro_ready = true;
        // The test's folder stands ahead of BASE so that its own small classes and styles are
        // found first.
        mac_store("S_ADO", (classes + ";BASE").c_str());
        graph_render_install();
        graph_frame_install();
    }

    void theScatterBarShows()
    {
        QCOMPARE(qt_run("gdi init 6 4 255 255 255"), 0);
        QCOMPARE(qt_run("gdi line 100 100 20000 20000"), 0);
        QCOMPARE(qt_run("gdi end"), 0);
        QApplication::processEvents();
        gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
        QVERIFY(dev && dev->win_view);
        // The window was found by an empty name; it now takes the name that tgglobal gives as
        // current_graph and edit_graph, and that the .g1 object carries.
        std::snprintf(dev->name, sizeof dev->name, "g1");
        QCOMPARE(qt_run("._Gr_Global = .tgglobal.new"), 0);
        QCOMPARE(qt_run(".g1 = .txbar.new"), 0);
        // Order matters: a parent has to be declared before its members, down to the three
        // styledex numbers.
        for (const char *l : {".g1.Declare p = .null.new", ".g1.p.Declare style = .null.new",
                              ".g1.p.style.Declare marker = .null.new", ".g1.p.style.marker.Declare fillcolor = .null.new",
                              ".g1.p.style.marker.Declare linestyle = .null.new",
                              ".g1.p.style.marker.linestyle.Declare color = .null.new",
                              ".g1.p.style.marker.Declare size = .null.new",
                              ".g1.p.style.marker.fillcolor.Declare double styledex = 2",
                              ".g1.p.style.marker.linestyle.color.Declare double styledex = 2",
                              ".g1.p.style.marker.size.Declare double styledex = 2"})
            QCOMPARE(qt_run(l), 0);
        GraphFrame *frame = GraphFrame::frames().front();
        frame->SetEditMode(1, 0);
        // The width leaves room for the whole row; a QToolBar hides what does not fit behind its
        // extension button, and the visibility checks would then fail.
        frame->resize(1400, 600);
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCOMPARE(qt_run("_gedi toolbar scatter .g1.p"), 0);
        QTest::qWait(100);
        QToolBar *bar = frame->objectBar();
        QVERIFY(bar->isVisible());
        QComboBox *colour = nullptr, *size = nullptr;
        // The boxes are told apart by their commandId property; one that is missing stays null and
        // fails the check below before it is used.
        for (auto *c : bar->findChildren<QComboBox *>()) {
            if (c->property("commandId").toInt() == 32940) colour = c;
            if (c->property("commandId").toInt() == 32938) size = c;
        }
        QVERIFY(colour && colour->isVisible() && size && size->isVisible());
        QCOMPARE(colour->currentText(), QString("Navy"));
        QCOMPARE(size->currentText(), QString("Large"));
        // The lists sit on the bar, each after its caption, left to right.
        const QRect in_bar = bar->rect();
        QVERIFY(in_bar.contains(colour->geometry()) && in_bar.contains(size->geometry()));
        QVERIFY(colour->geometry().right() < size->geometry().left());
        // Touching counts as left of: a label at x 10, 50 wide, has right() 59 and passes for a
        // list at 60. The size caption lies further right and is not counted.
        int captions_left_of_colour = 0;
        for (auto *l : bar->findChildren<QLabel *>())
            if (l->isVisible() && l->geometry().right() <= colour->geometry().left()) ++captions_left_of_colour;
        QVERIFY(captions_left_of_colour >= 2);  // the plot type's and the colour's
        QToolButton *more = nullptr;
        for (auto *b : bar->findChildren<QToolButton *>())
            if (b->property("commandId").toInt() == 32941) more = b;
        QVERIFY(more && more->isVisible() && more->geometry().left() > size->geometry().right());
        // A failed QVERIFY or QCOMPARE returns from the slot, so the picture is kept only when the
        // checks above have passed.
        qt_keep_picture(bar, "gedit_propbar_scatter.png");
        qt_keys_drained();
    }

    void cleanupTestCase()
    {
        for (GraphFrame *f : GraphFrame::frames()) delete f;
        QApplication::processEvents();
    }
};

QTEST_MAIN(GeditPropbarXvfbTest)
#include "gedit_propbar_xvfb_test.moc"
