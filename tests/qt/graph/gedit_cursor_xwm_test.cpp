// The pointer's cursor over a graph in the editor, with the pointer moved
// and the button pressed through the X server: the four-way cursor over a
// selected line stays while the pointer rests on it and through a drag held
// still (the frame's own cursor comes back only once the pointer moves off
// the line, or the tool changes), and the tools' cursors follow their keys.
#include <QtTest>

#include <functional>

#include "include/korva/host/graph_editor.h"
#include "kernel/graphics/device/gr_device.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/gedit_geom.h"
#include "ui/graph/gedit_mouse.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_view.h"

namespace {

gr_device *dev = nullptr;
GraphFrame *frame = nullptr;

GraphView *view() { return frame ? frame->GetActiveGraphView() : nullptr; }

// A point of the selected line, as far along it as asked (0 to 1), that
// the view's hit test puts on the segment.
QPoint on_line(double along)
{
    const gedit_space s = gedit_space_of(dev, view()->width(), view()->height());
    const gedit_selection sel = gedit_selection_of(dev);
    const QPoint a = gedit_corner1(s, sel), b = gedit_corner2(s, sel);
    const int x = a.x() + int((b.x() - a.x()) * along);
    for (int y = std::min(a.y(), b.y()); y <= std::max(a.y(), b.y()); ++y)
        if (gedit_hit_segment(a, b, QPoint(x, y)))
            return QPoint(x, y);
    return QPoint(-1, -1);
}

bool pointer_at(QPoint p) { return ui_x_pointer_to(ui_x_screen_point(view(), p)); }

// Longer than the frame's refresh of its controls and cursors.
void rest() { QTest::qWait(700); }

}  // namespace

class GeditCursorXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(desktop_start_shown(false));
        // The graph's LeftClick selects a draggable line; the other
        // requests of the editor are answered with nothing.
        QVERIFY(graph_classes_first(
            "gcurclasses",
            {{"gcurgraph.class", "class gcurgraph {\n  double dirty = 0\n}\n"
                                 "program OpenEditor\nend\nprogram BrowserOpen\nend\nprogram ModeChange\nend\n"
                                 "program Dimensions\nend\nprogram SetRightMenu\nend\nprogram ButtonUp\nend\n"
                                 "program LeftClick\n  global GCURLOG `\"$GCURLOG|`0'\"'\n  _gedi mode 1\n  _gedi dragable 1\n"
                                 "  _gedi extent line .gcur 4000 4000 28000 20000\nend\n"},
             {"gcurglobal.class", "class gcurglobal {\n  string current_graph = \"\"\n  string edit_graph = \"\"\n}\n"}}));
        QCOMPARE(qt_run("._Gr_Global = .gcurglobal.new"), 0);
        dev = graph_draw_object("gcur", "gcurgraph");
        QVERIFY(dev);
        QTRY_VERIFY(desktop_shown<GraphFrame>());
        frame = desktop_shown<GraphFrame>();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QVERIFY(ui_x_activate(frame));
        // The bridge's requests go to the graph being edited.
        QCOMPARE(qt_run("._Gr_Global.edit_graph = \"gcur\""), 0);
        QCOMPARE(qt_run("._Gr_Global.current_graph = \"gcur\""), 0);
        QVERIFY(graph_choose_item(frame, "File", "Start Graph Editor"));
        QTRY_COMPARE(frame->m_bEditing, 1);
        QVERIFY(view());
        // A click away from the line selects it.
        QVERIFY(ui_x_click(view(), QPoint(view()->width() / 2, 3)));
        QTRY_VERIFY2(host_graph_editor_extent_valid(dev), mac_value("GCURLOG"));
        QVERIFY(on_line(0.5).x() >= 0);
    }

    void theCursorStaysAsTheGestureSetIt_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("shape");
        QTest::newRow("resting on the selected line") << "rest on line" << int(Qt::SizeAllCursor);
        QTest::newRow("moved off the line after it") << "on then off" << int(Qt::ArrowCursor);
        QTest::newRow("dragging the line, held still") << "drag held" << int(Qt::SizeAllCursor);
        QTest::newRow("Add Line's key") << "ctrl+l" << int(Qt::CrossCursor);
        QTest::newRow("Add Text's key") << "ctrl+t" << int(Qt::IBeamCursor);
        QTest::newRow("Pointer's key") << "ctrl+k" << int(Qt::ArrowCursor);
    }

    void theCursorStaysAsTheGestureSetIt()
    {
        QFETCH(QString, gesture);
        QFETCH(int, shape);
        GraphView *v = view();
        QVERIFY(v);
        const QPoint mid = on_line(0.5), near = on_line(0.55);
        if (gesture == "rest on line") {
            QVERIFY(pointer_at(mid - QPoint(0, 40)) && pointer_at(mid));
        } else if (gesture == "on then off") {
            QVERIFY(pointer_at(mid));
            QTRY_COMPARE(int(v->cursor().shape()), int(Qt::SizeAllCursor));
            QVERIFY(pointer_at(mid + QPoint(0, 40)));
        } else if (gesture == "drag held") {
            QVERIFY(pointer_at(mid));
            QVERIFY(ui_xdotool({"mousedown", "1"}));
            QVERIFY(pointer_at(near));
            QVERIFY(pointer_at(near + QPoint(12, 0)));
            QTRY_VERIFY(host_graph_editor_dragging(dev));
        } else {
            QVERIFY(pointer_at(mid + QPoint(0, 40)));
            QVERIFY(ui_x_keys({gesture}));
        }
        rest();
        const int seen = int(v->cursor().shape());
        if (gesture == "drag held")
            QVERIFY(ui_xdotool({"mouseup", "1"}));
        QCOMPARE(seen, shape);
        qt_keys_drained();
    }

    void cleanupTestCase() { graph_close_windows(); }
};

QTEST_MAIN(GeditCursorXwmTest)
#include "gedit_cursor_xwm_test.moc"
