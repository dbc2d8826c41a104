// The panes' captions on the offscreen platform: the filter-bar button on
// the Variables and Review panes only and what its click does, the
// buttons' tooltips, the funnel's lines, the pane list of a floating
// pane's caption, the tab tooltips, and the customisation sheet.
#include <QtTest>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_customize.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/mainframe/pane_caption.h"
#include "ui/panes/filtered_list_pane.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// Gives a test its own frame and main menu. The destructor takes the frame down on each way out of
// the test, including the early return that a failed QVERIFY or QCOMPARE makes.
struct frame_guard {
    CMainFrame *f = nullptr;
    frame_guard()
    {
        // Must come before the frame is created, so that no preferences written by an earlier test
        // or run are there to be read.
        QFile::remove(qEnvironmentVariable("KORVA_PREFS"));
        f = main_frame_create();
        gui_build_main_menu(f);
    }
    ~frame_guard() { main_frame_destroy(); }
};

// Null when the frame has no such pane or when the pane's title bar is of another class, so a null
// result covers both cases.
CPaneCaption *caption_of(CMainFrame *f, int id)
{
    QDockWidget *d = f->Pane(id);
    return d ? qobject_cast<CPaneCaption *>(d->titleBarWidget()) : nullptr;
}

// The pane's widget may be the list itself or a container with the list inside; both are tried in
// that order. The pane id must exist, because the pane is used without a null check; a pane
// without a list gives null.
FilteredListPane *list_of(CMainFrame *f, int id)
{
    QWidget *w = f->Pane(id)->widget();
    auto *l = qobject_cast<FilteredListPane *>(w);
    return l ? l : w->findChild<FilteredListPane *>();
}

}  // namespace

// The kernel and the keyboard ring are set up once for the whole class, while each test that needs
// a frame builds a fresh one. Qt Test runs a slot once for each row of the slot with the same name
// plus "_data", so the QFETCH names must match the column names there.
class PaneCaptionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before the kernel starts, so that the folder is already in place during the start.
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(4096) == 0);
    }
    void filterButton_data();
    void filterButton();
    void filterButtonToggles();
    void buttonsFollowTheFeatures();
    void tooltips_data();
    void tooltips();
    void funnel_data();
    void funnel();
    void floatingPaneMenu();
    void captionRightClick();
    void tabTooltips();
    void customizeSheet();
    void customizeRefusedInBatch();
};

void PaneCaptionTest::filterButton_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<bool>("shown");
    QTest::newRow("command") << 60001 << false;
    QTest::newRow("variables") << 60002 << true;
    QTest::newRow("review") << 60003 << true;
    QTest::newRow("properties") << 60042 << false;
}

void PaneCaptionTest::filterButton()
{
    QFETCH(int, pane);
    QFETCH(bool, shown);
    frame_guard g;
    QCOMPARE(pane_has_filter_button(pane), shown);
    CPaneCaption *c = caption_of(g.f, pane);
    QVERIFY(c);
    // The frame is not shown in this test, so isVisible() would be false for both kinds of pane.
    // isVisibleTo() asks whether the button would appear if its caption did.
    QCOMPARE(c->Button(PANE_BUTTON_FILTERBAR)->isVisibleTo(c), shown);
    // The return value tells whether the pane has a filter bar to toggle, so it must agree with
    // the button. The bar stays toggled, which harms nothing because the frame goes with the test.
    QCOMPARE(pane_toggle_filter_bar(g.f, pane), shown);
}

void PaneCaptionTest::filterButtonToggles()
{
    frame_guard g;
    for (int pane : {60002, 60003}) {
        FilteredListPane *l = list_of(g.f, pane);
        QVERIFY(l);
        // The starting state is read, not assumed; the first click must invert it and the second
        // must bring it back.
        const bool before = l->FilterBarShown();
        ui_press_shown(caption_of(g.f, pane)->Button(PANE_BUTTON_FILTERBAR));
        QCOMPARE(l->FilterBarShown(), !before);
        ui_press_shown(caption_of(g.f, pane)->Button(PANE_BUTTON_FILTERBAR));
        QCOMPARE(l->FilterBarShown(), before);
    }
}

