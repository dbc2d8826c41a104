// The main window on a real X server: the kernel started as korva-gui
// starts it, a command typed into the Command window and run, its result
// found in the pixels of the Results window, and the panes where the
// factory layout puts them.
#include <QtTest>

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QPainter>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/results_frame.h"
#include "ui/panes/review_model.h"
#include "ui/panes/review_pane.h"
#include "ui/services/gui_services.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "tests/qt/qt_test_util.h"

namespace {

int start_kernel()
{
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    static char arg0[] = "korva-gui", arg1[] = "-q";
    static char *argv[] = {arg0, arg1, nullptr};
    return kernel_init(2, argv);
}

// Runs the whole lines waiting in the keyboard ring as the main loop does.
void run_queued_lines()
{
    qt_run_queued_lines([] {
        // What the next prompt does first: the Review marks the line's code.
        host_review_command_done(interp.last_rc);
        gui_refresh_after_command();
    });
}

std::string line_text(TextWindow *w, int32_t n)
{
    const uint8_t *r = textwin_line(w->record(), n);
    return r ? std::string(kmcl_line_text(r), (size_t)kmcl_line_text_length(r)) : std::string();
}

// The pixels that differ from the background.
struct mask {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[(size_t)(y * w + x)]; }
    int count() const { return (int)std::count(on.begin(), on.end(), 1); }
};

mask ink_mask(const QImage &img, QRgb bg)
{
    mask m{img.width(), img.height(), std::vector<uint8_t>((size_t)(img.width() * img.height()))};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) + std::abs(qBlue(p) - qBlue(bg));
            m.on[(size_t)(y * m.w + x)] = d > 120 ? 1 : 0;
        }
    return m;
}

// How well a character drawn in the font covers the ink of the cell: the
// best overlap (intersection over union) over small shifts.
double glyph_match(const mask &cell_ink, const QFont &font, QChar ch)
{
    QImage t(cell_ink.w, cell_ink.h, QImage::Format_RGB32);
    t.fill(Qt::white);
    {
        QPainter p(&t);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(QPoint(0, 0), t.size()), Qt::AlignLeft | Qt::AlignVCenter, QString(ch));
    }
    const mask tm = ink_mask(t, qRgb(255, 255, 255));
    double best = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            int both = 0, either = 0;
            for (int y = 0; y < tm.h; ++y)
                for (int x = 0; x < tm.w; ++x) {
                    const bool a = tm.at(x, y);
                    const bool b = cell_ink.at(x + dx, y + dy);
                    both += a && b;
                    either += a || b;
                }
            if (either > 0)
                best = std::max(best, (double)both / either);
        }
    return best;
}

}  // namespace

class MainFrameXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(start_kernel() >= 0);
        gui_services_install();
    }
    void typedCommandShowsInResults();
};

