// A `window menu` item on a real X server: the kernel started as korva-gui
// starts it, the item added by the command found in the main window's
// widget tree under User, the User menu opened with the item drawn in it,
// and the item picked with the keyboard running its command.
#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdlib>
#include <string>

#include "kernel/winhost/window/kernel_main.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/menu_table.h"
#include "ui/app/gui_pump.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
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

// Pixels in the rectangle that stand out from the colour at the point.
int ink(const QImage &img, const QRect &r, QPoint bg_at)
{
    const QRgb bg = img.pixel(bg_at);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) + std::abs(qBlue(p) - qBlue(bg)) > 150;
        }
    return n;
}

}  // namespace

class UserMenusXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(start_kernel() >= 0);
        gui_pump_install();
        gui_services_install();
    }
    void windowMenuItemPicked();
};

void UserMenusXvfbTest::windowMenuItemPicked()
{
    CMainFrame *f = main_frame_create();
    QVERIFY(f);
    gui_build_main_menu(f);
    f->resize(1200, 800);
    app_link.prepare_startup(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCoreApplication::processEvents();

    kbd_push_text("window menu append item sysmenu \"Say &hello\" \"global greeted hello\"\r");
    qt_run_queued_lines();

    // The item is in the window's widget tree, in the User menu.
    QAction *hello = nullptr;
    for (QAction *a : f->findChildren<QAction *>())
        if (a->text() == QStringLiteral("Say &hello"))
            hello = a;
    QVERIFY(hello);
    QMenu *user = static_cast<QMenu *>(menu_table_find("krUser"));
    QVERIFY(user && user->actions().contains(hello));
    QCOMPARE(hello->data().toInt(), 20000 + menu_table_count() - 1);

    // The User menu opened from the bar, the item drawn and highlighted.
    QMenuBar *bar = f->menuBar();
    QAction *top = nullptr;
    for (QAction *a : bar->actions())
        if (a->menu() == user)
            top = a;
    QVERIFY(top);
    bar->setActiveAction(top);
    QTRY_VERIFY(user->isVisible());
    user->setActiveAction(hello);
    QTest::qWait(50);
    const QImage shot = user->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect at = user->actionGeometry(hello);
    QVERIFY(at.isValid());
    QVERIFY(ink(shot, at.adjusted(4, 2, -4, -2), QPoint(shot.width() - 2, shot.height() - 2)) > 15);
    shot.save(qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + "/user_menus_item.png");
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    shot.save(QStringLiteral("/tmp/shots/user_menus_item.png"));
    qt_keep_picture(f, QStringLiteral("user_menus_frame.png"));

    // Picked: the menu closes and the item's command runs.
    QTest::keyClick(user, Qt::Key_Return);
    QTRY_VERIFY(!user->isVisible());
    qt_run_queued_lines();
    QCOMPARE(QString(mac_value("greeted")), QStringLiteral("hello"));
    main_frame_destroy();
}

QTEST_MAIN(UserMenusXvfbTest)
#include "user_menus_xvfb_test.moc"
