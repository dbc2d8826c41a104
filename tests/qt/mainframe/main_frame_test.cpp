// The main window on the offscreen platform: its first start on an empty
// settings file, a stored user layout, the large-screen flag, the modal
// bracket over the program's windows, the Results child and its status
// line, and the links the frame gives the kernel.
#include <QtTest>

#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPaintEvent>
#include <QStatusBar>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/winhost/console/cmdwin_keys.h"
#include "kernel/winhost/window/app_link.h"
#include "platform/settings_store.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/services/modal_windows.h"
#include "ui/mainframe/results_frame.h"
#include "ui/services/gui_windows.h"
#include "ui/textwin/text_window.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"

namespace {

void empty_settings() { QFile::remove(qEnvironmentVariable("KORVA_PREFS")); }

// A frame made and linked as the program makes it, destroyed at the end.
struct frame_guard {
    CMainFrame *f = nullptr;
    frame_guard() { f = main_frame_create(); }
    ~frame_guard() { main_frame_destroy(); }
};

QRect geometry_of(CMainFrame *f, int id)
{
    QDockWidget *d = f->Pane(id);
    return d ? d->geometry() : QRect();
}

}  // namespace

class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(4096) == 0);
    }
    void init() { empty_settings(); }
    void emptySettingsFile();
    void userLayoutOfTwoPanes();
    void userLayoutApplied();
    void largeScreenFlag_data();
    void largeScreenFlag();
    void modalStack();
    void modalKeepsDisabledWindow();
    void resultsChildPlacement();
    void resultsStatusText();
    void kernelLinks();
    void floatingResultsRepaintWhole();
};

void MainFrameTest::emptySettingsFile()
{
    frame_guard g;
    CMainFrame *f = g.f;
    QVERIFY(f);
    QVERIFY(app_link.main_frame == f);
    // The factory layouts are written at once; the user's only at close.
    QVERIFY(main_layout_stored(LAYOUT_COMPACT));
    QVERIFY(main_layout_stored(LAYOUT_DEFAULT));
    QVERIFY(!main_layout_stored(LAYOUT_NORMAL));
    std::string bars;
    QCOMPARE(settings_get("DefaultLayout-Summary", "Bars", bars), 0);
    QCOMPARE(settings_get("CompactLayout-Bar0", "Name", bars), 0);
    QCOMPARE(bars, std::string("Korva Toolbar"));
    QCOMPARE(main_layout_panes(LAYOUT_DEFAULT).size(), size_t(4));

    f->resize(1200, 800);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // The default arrangement: Command at the bottom, Review left,
    // Variables right, Properties below Variables.
    for (int id : MAIN_PANE_IDS) {
        QVERIFY2(f->Pane(id), qPrintable(QString::number(id)));
        QVERIFY(f->Pane(id)->isVisible());
    }
    QCOMPARE(f->dockWidgetArea(f->Pane(GUI_PANE_COMMAND)), Qt::BottomDockWidgetArea);
    QCOMPARE(f->dockWidgetArea(f->Pane(GUI_PANE_REVIEW)), Qt::LeftDockWidgetArea);
    QCOMPARE(f->dockWidgetArea(f->Pane(GUI_PANE_VARIABLES)), Qt::RightDockWidgetArea);
    QCOMPARE(f->dockWidgetArea(f->Pane(GUI_PANE_PROPERTIES)), Qt::RightDockWidgetArea);
    QVERIFY(geometry_of(f, GUI_PANE_PROPERTIES).top() > geometry_of(f, GUI_PANE_VARIABLES).top());
    QVERIFY(geometry_of(f, GUI_PANE_REVIEW).right() < geometry_of(f, GUI_PANE_COMMAND).left());
    QVERIFY(geometry_of(f, GUI_PANE_VARIABLES).left() > geometry_of(f, GUI_PANE_COMMAND).right());
    QCOMPARE(f->Pane(GUI_PANE_COMMAND)->widget(), static_cast<QWidget *>(f->GetCommandWindow()));
    QCOMPARE(f->Pane(GUI_PANE_REVIEW)->windowTitle(), QStringLiteral("Review"));
    // The Results child in a tabbed MDI area.
    QCOMPARE(f->MdiArea()->viewMode(), QMdiArea::TabbedView);
    QCOMPARE(f->MdiArea()->subWindowList().size(), 1);
    QCOMPARE(f->MdiArea()->subWindowList().first(), static_cast<QMdiSubWindow *>(f->ResultsChild()));
    // Saving the window state writes the user's layout.
    f->SaveWindowState();
    QVERIFY(main_layout_stored(LAYOUT_NORMAL));
    QCOMPARE(main_layout_panes(LAYOUT_NORMAL).size(), size_t(4));
}