void MainFrameXvfbTest::typedCommandShowsInResults()
{
    CMainFrame *f = main_frame_create();
    QVERIFY(f);
    f->resize(1400, 900);
    app_link.prepare_startup(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    app_link.focus_startup(f);
    QTRY_VERIFY(f->GetCommandWindow()->hasFocus());

    // The factory layout: Command below the Results, Review on the left,
    // Variables on the right with Properties below it.
    QCOMPARE(f->dockWidgetArea(f->Pane(60001)), Qt::BottomDockWidgetArea);
    QCOMPARE(f->dockWidgetArea(f->Pane(60003)), Qt::LeftDockWidgetArea);
    QCOMPARE(f->dockWidgetArea(f->Pane(60002)), Qt::RightDockWidgetArea);
    QCOMPARE(f->dockWidgetArea(f->Pane(60042)), Qt::RightDockWidgetArea);
    const QRect mdi = f->MdiArea()->geometry();
    QVERIFY(f->Pane(60003)->geometry().right() < mdi.left());
    QVERIFY(f->Pane(60002)->geometry().left() > mdi.right());
    QVERIFY(f->Pane(60001)->geometry().top() > mdi.bottom());
    QVERIFY(f->Pane(60042)->geometry().top() > f->Pane(60002)->geometry().bottom());

    // Typed and run as the main loop runs it.
    QTest::keyClicks(f->GetCommandWindow(), QStringLiteral("display 2+2"));
    QTest::keyClick(f->GetCommandWindow(), Qt::Key_Return);
    QVERIFY(f->GetCommandWindow()->text().isEmpty());
    run_queued_lines();
    QCoreApplication::processEvents();

    auto *text = qobject_cast<TextWindow *>(f->GetResultsView()->TextWindow());
    QVERIFY(text);
    QCOMPARE(results_text_window(), text);
    int32_t echo = 0, answer = 0;
    for (int32_t n = 1; n <= text->record()->total; ++n) {
        if (line_text(text, n) == ". display 2+2")
            echo = n;
        if (echo && n > echo && line_text(text, n) == "4")
            answer = n;
    }
    QVERIFY2(echo > 0 && answer > 0, "the echo and the result are in the Results");

    // The "4" in the pixels: its cell holds ink shaped as a 4.
    text->repaint();
    QCoreApplication::processEvents();
    const QImage shot = text->grab().toImage().convertToFormat(QImage::Format_RGB32);
    qt_keep_picture(f, QStringLiteral("main_frame_display.png"));
    const textwin *r = text->record();
    const int row = (answer - 1) - r->top;
    QVERIFY2(row >= 0 && row < r->rows, "the result's line is on the screen");
    const int y = r->top_margin + row * r->cell_height;
    const QRect cell(r->left_margin, y, r->cell_width, r->cell_height);
    const QRgb bg = shot.pixel(r->left_margin + 40 * r->cell_width, y + r->cell_height / 2);
    const mask ink = ink_mask(shot.copy(cell), bg);
    const double four = glyph_match(ink, text->textFont(), QLatin1Char('4'));
    const double others = std::max({glyph_match(ink, text->textFont(), QLatin1Char('1')),
                                    glyph_match(ink, text->textFont(), QLatin1Char('7')),
                                    glyph_match(ink, text->textFont(), QLatin1Char('5'))});
    QVERIFY2(four > 0.5 && four > others, qPrintable(QStringLiteral("4: %1, others: %2").arg(four).arg(others)));
    // The next cell is empty.
    QVERIFY(ink.count() > 0);
    QCOMPARE(ink_mask(shot.copy(cell.translated(r->cell_width, 0)), bg).count(), 0);

    // The Review holds the line with its return code 0, in the normal
    // colour; a failing line is drawn red.
    auto *review = qobject_cast<CReviewView *>(f->Pane(60003)->widget());
    QVERIFY(review);
    QTest::keyClicks(f->GetCommandWindow(), QStringLiteral("display nosuchname"));
    QTest::keyClick(f->GetCommandWindow(), Qt::Key_Return);
    run_queued_lines();
    QCoreApplication::processEvents();
    QAbstractItemModel *rows = review->report()->model();
    int ok_row = -1, bad_row = -1;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QString cmd = rows->index(i, REVIEW_COL_COMMAND).data().toString();
        if (cmd == QLatin1String("display 2+2"))
            ok_row = i;
        if (cmd == QLatin1String("display nosuchname"))
            bad_row = i;
    }
    QVERIFY(ok_row >= 0 && bad_row > ok_row);
    QCOMPARE(review->model()->cb.rc(review->model(), review->model()->cb.row_of_visible(review->model(), ok_row)), 0);
    QVERIFY(rows->index(bad_row, REVIEW_COL_RC).data().toInt() != 0);
    QVERIFY(!rows->index(ok_row, REVIEW_COL_COMMAND).data(Qt::ForegroundRole).isValid());
    review->report()->clearSelection();
    review->repaint();
    QCoreApplication::processEvents();
    const QImage pane = review->report()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto red_pixels = [&](int row) {
        const QRect rr = review->report()->visualRect(rows->index(row, REVIEW_COL_COMMAND));
        int n = 0;
        for (int y = rr.top(); y <= rr.bottom(); ++y)
            for (int x = rr.left(); x <= rr.right(); ++x) {
                const QRgb p = pane.pixel(x, y);
                n += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
            }
        return n;
    };
    QVERIFY(red_pixels(bad_row) > 10);
    QCOMPARE(red_pixels(ok_row), 0);
    qt_keep_picture(f, QStringLiteral("main_frame_review.png"));
    main_frame_destroy();
}

QTEST_MAIN(MainFrameXvfbTest)
#include "main_frame_xvfb_test.moc"
