// The main window's menu bar and toolbar on a real X server: the kernel
// started as korva-gui starts it, the bar's menus drawn left to right in
// their order with their captions in the pixels, the File menu opened, and
// the toolbar's buttons drawn with Break off at the prompt and on while a
// command runs.
#include <QtTest>

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>

#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/app/gui_pump.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"

namespace {

int start_kernel()
{
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    static char arg0[] = "korva-gui", arg1[] = "-q";
    static char *argv[] = {arg0, arg1, nullptr};
    return kernel_init(2, argv);
}

// Pixels in the rectangle that stand out from the colour at the point (by
// more than contrast, summed over the channels).
int ink(const QImage &img, const QRect &r, QPoint bg_at, int contrast = 150)
{
    const QRgb bg = img.pixel(bg_at);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) + std::abs(qBlue(p) - qBlue(bg)) > contrast;
        }
    return n;
}

}  // namespace

class MainMenuXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(start_kernel() >= 0);
        // In the program's order: the pump, the services, then the frame.
        gui_pump_install();
        gui_services_install();
    }
    void barAndToolbarDrawn();
};

void MainMenuXvfbTest::barAndToolbarDrawn()
{
    CMainFrame *f = main_frame_create();
    QVERIFY(f);
    gui_build_main_menu(f);
    f->resize(1400, 900);
    app_link.prepare_startup(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCoreApplication::processEvents();

    // The menus left to right in their order, each caption drawn.
    QMenuBar *bar = f->menuBar();
    QVERIFY(bar->isVisible());
    const QImage bar_shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QList<QAction *> tops = bar->actions();
    QCOMPARE(tops.size(), 8);
    int last_right = -1;
    QRect help;
    for (QAction *a : tops) {
        const QRect g = bar->actionGeometry(a);
        QVERIFY2(g.left() > last_right, qPrintable(a->text()));
        last_right = g.right();
        help = g;
        // A menu with no items shows its caption greyed: drawn, in less ink.
        QVERIFY2(ink(bar_shot, g, QPoint(bar->width() - 4, bar->height() / 2), a->isEnabled() ? 150 : 40) > 15,
                 qPrintable(a->text()));
    }
    QCOMPARE(tops.first()->text(), gui_text_menu("FILE"));
    QCOMPARE(tops.last()->text(), gui_text_menu("HELP"));
    // Nothing is drawn past Help.
    const QRect after(help.right() + 8, 2, 60, bar->height() - 4);
    QCOMPARE(ink(bar_shot, after, QPoint(bar->width() - 4, bar->height() / 2)), 0);

    // The toolbar under the bar, its buttons in order and drawn.
    QToolBar *tb = f->StandardToolBar();
    QVERIFY(tb->isVisible());
    QVERIFY(tb->mapTo(f, QPoint(0, 0)).y() >= bar->geometry().bottom());
    const QImage tb_shot = tb->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int x = -1;
    for (const toolbar_button &b : main_toolbar_layout()) {
        if (!b.id)
            continue;
        auto *button = qobject_cast<CKrToolBar *>(tb)->ButtonAction(b.id);
        QWidget *w = tb->widgetForAction(button);
        QVERIFY(w && w->isVisible());
        QVERIFY(w->geometry().left() > x);
        x = w->geometry().left();
        QVERIFY2(ink(tb_shot, w->geometry().adjusted(2, 2, -2, -2), QPoint(tb->width() - 3, tb->height() / 2)) > 10,
                 qPrintable(QString::number(b.id)));
    }
    // Break: off at the prompt, on while a command polls.
    QAction *brk = qobject_cast<CKrToolBar *>(tb)->ButtonAction(CMD_TB_BREAK);
    kbd_ring.waiting = 1;
    app_idle(0);
    QVERIFY(!brk->isEnabled());
    kbd_ring.waiting = 0;
    app_pump(0);
    QVERIFY(brk->isEnabled());
    app_idle(0);
    QVERIFY(!brk->isEnabled());
    qt_keep_picture(f, QStringLiteral("main_menu_frame.png"));

    // The File menu opened under its caption.
    QMenu *file = tops.first()->menu();
    bar->setActiveAction(tops.first());
    QTRY_VERIFY(file->isVisible());
    QVERIFY(file->geometry().top() >= bar->mapToGlobal(QPoint(0, 0)).y());
    const QImage file_shot = file->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QAction *open = main_menu_find(CMD_FILE_OPEN);
    QAction *exit = main_menu_find(CMD_FILE_EXIT);
    QVERIFY(file->actionGeometry(open).top() < file->actionGeometry(exit).top());
    QVERIFY(ink(file_shot, file->actionGeometry(open), QPoint(file->width() - 4, file->actionGeometry(open).center().y())) > 15);
    file_shot.save(qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + "/main_menu_file.png");
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    file_shot.save(QStringLiteral("/tmp/shots/main_menu_file.png"));
    file->hide();
    main_frame_destroy();
}

QTEST_MAIN(MainMenuXvfbTest)
#include "main_menu_xvfb_test.moc"