void MainFrameTest::userLayoutOfTwoPanes()
{
    // A "NormalLayout" that names only two panes is not applied: the
    // Variables, Command and Review panes are made and closed.
    {
        frame_guard g;
        g.f->SaveLayoutAs(LAYOUT_NORMAL);
    }
    QVERIFY(settings_set("DockingPaneLayouts\\NormalLayout", "Panes", "pane60001,pane60002") == 0);
    QVERIFY(settings_delete("DockingPaneLayouts\\DefaultLayout", nullptr) == 0);
    frame_guard g;
    CMainFrame *f = g.f;
    f->show();
    for (int id : {GUI_PANE_VARIABLES, GUI_PANE_COMMAND, GUI_PANE_REVIEW}) {
        QVERIFY(f->Pane(id));
        QVERIFY(f->Pane(id)->isHidden());
    }
    QVERIFY(!f->Pane(GUI_PANE_PROPERTIES));
    // The factory layout is not rebuilt either: the stored one was found.
    QVERIFY(!main_layout_stored(LAYOUT_DEFAULT));
}

void MainFrameTest::userLayoutApplied()
{
    // A user layout of four panes comes back as it was left.
    {
        frame_guard g;
        g.f->show();
        g.f->DockPane(GUI_PANE_REVIEW, Qt::RightDockWidgetArea);
        g.f->HidePane(GUI_PANE_PROPERTIES);
        g.f->SaveWindowState();
    }
    frame_guard g;
    CMainFrame *f = g.f;
    f->show();
    QCOMPARE(f->dockWidgetArea(f->Pane(GUI_PANE_REVIEW)), Qt::RightDockWidgetArea);
    QVERIFY(f->Pane(GUI_PANE_PROPERTIES)->isHidden());
    QVERIFY(f->Pane(GUI_PANE_VARIABLES)->isVisible());
}

void MainFrameTest::largeScreenFlag_data()
{
    QTest::addColumn<int>("w1");
    QTest::addColumn<int>("h1");
    QTest::addColumn<int>("w2");
    QTest::addColumn<int>("h2");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("after_first");
    QTest::addColumn<bool>("after_second");
    QTest::newRow("1280x1024 sets, kept on a smaller screen") << 1280 << 1024 << 800 << 600 << 1.0 << true << true;
    QTest::newRow("1280x800 clear (height must exceed 800)") << 1280 << 800 << 1280 << 800 << 1.0 << false << false;
    QTest::newRow("1152x801 sets") << 1152 << 801 << 640 << 480 << 1.0 << true << true;
    QTest::newRow("1151 wide stays clear") << 1151 << 1200 << 1151 << 1200 << 1.0 << false << false;
    QTest::newRow("at 120 DPI 1280x1024 is small") << 1280 << 1024 << 1440 << 1001 << 1.25 << false << true;
}

void MainFrameTest::largeScreenFlag()
{
    QFETCH(int, w1);
    QFETCH(int, h1);
    QFETCH(int, w2);
    QFETCH(int, h2);
    QFETCH(double, scale);
    QFETCH(bool, after_first);
    QFETCH(bool, after_second);
    main_large_screen_reset();
    QCOMPARE(main_large_screen_update(w1, h1, scale), after_first);
    QCOMPARE(main_large_screen_update(w2, h2, scale), after_second);
    QCOMPARE(main_large_screen(), after_second);
    main_large_screen_reset();
}

