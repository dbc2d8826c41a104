// The SEM Builder's window on the offscreen platform: the grid of the
// canvas, the zoom box, the tools and the estimation-mode switch, the busy
// display, dropped files, the save question before a diagram closes, the
// lookups of builder windows and discard refused while a builder is open.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <vector>

#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "ui/mainframe/main_windows.h"
#include "ui/prefs/pref_manager.h"
#include "ui/sembuilder/sem_menu_cmds.h"
#include "ui/sembuilder/sem_tools.h"
#include "ui/services/command_ids.h"
#include "ui/services/gui_windows.h"

class SemBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(sem_qt_start()); }
    void cleanup() { sem_qt_close_all(); }

    void gridSpacingAndLines()
    {
        // 96 dots at 100 percent: 12-pixel minor lines, an inch apart major.
        QCOMPARE(sem_grid_spacing(100, 96, 8), 12.0);
        // Page at (1, 1): lines on the multiples of the spacing, from the
        // first at or after the part's left to its right edge.
        std::vector<int> xs, ys;
        sem_grid_lines(12, 1, 1, QRect(0, 0, 100, 50), &xs, &ys);
        QCOMPARE(xs, std::vector<int>({0, 12, 24, 36, 48, 60, 72, 84, 96}));
        QCOMPARE(ys, std::vector<int>({0, 12, 24, 36, 48}));
        // A page at (6, 3) shifts the lines by the remainders 5 and 2.
        sem_grid_lines(12, 6, 3, QRect(0, 0, 40, 30), &xs, &ys);
        QCOMPARE(xs, std::vector<int>({5, 17, 29}));
        QCOMPARE(ys, std::vector<int>({2, 14, 26}));
        // 48 dots at 50 percent: the minor spacing is 3 pixels, under 4, so
        // that grid has no lines; the major one (24 pixels) has.
        const double s = sem_grid_spacing(50, 48, 8);
        QCOMPARE(s, 3.0);
        sem_grid_lines(s, 1, 1, QRect(0, 0, 200, 100), &xs, &ys);
        QVERIFY(xs.empty() && ys.empty());
        sem_grid_lines(s * 8, 1, 1, QRect(0, 0, 200, 100), &xs, &ys);
        QCOMPARE(xs, std::vector<int>({0, 24, 48, 72, 96, 120, 144, 168, 192}));
    }

    void backgroundAt48DpiAndHalfZoomShowsOnlyTheMajorGrid()
    {
        gr_device *dev = sem_qt_diagram();
        QVERIFY(dev);
        dev->sem.zoom = 50;
        dev->scr_draw_rect[0] = 1;
        dev->scr_draw_rect[1] = 1;
        dev->scr_draw_rect[2] = 289;
        dev->scr_draw_rect[3] = 193;
        QImage img(320, 240, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&img);
            sem_paint_background(p, dev, img.rect(), 48, true);
        }
        // Workspace outside the page, its black border, white inside it.
        QCOMPARE(img.pixel(310, 230), qRgb(248, 248, 248));
        QCOMPARE(img.pixel(100, 0), qRgb(0, 0, 0));
        // Major lines at 24, 48, ...; nothing at the 3-pixel minor places.
        QCOMPARE(img.pixel(24, 100), qRgb(191, 191, 255));
        QCOMPARE(img.pixel(27, 101), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(30, 101), qRgb(255, 255, 255));
        // At 96 dots the minor lines come back, lighter than the major ones.
        {
            QPainter p(&img);
            sem_paint_background(p, dev, img.rect(), 96, true);
        }
        QCOMPARE(img.pixel(6, 101), qRgb(230, 230, 255));
        QCOMPARE(img.pixel(48, 101), qRgb(191, 191, 255));
        // Without the grid the page is plain white.
        {
            QPainter p(&img);
            sem_paint_background(p, dev, img.rect(), 96, false);
        }
        QCOMPARE(img.pixel(48, 101), qRgb(255, 255, 255));
    }

    void aDiagramOpensInABuilderFrame()
    {
        gr_device *dev = sem_qt_diagram();
        QVERIFY(dev);
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        QVERIFY(v);
        SemBuilderFrame *f = sem_frame_of(v);
        QVERIFY(f);
        QCOMPARE(gui_find_sem_builder(), f);
        QCOMPARE(f->ActiveCanvas(), dev);
        QCOMPARE(gui_sem_frame_next_view(f, false), v);
        QVERIFY(!gui_sem_frame_next_view(f, true));
        QCOMPARE(sem_host_open_count(), 1);
        QVERIFY(sem_host_has_frame(dev));
        QVERIFY(app_link.sem_query_close_all);
        // Fixed bars: Standard, Tools and the Context Bar, none movable.
        for (QToolBar *bar : {f->standardBar(), f->toolsBar(), f->contextBar()}) {
            QVERIFY(bar);
            QVERIFY(!bar->isMovable());
            QVERIFY(!bar->isFloatable());
        }
        QCOMPARE(f->toolBarArea(f->toolsBar()), Qt::LeftToolBarArea);
        QCOMPARE(f->zoomBox()->count(), 9);
        QCOMPARE(f->zoomBox()->itemText(4), QStringLiteral("150%"));
        // The title is the builder name, marked while modified.
        SemBuilderDoc *d = SemBuilderDoc::ofView(v);
        QVERIFY(d);
        QCOMPARE(d->Title(), QStringLiteral("b"));
        dev->sem.dirty = 1;
        QCOMPARE(d->Title(), QStringLiteral("b*"));
        std::snprintf(dev->last_file, sizeof dev->last_file, "%s", "/tmp/m.krsem");
        QCOMPARE(d->Title(), QStringLiteral("/tmp/m.krsem (b)*"));
        dev->sem.dirty = 0;
    }

    void aSecondFrameIsCascaded()
    {
        const gui_monitor big{{0, 0, 1920, 1200}, {0, 0, 1920, 1200}};
        gui_monitors_override(&big, 1, 1.0);
        gr_device *first = sem_qt_diagram();
        gr_device *second = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 3, "c");
        QVERIFY(second);
        gr_op_close(second);
        SemBuilderFrame *f1 = sem_frame_of(gui_sem_view_by_handle(first));
        SemBuilderFrame *f2 = sem_frame_of(gui_sem_view_by_handle(second));
        QVERIFY(f1 && f2 && f1 != f2);
        QCOMPARE(SemBuilderFrame::frames().size(), size_t(2));
        const gui_rect a = gui_placement_of(f1).normal, b = gui_placement_of(f2).normal;
        QCOMPARE(b.left - a.left, 25);
        QCOMPARE(b.top - a.top, 25);
        QCOMPARE(b.width(), a.width());
        gui_monitors_override(nullptr, 0);
    }

    void zoomBoxReadsPercentTexts()
    {
        struct Case {
            const char *text;
            int value;
        } cases[] = {{"150%", 150}, {"150 %", 150}, {" 75", 75}, {"1000", 1000}, {"+200%", 200},
                     {"0%", 0},     {"-5", 0},      {"abc", 0},  {"12x%", 0},   {"", 0}};
        for (const Case &c : cases) QCOMPARE(sem_zoom_box_value(QString::fromLatin1(c.text)), c.value);
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = sem_frame_of(gui_sem_view_by_handle(dev));
        QVERIFY(f);
        dev->sem.zoom = 100;
        f->ZoomBoxCommand(QStringLiteral("150 %"));
        QCOMPARE(dev->sem.zoom, 150);
        QCOMPARE(f->zoomText(), QStringLiteral("150%"));
        // 1000 is clamped to the largest zoom; a text that is no number
        // keeps the zoom and puts its text back into the box.
        f->ZoomBoxCommand(QStringLiteral("1000"));
        QCOMPARE(dev->sem.zoom, 800);
        f->ZoomBoxCommand(QStringLiteral("big"));
        QCOMPARE(dev->sem.zoom, 800);
        QCOMPARE(f->zoomBox()->currentText(), QStringLiteral("800%"));
        // Zooming further in at 800 changes nothing.
        QVERIFY(!f->SetZoom(-1));
        QVERIFY(f->SetZoom(-2));
        QCOMPARE(dev->sem.zoom, 400);
    }

    void toolsFollowTheActiveCanvas()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = sem_frame_of(gui_sem_view_by_handle(dev));
        QVERIFY(f);
        sem_qt_ring();
        for (const sem_tool_row &row : SEM_TOOL_ROWS) {
            f->Command(row.command);
            QCOMPARE(dev->sem.tool, row.code);
            const std::string queued = sem_qt_ring();
            QVERIFY2(queued.find(sem_qt_line("ModeChange", row.word, "")) != std::string::npos, queued.c_str());
            // Only the chosen tool is checked.
            for (const sem_tool_row &other : SEM_TOOL_ROWS) {
                QAction *a = f->action(other.command);
                QVERIFY(a);
                QVERIFY(a->isEnabled());
                QCOMPARE(a->isChecked(), other.command == row.command);
            }
            if (row.tip_key[0]) {
                QVERIFY(f->action(row.command)->toolTip().endsWith(QStringLiteral(" (%1)").arg(row.key)));
                // The button shows the tool's text, which the resources hold.
                const QString text = f->action(row.command)->text();
                QVERIFY2(!text.isEmpty() && text != QString::fromLatin1(row.tip_key) &&
                             text != QString::number(row.command),
                         qPrintable(text));
            }
        }
        // Another tool empties a selection and says so; the pointer keeps it.
        sem_set_selection(dev, {0, 1});
        f->Command(40100);
        QCOMPARE(dev->sem.selection.size(), size_t(2));
        sem_qt_ring();
        f->Command(40101);
        QVERIFY(dev->sem.selection.empty());
        const std::string queued = sem_qt_ring();
        QVERIFY(queued.find(sem_qt_line("ModeChange", "ObservedVariable", "")) <
                queued.find(sem_qt_line("Selected", "", "select objects")));
        // The switch sends the mode the canvas does not have, twice alike
        // before the model answers; checked for a generalized model.
        f->Command(SEM_CMD_ESTMODE);
        f->Command(SEM_CMD_ESTMODE);
        const std::string est = sem_qt_line("EstMode", "1", "estimation method");
        const std::string twice = sem_qt_ring();
        QVERIFY(twice.find(est) != std::string::npos && twice.find(est, twice.find(est) + 1) != std::string::npos);
        QVERIFY(!f->action(SEM_CMD_ESTMODE)->isChecked());
        dev->sem.estmode = 1;
        f->UpdateCommands();
        QVERIFY(f->action(SEM_CMD_ESTMODE)->isChecked());
        QCOMPARE(f->action(SEM_CMD_ESTMODE)->toolTip(), QStringLiteral("Change to standard linear SEM"));
        QCOMPARE(f->action(SEM_CMD_ESTMODE)->text(), QStringLiteral("GSEM"));
        // With no diagram left the tools are disabled and do nothing.
        sem_qt_close_all();
        auto *empty = new SemBuilderFrame;
        empty->UpdateCommands();
        QVERIFY(!empty->action(40102)->isEnabled());
        empty->Command(40102);
        QVERIFY(sem_qt_ring().empty());
        delete empty;
    }

    void busyShowsOneAnimation()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = sem_frame_of(gui_sem_view_by_handle(dev));
        QVERIFY(f);
        f->SetBusy(true);
        f->SetBusy(true);
        QCOMPARE(f->statusBar()->findChildren<QLabel *>(QStringLiteral("sem_pane_33174")).size(), 1);
        QVERIFY(f->busyShown());
        QLabel *pane = f->statusBar()->findChild<QLabel *>(QStringLiteral("sem_pane_33174"));
        QVERIFY(pane->movie() && pane->movie()->isValid());
        QCOMPARE(pane->movie()->frameCount(), 8);
        f->SetBusy(false);
        QVERIFY(!f->busyShown());
        QTRY_COMPARE(f->statusBar()->findChildren<QLabel *>(QStringLiteral("sem_pane_33174")).size(), 0);
        f->SetBusy(true);
        QVERIFY(f->busyShown());
        f->SetBusy(false);
    }

    void busyWatchdogEndsAStuckBusyState()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        QVERIFY(v);
        auto tick = [v](int id) {
            QTimerEvent e(id);
            QCoreApplication::sendEvent(v, &e);
        };
        // While a command runs the watchdog waits however long it takes.
        sem_set_kernel_running(true);
        dev->sem.busy = 1;
        const int id = v->StartTimer(1000);
        QVERIFY(id > 0);
        for (int i = 0; i < 5; ++i) tick(id);
        QCOMPARE(v->busyTicks(), 0);
        QCOMPARE(dev->sem.busy, uint8_t(1));
        // Idle and still busy: the fourth tick ends the busy state and
        // tells the user in a message box.
        sem_set_kernel_running(false);
        for (int i = 0; i < 3; ++i) tick(id);
        QCOMPARE(v->busyTicks(), 3);
        QCOMPARE(dev->sem.busy, uint8_t(1));
        // (The message box shows on a real screen only.)
        tick(id);
        QCOMPARE(v->busyTicks(), 0);
        QCOMPARE(dev->sem.busy, uint8_t(0));
        v->KillTimer(id);
    }

    void droppedDiagramFiles()
    {
        const QStringList files = sem_diagram_files(
            {QStringLiteral("/d/a.krsem"), QStringLiteral("/d/b.dta"), QStringLiteral("/d/C.KRSEM")});
        QCOMPARE(files, QStringList({QStringLiteral("/d/a.krsem"), QStringLiteral("/d/C.KRSEM")}));
    }

    void closingAModifiedDiagramAsks()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = sem_frame_of(gui_sem_view_by_handle(dev));
        QVERIFY(f);
        dev->sem.dirty = 1;
        sem_qt_ring();
        // Cancel keeps it open and sends nothing.
        SemBuilderDoc::ask_hook = [](QWidget *, const QString &) { return static_cast<int>(SEM_ANSWER_CANCEL); };
        QVERIFY(!f->close());
        QVERIFY(gui_sem_view_by_handle(dev));
        QVERIFY(sem_qt_ring().empty());
        // The query of the program's exit stops at the refusal too.
        QCOMPARE(gui_sem_query_close_all(), 0);
        QCOMPARE(SemBuilderFrame::frames().size(), size_t(1));
        // Don't Save clears the mark and sends "Exit"; the frame goes.
        SemBuilderDoc::ask_hook = [](QWidget *, const QString &) { return static_cast<int>(SEM_ANSWER_DONT_SAVE); };
        QVERIFY(f->close());
        QCOMPARE(dev->sem.dirty, uint8_t(0));
        QCOMPARE(sem_qt_ring(), "\xff" + sem_qt_line("Exit", "", "") + "\r");
        QTRY_VERIFY(SemBuilderFrame::frames().empty());
    }

    void closingTheLastChildClosesTheFrame()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        SemBuilderFrame *f = sem_frame_of(v);
        QVERIFY(f);
        sem_qt_ring();
        SemBuilderDoc *d = SemBuilderDoc::ofView(v);
        QVERIFY(d && d->child());
        // An unmodified diagram is not asked about.
        SemBuilderDoc::ask_hook = [](QWidget *, const QString &) -> int {
            qFatal("asked about an unmodified diagram");
            return SEM_ANSWER_CANCEL;
        };
        d->child()->close();
        QCOMPARE(sem_qt_ring(), "\xff" + sem_qt_line("Exit", "", "") + "\r");
        QTRY_VERIFY(SemBuilderFrame::frames().empty());
    }

    void discardRefusesWhileABuilderIsOpen()
    {
        gr_device *dev = sem_qt_diagram();
        QVERIFY(gui_sem_view_by_handle(dev));
        QCOMPARE(cmd_exec_builtin_string("discard"), 1);
        sem_qt_close_all();
        QTRY_VERIFY(SemBuilderFrame::frames().empty());
        QCOMPARE(cmd_exec_builtin_string("discard"), 0);
    }

    void theKernelFreeingTheDeviceClosesItsWindow()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        QVERIFY(v);
        QPointer<SemBuilderFrame> f = sem_frame_of(v);
        gr_device_free(dev);
        QVERIFY(!v->GetDevice());
        QTRY_VERIFY(f.isNull());
    }

    // The main window's graph lists hold the builders after the graphs,
    // as "SEM Builder - " and the diagram's title; a builder's print item
    // prints its diagram; the top graph is a graph only.
    void theMainWindowsListsHoldTheBuilder()
    {
        gr_device *dev = sem_qt_diagram();
        QVERIFY(dev);
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        QVERIFY(v);
        QVERIFY(gui_is_sem_builder(sem_frame_of(v)));
        QVERIFY(!gui_is_sem_builder(v));
        const std::vector<QWidget *> listed = main_graph_windows();
        QVERIFY(std::find(listed.begin(), listed.end(), v) != listed.end());
        QVERIFY(main_find_top_graph() != v);
        QMenu graphs;
        QVERIFY(main_fill_popup(CMD_POPUP_GRAPH_WINDOW, &graphs));
        bool shown = false;
        for (QAction *a : graphs.actions())
            shown = shown || a->text() == QStringLiteral("SEM Builder - b");
        QVERIFY(shown);
        static gr_device *printed = nullptr;
        printed = nullptr;
        const auto saved = sem_menu_hooks.print;
        sem_menu_hooks.print = [](gr_device *d) { printed = d; };
        QMenu print;
        QVERIFY(main_fill_popup(CMD_POPUP_PRINT, &print));
        int at = -1;
        for (size_t i = 0; i < main_window_lists.graphs.size(); ++i)
            if (main_window_lists.graphs[i] == v) at = static_cast<int>(i);
        QVERIFY(at >= 0);
        QVERIFY(main_print_list_item(CMD_POPUP_PRINT + 1 + static_cast<int>(main_window_lists.viewers.size()) + at));
        sem_menu_hooks.print = saved;
        QCOMPARE(printed, dev);
        sem_qt_close_all();
    }

    // The scroll bars describe the page against the client: range, page,
    // position; their actions scroll the page by a grid line or a client,
    // and the page's edge follows. A page that fits hides its bar.
    void scrollBarsDescribeThePageAndScrollIt()
    {
        gr_device *dev = gr_open_device(0, 20, 12.5, 255, 255, 255, 100, 0, 3, "b");
        QVERIFY(dev);
        gr_op_close(dev);
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        QVERIFY(v);
        SemBuilderFrame *f = sem_frame_of(v);
        QCOMPARE(f->ActiveView(), v);
        f->resize(900, 700);
        f->show();
        QApplication::processEvents();
        v->RenderNow();
        QScrollBar *h = v->scrollBar(true), *vb = v->scrollBar(false);
        QVERIFY(h && vb);
        const int page_w = dev->scr_draw_rect[2] - dev->scr_draw_rect[0];
        const int page_h = dev->scr_draw_rect[3] - dev->scr_draw_rect[1];
        QVERIFY(page_w > v->width() && page_h > v->height());
        QVERIFY(h->isVisibleTo(f) && vb->isVisibleTo(f));
        QCOMPARE(vb->minimum(), 0);
        QCOMPARE(vb->maximum(), page_h - v->height());
        QCOMPARE(vb->pageStep(), v->height());
        QCOMPARE(h->maximum(), page_w - v->width());
        QCOMPARE(vb->value(), 0);
        // One line down: a minor grid spacing; the page's top moves up.
        const int top = dev->scr_draw_rect[1];
        vb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(vb->value(), v->lineStep());
        QCOMPARE(v->scrollPos(false), v->lineStep());
        QCOMPARE(dev->scr_draw_rect[1], top - v->lineStep());
        QCOMPARE(dev->scr_draw_rect[3] - dev->scr_draw_rect[1], page_h);
        // A page right, then the end and the start.
        h->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(v->scrollPos(true), std::min(v->width(), h->maximum()));
        QCOMPARE(h->value(), v->scrollPos(true));
        vb->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(v->scrollPos(false), vb->maximum());
        vb->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(v->scrollPos(false), 0);
        QCOMPARE(dev->scr_draw_rect[1], top);
        // Dragging the slider tracks it.
        vb->setSliderPosition(37);
        QCOMPARE(v->scrollPos(false), 37);
        // A window larger than the page hides both bars.
        f->resize(2600, 1800);
        QApplication::processEvents();
        v->RenderNow();
        QVERIFY(!h->isVisibleTo(f));
        QVERIFY(!vb->isVisibleTo(f));
        sem_qt_close_all();
    }
};

QTEST_MAIN(SemBuilderTest)
#include "sem_builder_test.moc"
