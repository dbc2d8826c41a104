// A Results text window on a real X server: styled lines, a table with line
// drawing, a link and a selection, painted and grabbed. The picture is kept
// (results_window.png) and its pixels checked: the background, red error
// text, blue link text, the table's rule drawn as a line and the
// selection's highlight; painted as text instead of by glyph index, the
// window gives the same pixels.
#include <QApplication>
#include <QtTest>

#include <string>

#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"

namespace {

int count_near(const QImage &img, const QRect &r, QColor want, int tolerance = 60)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) <
                tolerance)
                ++n;
        }
    return n;
}

}  // namespace

class TextwinXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(qt_kernel_start()); }

    void resultsWindowShowsStyledLines()
    {
        TextWindow w(TEXTWIN_RESULTS);
        w.setWindowTitle("Results");
        w.resize(720, 360);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        tw_feed(&w,
                "{com}. regress price weight\n"
                "{err}variable mpgx not found\n"
                "{txt}      Source {c |}       SS           df\n"
                "{hline 13}{c +}{hline 30}\n"
                "{txt}       Model {c |}  {res}184233937         1\n"
                "{txt}See {help regress:help regress} for more.\n"
                "{res}Selected text here\n");
        // Select the last line's first word.
        textwin *r = w.record();
        r->anchor_line = r->current_line = 6;
        r->anchor_col = 0;
        r->current_col = 7;
        r->sel_shown = 1;
        w.update();
        QTest::qWait(100);
        const QImage img = w.grab().toImage();
        qt_keep_picture(&w, "results_window.png");
        const int ch = r->cell_height, cw = r->cell_width, left = r->left_margin;
        auto row = [&](int k, int c0, int c1) { return QRect(left + c0 * cw, k * ch, (c1 - c0) * cw, ch); };
        // White background (Standard scheme) beyond the text.
        QVERIFY(count_near(img, QRect(600, 300, 50, 30), Qt::white, 10) > 1400);
        // The error line has red ink, the command line none.
        QVERIFY(count_near(img, row(1, 0, 24), QColor(255, 0, 0), 150) > 10);
        QCOMPARE(count_near(img, row(0, 0, 26), QColor(255, 0, 0), 150), 0);
        // The link is blue.
        QVERIFY(count_near(img, row(5, 4, 16), QColor(0, 0, 255), 150) > 10);
        // The table's bar runs unbroken through its three rows (the bar,
        // the junction, the bar), one cell wide in column 13.
        const int xb = left + 13 * cw + cw / 2;
        int bar = 0;
        for (int y = 2 * ch; y < 5 * ch; ++y) bar += img.pixelColor(xb, y).lightness() < 100;
        QCOMPARE(bar, 3 * ch);
        // The rule is a line: the row's middle pixel row is dark across
        // the whole table.
        int dark = 0;
        const int ym = 3 * ch + r->font_height / 2;
        for (int x = left; x < left + 44 * cw; ++x) dark += img.pixelColor(x, ym).lightness() < 100;
        QVERIFY(dark > 40 * cw);
        // The selection is filled with the highlight colour.
        const QColor hl = QGuiApplication::palette().color(QPalette::Highlight);
        QVERIFY(count_near(img, row(6, 0, 8), hl, 30) > 8 * cw * ch / 3);
        QCOMPARE(count_near(img, row(6, 9, 18), hl, 30), 0);
        TextWindow::glyph_painting = false;
        const QImage as_text = w.grab().toImage();
        TextWindow::glyph_painting = true;
        QCOMPARE(as_text, img);
    }
};

QTEST_MAIN(TextwinXvfbTest)
#include "textwin_xvfb_test.moc"