void MainFrameTest::modalStack()
{
    frame_guard g;
    CMainFrame *f = g.f;
    f->show();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other window"));
    other.show();
    QDialog first(f), second(f);
    first.setWindowTitle(QStringLiteral("first"));
    second.setWindowTitle(QStringLiteral("second"));
    first.show();
    const uint8_t dockable = gui_prefs.dockable;

    gui_modal_windows(&first, 1, 1);
    QVERIFY(!f->MdiArea()->isEnabled());
    QVERIFY(!f->menuBar()->isEnabled());
    QVERIFY(!f->Pane(GUI_PANE_COMMAND)->isEnabled());
    QVERIFY(!other.isEnabled());
    QVERIFY(first.isEnabled());
    QCOMPARE(gui_prefs.dockable, uint8_t(0));   // no docking while modal
    QCOMPARE(main_modal.stack.size(), size_t(1));

    // A second modal window disables only the first.
    second.show();
    gui_modal_windows(&second, 1, 1);
    QVERIFY(!first.isEnabled());
    QVERIFY(second.isEnabled());
    QCOMPARE(main_modal.stack.size(), size_t(2));

    // Closing the second re-enables only the first.
    gui_modal_windows(&second, 0, 1);
    QVERIFY(first.isEnabled());
    QVERIFY(!f->MdiArea()->isEnabled());
    QVERIFY(!other.isEnabled());

    gui_modal_windows(&first, 0, 1);
    QVERIFY(f->MdiArea()->isEnabled());
    QVERIFY(f->Pane(GUI_PANE_COMMAND)->isEnabled());
    QVERIFY(other.isEnabled());
    QVERIFY(main_modal.stack.empty());

    // A pane that brackets its own dialog: the rest of the frame is
    // disabled, the pane and the dialog made over it stay usable.
    QWidget *review = f->Pane(GUI_PANE_REVIEW)->widget();
    gui_modal_windows(review, 1, 0);
    QDialog font(review);
    QVERIFY(font.isEnabled());
    QVERIFY(review->isEnabled());
    QVERIFY(!f->MdiArea()->isEnabled());
    QVERIFY(!f->Pane(GUI_PANE_VARIABLES)->isEnabled());
    gui_modal_windows(review, 0, 0);
    QVERIFY(f->MdiArea()->isEnabled());
    QVERIFY(f->Pane(GUI_PANE_VARIABLES)->isEnabled());
    QCOMPARE(gui_prefs.dockable, dockable);
}

void MainFrameTest::modalKeepsDisabledWindow()
{
    frame_guard g;
    CMainFrame *f = g.f;
    f->show();
    QWidget already;
    already.setWindowTitle(QStringLiteral("disabled before"));
    already.show();
    already.setEnabled(false);
    QWidget enabled;
    enabled.setWindowTitle(QStringLiteral("enabled before"));
    enabled.show();
    QDialog dlg(f);
    dlg.show();
    gui_modal_windows(&dlg, 1, 1);
    QVERIFY(!already.isEnabled());
    QVERIFY(!enabled.isEnabled());
    QCOMPARE(main_window_record_of(&already)->count, 1);
    gui_modal_windows(&dlg, 0, 1);
    // The window that was disabled before stays disabled; the other is back.
    QVERIFY(!already.isEnabled());
    QCOMPARE(main_window_record_of(&already)->count, 0);
    QVERIFY(enabled.isEnabled());
    QVERIFY(f->MdiArea()->isEnabled());
}

void MainFrameTest::resultsChildPlacement()
{
    {
        // No stored record: maximised, restored size 80 columns by 29 lines.
        frame_guard g;
        CChildFrame *c = g.f->ResultsChild();
        QVERIFY(c->maximize_pending());
        const results_record d = c->DefaultRecord();
        QCOMPARE(d.maximised, int16_t(1));
        const QFontMetrics fm(QFont(QStringLiteral("monospace"), 10));
        QVERIFY(d.width > 80 * fm.averageCharWidth() / 2);
        QCOMPARE(c->chosen().width, d.width);
        QCOMPARE(c->chosen().height, d.height);
        g.f->show();
        g.f->ApplyResultsMaximize();
        QVERIFY(c->isMaximized());
        QVERIFY(!c->maximize_pending());
        // The Results cannot be closed.
        QVERIFY(!c->close());
        QVERIFY(c->isVisible());
        g.f->SaveWindowState();
        results_record saved;
        results_record_read("TextWin", &saved);
        QCOMPARE(saved.maximised, int16_t(1));
    }
    // A record beyond the screen's right edge is pulled back to end there.
    const results_record far{0, 30000, 10, 400, 300};
    results_record r = far;
    results_record_keep_on_screen(&r, QRect(0, 0, 1600, 1000));
    QCOMPARE(r.left, int16_t(1200));
    QCOMPARE(r.top, int16_t(10));
    results_record neg{0, -50, -20, 400, 300};
    results_record_keep_on_screen(&neg, QRect(0, 0, 1600, 1000));
    QCOMPARE(neg.left, int16_t(0));
    QCOMPARE(neg.top, int16_t(0));
    // Partial records keep the default's missing numbers.
    QVERIFY(!winpref_set("Korva", "TextWin", "0,5,6"));
    results_record partial{1, 1, 2, 300, 200};
    results_record_read("TextWin", &partial);
    QCOMPARE(partial, (results_record{0, 5, 6, 300, 200}));
    // A stored normal placement is taken as it is.
    QVERIFY(!winpref_set("Korva", "TextWin", "0,20,30,500,400"));
    frame_guard g;
    QVERIFY(!g.f->ResultsChild()->maximize_pending());
    QCOMPARE(g.f->ResultsChild()->chosen(), (results_record{0, 20, 30, 500, 400}));
}

