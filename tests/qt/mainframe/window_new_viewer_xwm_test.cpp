// Window > Viewer > New Viewer, chosen through the X server with the
// pointer and with the keys under a window manager, opens one Viewer page
// showing the advice topic: the item's command is handled once, not by the
// window layer's topic handler and then again by the main window's list.
#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/main_windows.h"
#include "ui/viewer/viewer_frame.h"

namespace {

CMainFrame *frame = nullptr;

QStringList viewer_pages()
{
    QStringList out;
    for (QWidget *w : main_viewer_windows()) {
        auto *v = qobject_cast<ViewerView *>(w);
        if (ViewerFrame *f = v ? v->frame() : nullptr)
            out << f->tabs->tabText(f->tabs->indexOf(v));
    }
    return out;
}

}  // namespace

class WindowNewViewerXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void newViewer_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("pointer") << false;
        QTest::newRow("keys") << true;
    }
    void newViewer()
    {
        QFETCH(bool, keyboard);
        frame->activateWindow();
        frame->raise();
        QTRY_VERIFY(frame->isActiveWindow());
        QTest::mouseClick(gui_command_window()->viewport(), Qt::LeftButton);
        const QStringList before = viewer_pages();
        const QStringList path{QStringLiteral("Window"), QStringLiteral("Viewer"), QStringLiteral("New Viewer")};
        QVERIFY(keyboard ? ui_x_key_menu_path(frame->menuBar(), path) : ui_x_click_menu_path(frame->menuBar(), path));
        ui_close_menus();
        // Both pages, where there were two, come from the one command, so
        // the first one seen means the command has been handled whole.
        QTRY_VERIFY_WITH_TIMEOUT(viewer_pages().size() > before.size(), 20000);
        QApplication::processEvents();
        const QStringList after = viewer_pages();
        QCOMPARE(after.size(), before.size() + 1);
        QVERIFY2(after.last().contains(QStringLiteral("advice")), qPrintable(after.join(QLatin1Char('|'))));
        QWidget *page = main_viewer_windows().back();
        qt_keep_picture(page, QStringLiteral("window_new_viewer_%1.png").arg(keyboard ? "keys" : "pointer"));
    }
};

QTEST_MAIN(WindowNewViewerXwmTest)
#include "window_new_viewer_xwm_test.moc"
