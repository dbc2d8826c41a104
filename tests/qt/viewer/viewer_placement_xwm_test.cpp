// Where a new Viewer frame comes up under a window manager after the last
// one was closed in a given show state: a frame closed while minimised
// leaves a placement that the next frame takes, and that frame is shown
// on the screen as a user can reach it (the window manager's WM_STATE
// Normal), not as an icon.
#include <QApplication>
#include <QtTest>

#include "tests/qt/user_input.h"
#include "tests/qt/viewer/viewer_fixture.h"

namespace {

// The window manager's word on a top-level window: its WM_STATE line.
QString wm_state(QWidget *w) { return ui_x_prop(w->winId(), QStringLiteral("WM_STATE")); }

ViewerFrame *open_page(const char *topic)
{
    viewer_tw *w = textwin_new_viewer();
    if (!w || !viewer_open_topic(w, topic, 12)) return nullptr;
    return static_cast<ViewerFrame *>(w->frame);
}

}  // namespace

class ViewerPlacementXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        QVERIFY(viewer_test_start());
    }
    void cleanupTestCase() { viewer_close_everything(); }

    void nextFrameAfterAClose_data()
    {
        QTest::addColumn<QString>("how");   // what the user did to the last frame
        QTest::newRow("minimised") << "windowminimize";
        QTest::newRow("left as it was") << "";
    }
    void nextFrameAfterAClose()
    {
        QFETCH(QString, how);
        viewer_close_everything();
        ViewerFrame *f = open_page("t1");
        QVERIFY(f);
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QTRY_VERIFY_WITH_TIMEOUT(wm_state(f).contains(QLatin1String("Normal")), 10000);
        const QString id = QString::number(f->winId());
        if (how == QLatin1String("windowminimize")) {
            QVERIFY(ui_xdotool({how, id}));
            QTRY_VERIFY_WITH_TIMEOUT(wm_state(f).contains(QLatin1String("Iconic")), 10000);
        }
        // The frame closes as every Viewer does at "window manage close
        // viewer _all" and at exit.
        viewer_close_everything();
        ViewerFrame *next = open_page("t2");
        QVERIFY(next);
        QVERIFY(next != f);
        QVERIFY(QTest::qWaitForWindowExposed(next));
        QTRY_VERIFY_WITH_TIMEOUT(wm_state(next).contains(QLatin1String("Normal")), 10000);
        QVERIFY2(!wm_state(next).contains(QLatin1String("Iconic")), qPrintable(wm_state(next)));
        QVERIFY(!next->isMinimized());
        qt_keep_picture(next, QStringLiteral("viewer_placement_%1.png").arg(how.isEmpty() ? "normal" : how));
    }
};

QTEST_MAIN(ViewerPlacementXwmTest)
#include "viewer_placement_xwm_test.moc"
