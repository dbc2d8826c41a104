// The SEM Builder's frame on Xvfb with a window manager, as a user meets
// it: the status bar's panes sit beside the status text (the estimates
// pane with its picture while the estimates are out of date, the busy
// animation, Caps Lock and Num Lock), never over it; keys
// typed into a field of a bar are the field's, only Tab, Enter and Escape
// go on to the frame (the frame's keys work again once the canvas has the
// keyboard); the Standard bar shows its commands as pictures, large when
// the main window's bars use large icons; and the Details pane, dragged by
// its title, floats only while dockable is on.
#include <QtTest>

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "include/korva/host/sem.h"
#include "platform/settings_store.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/sembuilder/sem_context_bar.h"
#include "ui/services/customize_sheet.h"

class SemFrameXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("no X server with a window manager");
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
    }
    void cleanup() { sem_qt_close_all(); }
    void statusPanesBesideTheText_data();
    void statusPanesBesideTheText();
    void keysInABarFieldStayThere_data();
    void keysInABarFieldStayThere();
    void standardBarShowsPictures_data();
    void standardBarShowsPictures();
    void detailsPaneFloatsWhileDockable_data();
    void detailsPaneFloatsWhileDockable();
};

void SemFrameXwmTest::statusPanesBesideTheText_data()
{
    QTest::addColumn<QString>("estimates");
    QTest::addColumn<int>("stale");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("key");
    QTest::newRow("none") << "none" << 0 << false << "";
    QTest::newRow("hidden") << "hide" << 0 << false << "SEM_STATUS_ESTIMATES_HIDDEN";
    QTest::newRow("hidden, stale") << "hide" << 1 << false << "SEM_STATUS_ESTIMATES_HIDDEN";
    QTest::newRow("shown") << "show" << 0 << false << "SEM_STATUS_ESTIMATES_SHOWING";
    QTest::newRow("shown, stale") << "show" << 1 << false << "SEM_STATUS_ESTIMATES_STALE";
    QTest::newRow("shown, busy") << "show" << 0 << true << "SEM_STATUS_ESTIMATES_SHOWING";
}

