// The do-file editor's Tools > Show in Viewer chosen with the mouse, on
// Xvfb with a window manager, while the Viewer it loads into is minimised
// (through the window manager, as a user minimises it): the Viewer comes
// back on screen, in front. A picture of it is kept.
#include <QtTest>

#include <QFile>
#include <QMenuBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/viewer/viewer_frame.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class ShowInViewerXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void restoresAMinimisedViewer();
    void cleanupTestCase()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

void ShowInViewerXwmTest::restoresAMinimisedViewer()
{
    const QString path = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QStringLiteral("/shown.do");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("display \"shown in the viewer\"\n");
    }
    // A Viewer, minimised by the window manager.
    QVERIFY(ui_click_menu_path(frame->menuBar(), {"Help", "Contents"}));
    QTRY_VERIFY_WITH_TIMEOUT(desktop_shown<ViewerFrame>(), 20000);
    QPointer<ViewerFrame> v = desktop_shown<ViewerFrame>();
    QVERIFY(QTest::qWaitForWindowExposed(v));
    // The window manager frames the window first: a minimise asked of a
    // window it has not taken on yet is lost, so it is asked again until
    // the window is minimised.
    int left = 0, right = 0, top = 0;
    QTRY_VERIFY_WITH_TIMEOUT(ui_x_frame_extents(v, &left, &right, &top), 20000);
    for (int k = 0; k < 10 && !v->isMinimized(); ++k) {
        QVERIFY(ui_xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(v->winId())}));
        (void)QTest::qWaitFor([&v] { return v->isMinimized(); }, 2000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(v->isMinimized(), 20000);

    // The do-file in the editor, and Tools > Show in Viewer clicked.
    qt_run_typed(("doedit \"" + path + "\"").toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(desktop_shown<CDoEditor>(), 20000);
    CDoEditor *ed = desktop_shown<CDoEditor>();
    ed->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(ed->isActiveWindow(), 20000);
    QVERIFY(ui_click_menu_path(ed->menuBar(), {"Tools", "Show in Viewer"}));
    QTRY_VERIFY2_WITH_TIMEOUT(v && !v->isMinimized() && v->isVisible(), "the Viewer stayed minimised", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(v->isActiveWindow(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(v->windowHandle()->isExposed(), 20000);
    qt_keep_picture(v, QStringLiteral("show_in_viewer.png"));
}

QTEST_MAIN(ShowInViewerXwmTest)
#include "show_in_viewer_xwm_test.moc"