void PaneCaptionTest::buttonsFollowTheFeatures()
{
    frame_guard g;
    CPaneCaption *c = caption_of(g.f, 60001);
    QToolButton *close = c->Button(PANE_BUTTON_CLOSE);
    QVERIFY(close->isVisibleTo(c));
    QCOMPARE(close->toolTip(), pane_button_tooltip(PANE_BUTTON_CLOSE));
    // Panes that may not be hidden lose the close button, and get it back.
    g.f->SetPinnable(false);
    QVERIFY(!close->isVisibleTo(c));
    g.f->SetPinnable(true);
    QVERIFY(close->isVisibleTo(c));
    // A pane that may not float has no float button.
    QDockWidget *d = g.f->Pane(60001);
    // Only the floatable bit is cleared, so the pane keeps its other features. Nothing here tells
    // the caption to refresh; it has to follow the change by itself.
    d->setFeatures(d->features() & ~QDockWidget::DockWidgetFloatable);
    QVERIFY(!c->findChild<QToolButton *>("captionButtonFloat")->isVisibleTo(c));
    // The close button closes the pane.
    g.f->SetPinnable(true);
    g.f->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.f));
    ui_press_shown(close);
    // isHidden() is true only if the pane itself was hidden, so it can't be satisfied by a parent
    // that is merely not on screen.
    QVERIFY(d->isHidden());
    // The title follows the pane's.
    d->setWindowTitle(QStringLiteral("Cmd"));
    QCOMPARE(c->findChild<QLabel *>()->text(), QStringLiteral("Cmd"));
    QCOMPARE(c->findChild<QLabel *>()->toolTip(), QStringLiteral("Cmd"));
}

void PaneCaptionTest::tooltips_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("key");
    QTest::newRow("filter bar") << 124 << "LBL_DOCKINGPANE_FILTERBAR";
    QTest::newRow("auto hide") << 9488 << "LBL_DOCKINGPANE_AUTOHIDE";
    QTest::newRow("close") << 9489 << "LBL_DOCKINGPANE_CLOSE";
    QTest::newRow("maximize") << 9490 << "LBL_DOCKINGPANE_MAXIMIZE";
    QTest::newRow("restore") << 9491 << "LBL_DOCKINGPANE_RESTORE";
    QTest::newRow("menu") << 9492 << "LBL_DOCKINGPANE_MENU";
    QTest::newRow("active tools") << 9493 << "LBL_DOCKINGPANE_SELECTWINDOW_ACTIVETOOLS";
    QTest::newRow("active files") << 9494 << "LBL_DOCKINGPANE_SELECTWINDOW_ACTIVEFILES";
    // An empty key stands for "no tooltip": the test then expects an empty string and skips the
    // catalogue lookup.
    QTest::newRow("another id: none") << 9500 << "";
}

void PaneCaptionTest::tooltips()
{
    QFETCH(int, button);
    QFETCH(QString, key);
    const QString want = key.isEmpty() ? QString() : gui_text_ui_core(key.toLatin1().constData());
    QCOMPARE(pane_button_tooltip(button), want);
    // If the lookup handed back the key itself, the comparison above could still hold with the key
    // on both sides. This check catches that.
    if (!key.isEmpty())
        QVERIFY(want != key);
}

// stem_top counts from the button's top edge: the top margin, plus the index of the last line,
// plus one. For 16 pixels at scale 1 that is 3 + 3 + 1 = 7, the row just below the fourth line.
// The last entry of widths belongs to the stem, not to a line.
void PaneCaptionTest::funnel_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<int>>("widths");   // the lines', then the stem's
    QTest::addColumn<int>("stem_top");
    QTest::addColumn<int>("stem_height");
    // 0.6 x 16 = 9.6: 9, made even 8; lines 8 6 4 2; stem under them.
    QTest::newRow("16 at 96 dpi") << 16 << 1.0 << QList<int>({8, 6, 4, 2, 2}) << 3 + 3 + 1 << 4;
    // 0.6 x 20 = 12; minimum 2.
    QTest::newRow("20 at 96 dpi") << 20 << 1.0 << QList<int>({12, 10, 8, 6, 4, 2, 2}) << 3 + 5 + 1 << 4;
    // At 150 %: minimum trunc(3) = 3, made even 2; top 4; stem 6.
    QTest::newRow("24 at 144 dpi") << 24 << 1.5 << QList<int>({14, 12, 10, 8, 6, 4, 2, 2}) << 4 + 6 + 1 << 6;
    // At 200 %: minimum 4, so the lines stop at 4.
    QTest::newRow("32 at 192 dpi") << 32 << 2.0 << QList<int>({18, 16, 14, 12, 10, 8, 6, 4, 4}) << 6 + 7 + 1 << 8;
    // Too narrow for a line: nothing drawn.
    QTest::newRow("2 pixels") << 2 << 1.0 << QList<int>() << 0 << 0;
}