void SemFrameXwmTest::statusPanesBesideTheText()
{
    QFETCH(QString, estimates);
    QFETCH(int, stale);
    QFETCH(bool, busy);
    QFETCH(QString, key);
    gr_device *dev = nullptr;
    SemBuilderFrame *f = sem_qt_shown_frame(&dev, 900, 600);
    QVERIFY(f);
    QVERIFY(ui_x_activate(f));
    QCOMPARE(qt_run("_sedi estimates b " + estimates.toStdString()), 0);
    QCOMPARE(qt_run("_sedi estimates_stale b " + std::to_string(stale)), 0);
    // The kernel's timer reports a long command (or the kernel waits for
    // input), then the pointer rests on a button of the Standard bar: the
    // window repaints, its panes follow, and the button's tip may take the
    // status text's place.
    f->SetBusy(busy);
    QWidget *open = f->standardBar()->widgetForAction(f->action(SEM_CMD_OPEN));
    QVERIFY(open);
    QVERIFY(ui_x_pointer_to(ui_x_screen_point(open, QPoint(2, 2))));
    QVERIFY(ui_x_pointer_to(ui_x_screen_point(open, open->rect().center())));
    QStatusBar *bar = f->statusBar();
    QLabel *pane = f->estimatesPane();
    const QString message = bar->currentMessage();
    QVERIFY(!message.isEmpty());
    // The status text is drawn from the bar's left edge: whatever stands
    // beside it starts after its last letter.
    const int text_end = bar->fontMetrics().horizontalAdvance(message);
    // Out of date estimates carry their picture, just before the text.
    QLabel *icon = bar->findChild<QLabel *>(QStringLiteral("sem_estimates_icon"));
    QVERIFY(icon && icon->pixmap().width() > 0);
    const bool stale_shown = key == QLatin1String("SEM_STATUS_ESTIMATES_STALE");
    QTRY_COMPARE(icon->isVisible(), stale_shown);
    if (stale_shown) {
        QVERIFY(icon->geometry().left() > text_end);
        QVERIFY(icon->geometry().right() <= pane->geometry().left());
        QVERIFY(pane->geometry().left() - icon->geometry().right() < 8);
    }
    if (key.isEmpty()) {
        QTest::qWait(200);
        QVERIFY(!pane->isVisible());
    } else {
        QTRY_VERIFY(pane->isVisible());
        QCOMPARE(pane->text(), SemBuilderFrame::Text("ui_core", key.toLatin1().constData()));
        QVERIFY2(pane->geometry().left() > text_end,
                 qPrintable(QStringLiteral("pane at %1, text to %2").arg(pane->geometry().left()).arg(text_end)));
    }
    // Caps Lock and Num Lock close the bar, at its right.
    QLabel *caps = bar->findChild<QLabel *>(QStringLiteral("indicatorCAP"));
    QLabel *num = bar->findChild<QLabel *>(QStringLiteral("indicatorNUM"));
    QVERIFY(caps && num);
    QTRY_VERIFY(caps->isVisible() && num->isVisible());
    QCOMPARE(caps->text(), QStringLiteral("CAP"));
    QCOMPARE(num->text(), QStringLiteral("NUM"));
    QVERIFY(caps->geometry().right() < num->geometry().left());
    if (!key.isEmpty()) QVERIFY(pane->geometry().right() < caps->geometry().left());
    QLabel *movie = bar->findChild<QLabel *>(QStringLiteral("sem_pane_33174"));
    QCOMPARE(movie != nullptr, busy);
    if (busy) {
        QTRY_VERIFY(movie->isVisible());
        QVERIFY(movie->geometry().left() > text_end);
        QVERIFY(movie->geometry().right() < pane->geometry().left());
    }
    qt_keep_screen(f, QStringLiteral("sem_status_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','))));
    f->SetBusy(false);
}

void SemFrameXwmTest::keysInABarFieldStayThere_data()
{
    // xdotool's key name; what the key does on the canvas (a signal the
    // model receives, or a zoom that changes).
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("Ctrl+N") << "ctrl+n" << true << false;
    QTest::newRow("Ctrl+A") << "ctrl+a" << true << false;
    QTest::newRow("Ctrl+0") << "ctrl+0" << false << true;
    QTest::newRow("Ctrl+=") << "ctrl+equal" << false << true;
    QTest::newRow("Ctrl+-") << "ctrl+minus" << false << true;
    QTest::newRow("Delete") << "Delete" << false << false;
    QTest::newRow("P (the path tool)") << "p" << true << false;
}

void SemFrameXwmTest::keysInABarFieldStayThere()
{
    QFETCH(QString, key);
    QFETCH(bool, sends);
    QFETCH(bool, zooms);
    gr_device *dev = nullptr;
    SemBuilderFrame *f = sem_qt_shown_frame(&dev, 1000, 640);
    QVERIFY(f);
    QVERIFY(ui_x_activate(f));
    // A path is selected: the bar holds its constraint box.
    QCOMPARE(qt_run(".__SEMG = .null.new"), 0);
    QCOMPARE(qt_run(".__SEMG.Declare dbsettings = .null.new"), 0);
    QCOMPARE(qt_run(".__SEMG.dbsettings.Declare string cns = \"k\""), 0);
    QCOMPARE(qt_run("_sedi toolbar b sg__path"), 0);
    QTRY_VERIFY(sem_bar::Control(f->contextBar(), SEM_BAR_CNS));
    QLineEdit *field = sem_bar::Control(f->contextBar(), SEM_BAR_CNS)->edit;
    QTRY_VERIFY(field->isVisible());
    // Zoomed in one step from the fitted zoom, so that every zoom key has
    // a zoom to change.
    QVERIFY(f->SetZoom(125));
    sem_qt_ring();
    const int zoom = host_sem_state(dev).zoom;
    QVERIFY(ui_x_click(field, field->rect().center()));
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(ui_x_keys({QStringLiteral("End"), key}));
    QTest::qWait(300);
    QCOMPARE(sem_qt_ring(), std::string());
    QCOMPARE(host_sem_state(dev).zoom, zoom);
    QVERIFY(sem_bar::Control(f->contextBar(), SEM_BAR_CNS));
    // On the canvas the same key is the frame's again.
    QVERIFY(ui_x_click(f->ActiveView(), QPoint(f->ActiveView()->width() - 20, f->ActiveView()->height() - 20)));
    QTRY_VERIFY(f->ActiveView()->hasFocus());
    sem_qt_ring();
    QVERIFY(ui_x_keys({key}));
    if (zooms) QTRY_VERIFY(host_sem_state(dev).zoom != zoom);
    std::string sent;
    if (sends) QTRY_VERIFY((sent += sem_qt_ring(), !sent.empty()));
}

void SemFrameXwmTest::standardBarShowsPictures_data()
{
    QTest::addColumn<bool>("large");
    QTest::newRow("small icons") << false;
    QTest::newRow("large icons") << true;
}

void SemFrameXwmTest::standardBarShowsPictures()
{
    QFETCH(bool, large);
    QCOMPARE(settings_set(GUI_BARS_SECTION, GUI_LARGE_ICONS, large ? "1" : "0"), 0);
    gr_device *dev = nullptr;
    SemBuilderFrame *f = sem_qt_shown_frame(&dev, 1000, 640);
    QVERIFY(f);
    QVERIFY(ui_x_activate(f));
    const int small = 16 * f->logicalDpiX() / 96;
    QCOMPARE(f->standardBar()->iconSize(), large ? QSize(small * 3 / 2, small * 3 / 2) : QSize(small, small));
    QCOMPARE(f->toolsBar()->iconSize(), QSize(24, 24) * f->logicalDpiX() / 96);
    const int ids[] = {SEM_CMD_NEW,      SEM_CMD_OPEN,    SEM_CMD_SAVE,     SEM_CMD_PRINT,
                       SEM_CMD_COPY,     SEM_CMD_CLONE,   SEM_CMD_UNDO,     SEM_CMD_REDO,
                       SEM_CMD_DESELECT, SEM_CMD_ZOOM_FIT, SEM_CMD_WORKSPACE, SEM_CMD_ESTIMATE};
    int right = 0;
    for (int id : ids) {
        QAction *a = f->action(id);
        QVERIFY(a);
        QToolButton *b = qobject_cast<QToolButton *>(f->standardBar()->widgetForAction(a));
        QVERIFY2(b && b->isVisible(), qPrintable(QString::number(id)));
        QVERIFY2(!b->icon().isNull(), qPrintable(QString::number(id)));
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        right = std::max(right, b->geometry().right());
    }
    // With pictures the whole bar, group box included, fits the window.
    QVERIFY(f->groupBox()->isVisible());
    QVERIFY(right < f->groupBox()->geometry().left());
    qt_keep_screen(f, large ? QStringLiteral("sem_standard_large") : QStringLiteral("sem_standard_small"));
    QCOMPARE(settings_set(GUI_BARS_SECTION, GUI_LARGE_ICONS, "0"), 0);
}

void SemFrameXwmTest::detailsPaneFloatsWhileDockable_data()
{
    QTest::addColumn<QString>("dockable");
    QTest::addColumn<bool>("floats");
    QTest::newRow("dockable on") << "on" << true;
    QTest::newRow("dockable off") << "off" << false;
}

void SemFrameXwmTest::detailsPaneFloatsWhileDockable()
{
    QFETCH(QString, dockable);
    QFETCH(bool, floats);
    QCOMPARE(qt_run("set dockable " + dockable.toStdString()), 0);
    gr_device *dev = nullptr;
    SemBuilderFrame *f = sem_qt_shown_frame(&dev, 1000, 640);
    QVERIFY(f);
    QVERIFY(ui_x_activate(f));
    QDockWidget *dock = f->propertyDock();
    QTRY_VERIFY(dock->isVisible() && !dock->isFloating());
    // The pane's title dragged by the pointer to the middle of the canvas.
    const QPoint title(dock->width() / 2, 6);
    const QPoint to = ui_x_screen_point(f->ActiveView(), f->ActiveView()->rect().center());
    QVERIFY(ui_x_pointer_to(ui_x_screen_point(dock, title)));
    QVERIFY(ui_xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    const QPoint from = ui_x_screen_point(dock, title);
    for (int i = 1; i <= 10; ++i) {
        QVERIFY(ui_x_pointer_to(from + (to - from) * i / 10));
        QTest::qWait(30);
    }
    QVERIFY(ui_xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    if (floats) {
        QTRY_VERIFY(dock->isFloating());
        // The window manager holds the pane as a window of its own.
        QTRY_VERIFY(ui_x_ids(ui_x_prop(0, QStringLiteral("_NET_CLIENT_LIST"))).contains(dock->winId()));
        qt_keep_screen(f, QStringLiteral("sem_details_floating"));
    } else {
        QTest::qWait(300);
        QVERIFY(!dock->isFloating());
        QCOMPARE(dock->parentWidget(), static_cast<QWidget *>(f));
    }
    QCOMPARE(qt_run("set dockable on"), 0);
}

QTEST_MAIN(SemFrameXwmTest)
#include "sem_frame_xwm_test.moc"