void MainFrameTest::resultsStatusText()
{
    frame_guard g;
    CResultsView *v = g.f->GetResultsView();
    QVERIFY(v);
    g.f->SetResultsStatusText(QStringLiteral("C:\\data"), 0);
    g.f->SetResultsStatusText(QStringLiteral("CAP"), 2);
    QCOMPARE(v->StatusText(0), QStringLiteral("C:\\data"));
    QCOMPARE(v->StatusText(2), QStringLiteral("CAP"));
    const int updates = v->status_updates();
    g.f->SetResultsStatusText(QStringLiteral("C:\\data"), 0);   // the same text: no repaint
    QCOMPARE(v->status_updates(), updates);
    g.f->SetResultsStatusText(QStringLiteral("ignored"), 3);
    QCOMPARE(v->status_updates(), updates);
    for (int i = 0; i < 3; ++i)
        QVERIFY(v->StatusText(i) != QStringLiteral("ignored"));
}

void MainFrameTest::kernelLinks()
{
    {
        frame_guard g;
        QVERIFY(app_link.prepare_startup && app_link.focus_startup && app_link.allow_restore);
        QVERIFY(gui_frame_ops.modal_windows && gui_frame_ops.load_prefs_set);
        QVERIFY(command_window_editor.get_text);
        QCOMPARE(gui_command_window(), g.f->GetCommandWindow());
        // The status bar: a stretching pane, then CAP, NUM and OVR.
        QVERIFY(g.f->StatusPane());
        QVERIFY(g.f->statusBar()->findChild<QLabel *>(QStringLiteral("indicatorOVR")));
        QCOMPARE(g.f->StandardToolBar()->objectName(), QStringLiteral("Korva Toolbar"));
        // A command link clicked in the Results is typed like a line.
        auto *results = g.f->findChild<TextWindow *>(QStringLiteral("resultsText"));
        QVERIFY(results);
        qt_keys_drained();
        emit results->linkActivated(21, QByteArray("display 1"), TextWindow::OpenHere);
        QCOMPARE(qt_keys_drained(), std::string("display 1\r"));
        // A pane whose view is not the Variables or Review pane's is kept.
        g.f->ClosePaneOfView(g.f->GetCommandWindow());
        g.f->show();
        QVERIFY(g.f->Pane(GUI_PANE_COMMAND)->isVisible());
    }
    QVERIFY(app_link.main_frame == nullptr);
    QVERIFY(!gui_frame_ops.modal_windows);
    QVERIFY(!command_window_editor.get_text);
    QCOMPARE(gui_command_window_get_text(nullptr, 0), -1);
}

// A line written to the Results repaints only its row while the Results are
// docked; floating in their own frame, the main frame repaints them whole.
void MainFrameTest::floatingResultsRepaintWhole()
{
    struct paint_log : QObject {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    };
    frame_guard g;
    g.f->resize(1000, 700);
    g.f->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.f));
    auto *text = g.f->findChild<TextWindow *>(QStringLiteral("resultsText"));
    QVERIFY(text);
    const auto line = tw_records("abc\n")[0];
    struct state_case {
        bool floating;
        bool whole;
    };
    for (const state_case c : {state_case{false, false}, state_case{true, true}, state_case{false, false}}) {
        gui_prefs.floatresults = c.floating ? 1 : 0;
        g.f->SetFloatResults(c.floating);
        QTRY_VERIFY2(text->isVisible(), qPrintable(QStringLiteral("floating %1").arg(c.floating)));
        QTest::qWait(50);
        paint_log log;
        text->installEventFilter(&log);
        text->feed(line.data(), 1);
        QTRY_VERIFY(!log.painted.isEmpty());
        text->removeEventFilter(&log);
        const QRect r = log.painted.boundingRect();
        QVERIFY2((r.height() > 2 * text->record()->cell_height) == c.whole,
                 qPrintable(QStringLiteral("floating %1: %2 pixels high").arg(c.floating).arg(r.height())));
    }
    gui_prefs.floatresults = 0;
}

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