void PaneCaptionTest::funnel()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    QFETCH(QList<int>, widths);
    QFETCH(int, stem_top);
    QFETCH(int, stem_height);
    // The button sits away from the origin, so lines computed without its left and top offsets
    // would fail the position checks.
    const QRect button(10, 20, width, width);
    const std::vector<QRect> lines = pane_funnel_lines(button, scale);
    QList<int> got;
    for (const QRect &r : lines)
        got << r.width();
    QCOMPARE(got, widths);
    // The narrow row ends here; the checks below use the last two rectangles and need them to
    // exist.
    if (lines.empty())
        return;
    // The margin is truncated, not rounded: at scale 1.5, 3 * 1.5 = 4.5 gives 4, so the first line
    // is at 24.
    const int top = 20 + (int)(3 * scale);
    // The last rectangle is the stem, so the loop stops before it. Each line is one pixel high and
    // one row below the line before.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        QCOMPARE(lines[i].top(), top + (int)i);
        QCOMPARE(lines[i].height(), 1);
        // Centred in the button.
        QCOMPARE(lines[i].left(), 10 + (width - lines[i].width()) / 2);
    }
    QCOMPARE(lines.back().top(), 20 + stem_top);
    QCOMPARE(lines.back().height(), stem_height);
    // The stem has the width of the last line and starts at the same left edge, so it continues
    // that line straight down.
    QCOMPARE(lines.back().left(), lines[lines.size() - 2].left());
}

void PaneCaptionTest::floatingPaneMenu()
{
    frame_guard g;
    QMenu *menu = pane_float_menu(g.f, g.f);
    QStringList titles;
    QList<int> ids;
    for (QAction *a : menu->actions()) {
        titles << a->text();
        ids << a->data().toInt();
    }
    // The caller owns the menu. Texts and ids were copied out above, so nothing refers to its
    // actions any more.
    delete menu;
    QCOMPARE(ids, QList<int>({60001, 60002, 60003, 60042}));
    QCOMPARE(titles, QStringList({gui_text_ui_core("LBL_WINDOW_COMMAND"), gui_text_ui_core("LBL_WINDOW_VARIABLES"),
                                  gui_text_ui_core("LBL_WINDOW_REVIEW"), gui_text_ui_core("LBL_WINDOW_PROPERTIES")}));
    // A chosen pane is shown again.
    g.f->Pane(60003)->close();
    QVERIFY(g.f->Pane(60003)->isHidden());
    pane_show_and_activate(g.f, 60003);
    QVERIFY(!g.f->Pane(60003)->isHidden());
    // Floating the pane changes its button's meaning.
    CPaneCaption *c = caption_of(g.f, 60002);
    g.f->Pane(60002)->setFloating(true);
    QCOMPARE(c->findChild<QToolButton *>("captionButtonFloat")->toolTip(), pane_button_tooltip(PANE_BUTTON_RESTORE));
    g.f->Pane(60002)->setFloating(false);
    QCOMPARE(c->findChild<QToolButton *>("captionButtonFloat")->toolTip(), pane_button_tooltip(PANE_BUTTON_MENU));
}

void PaneCaptionTest::captionRightClick()
{
    frame_guard g;
    g.f->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.f));
    auto right_click = [](QWidget *w) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &e);
    };
    // Docked: the frame's caption menu of the pane (its filter-bar item).
    right_click(caption_of(g.f, 60002));
    QMenu *docked = nullptr;
    // The docked menu is open after the event has been sent, so it can be polled for and closed
    // from here, unlike the floating one below.
    QTRY_VERIFY((docked = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
    QCOMPARE(docked->actions().size(), 1);
    QCOMPARE(docked->actions()[0]->text(), gui_text_ui_core("LBL_DOCKINGPANE_FILTERBAR"));
    docked->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Floating: every pane; choosing the closed Review shows it again.
    g.f->Pane(60003)->close();
    g.f->Pane(60002)->setFloating(true);
    QStringList listed;
    // Armed before the right click because the results are checked straight after it: the click
    // has to return only once the menu is closed, and the timer fires while the menu is running.
    // That also keeps the captured list alive for the lambda.
    QTimer::singleShot(50, [&listed] {
        auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without a menu the list stays empty, and the size check after the click reports it.
        if (!m)
            return;
        for (QAction *a : m->actions())
            listed << a->text();
        for (QAction *a : m->actions())
            if (a->data().toInt() == 60003) {
                QTest::mouseMove(m, m->actionGeometry(a).center());
                QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
                // A menu still open after the click would keep the right click from returning, so
                // it is closed and the checks decide the result.
                if (m->isVisible())
                    m->close();
            }
    });
    right_click(caption_of(g.f, 60002));
    QCOMPARE(listed.size(), 4);
    QCOMPARE(listed[2], gui_text_ui_core("LBL_WINDOW_REVIEW"));
    QVERIFY(!g.f->Pane(60003)->isHidden());
}

void PaneCaptionTest::tabTooltips()
{
    frame_guard g;
    g.f->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.f));
    g.f->TabPaneWith(60042, 60002);
    // The tab bar has to exist before the idle pass, since the tooltips are checked right after
    // that pass.
    QApplication::processEvents();
    app_idle(0);
    bool found = false;
    // QMainWindow keeps the tab bars of its tabbed docks as direct children, so tab bars deeper
    // inside the panes are left out.
    for (QTabBar *bar : g.f->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; i < bar->count(); ++i) {
            QCOMPARE(bar->tabToolTip(i), bar->tabText(i));
            found = found || bar->tabText(i) == gui_text_ui_core("LBL_WINDOW_PROPERTIES");
        }
    // With no tab bar at all the loop would check nothing and pass; this demands that the
    // Properties tab was really seen.
    QVERIFY(found);
}

void PaneCaptionTest::customizeSheet()
{
    frame_guard g;
    // Declared after the guard, so the sheet is destroyed before the frame it was given.
    CCustomizeSheet sheet(g.f);
    QListWidget *cats = sheet.Categories();
    QCOMPARE(cats->count(), 10);
    QCOMPARE(cats->item(0)->text(), QStringLiteral("File"));
    QCOMPARE(cats->item(8)->text(), QStringLiteral("All Commands"));
    QCOMPARE(cats->item(9)->text(), QStringLiteral("New Menu"));
    // File's commands without their "&".
    cats->setCurrentRow(0);
    QListWidget *cmds = sheet.Commands();
    QCOMPARE(cmds->item(0)->text(), QStringLiteral("Open..."));
    QCOMPARE(cmds->item(0)->data(Qt::UserRole).toInt(), (int)CMD_FILE_OPEN);
    // Help > About onto the toolbar, once.
    cats->setCurrentRow(7);
    QList<QListWidgetItem *> about = cmds->findItems(QStringLiteral("About Korva"), Qt::MatchExactly);
    QCOMPARE(about.size(), 1);
    cmds->setCurrentItem(about[0]);
    auto *bar = qobject_cast<CKrToolBar *>(g.f->StandardToolBar());
    const int before = bar->actions().size();
    // The sheet on screen: "Add to Toolbar" clicked twice adds one button.
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto *add = sheet.findChild<QPushButton *>("addToToolbar");
    QVERIFY(ui_click_button(add));
    QVERIFY(ui_click_button(add));
    QCOMPARE(bar->actions().size(), before + 1);
    QVERIFY(bar->ButtonAction(CMD_HELP_ABOUT));
    // The Options tab clicked on the sheet's tab bar.
    QTabBar *tabs = sheet.findChild<QTabBar *>();
    QVERIFY(tabs);
    // The tab is found by its title, not by a fixed position; -1 means that no tab carries it.
    int options = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Options"))
            options = i;
    QVERIFY(options >= 0);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(options).center());
    QVERIFY(QTest::qWaitFor([&] { return sheet.LargeIcons()->isVisible(); }, 20000));
    // Large icons: one and a half times the size, kept in the settings.
    const int small = bar->iconSize().width();
    QVERIFY(ui_set_checked(sheet.LargeIcons(), true));
    QVERIFY(main_toolbar_large_icons());
    // Integer arithmetic: a width of 16 would become 16 * 3 / 2 = 24.
    QCOMPARE(bar->iconSize().width(), small * 3 / 2);
    QVERIFY(ui_set_checked(sheet.LargeIcons(), false));
    QCOMPARE(bar->iconSize().width(), small);
    // A click on Reset Toolbar takes the added button away.
    QVERIFY(ui_click_button(sheet.findChild<QPushButton *>("resetToolbar")));
    QVERIFY(!bar->ButtonAction(CMD_HELP_ABOUT));
    sheet.hide();
}

void PaneCaptionTest::customizeRefusedInBatch()
{
    frame_guard g;
    const int32_t saved = ksettings.batch_mode;
    ksettings.batch_mode = 1;
    // The refusal must come back at once. No handler for a modal window is armed yet, so a sheet
    // opened here would have nobody to close it.
    QCOMPARE(main_customize(g.f), 8002);
    ksettings.batch_mode = saved;
    // Out of batch mode the sheet runs; closing it rebuilds the menus.
    qt_when_modal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    // A QPointer turns null when its object is deleted, which lets the checks below tell a menu
    // that is still alive from one that is gone.
    QPointer<QMenu> old_root = g.f->findChild<QMenu *>("sysmenu");
    QCOMPARE(main_customize(g.f), 0);
    // The old tree goes at the next quiet moment, not inside the rebuild.
    QVERIFY(!old_root.isNull());
    // The old root is still alive here but is not counted, so it can no longer be found under the
    // frame by that name; the one match is the new root.
    QCOMPARE(g.f->findChildren<QMenu *>("sysmenu").size(), 1);
    // Deferred deletions wait for an event loop, and none runs between these lines, so they are
    // carried out explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_root.isNull());
    QVERIFY(main_menu_find(CMD_FILE_OPEN));
}

QTEST_MAIN(PaneCaptionTest)
#include "pane_caption_test.moc"
