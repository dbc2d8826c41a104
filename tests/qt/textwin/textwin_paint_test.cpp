// Painting, offscreen: the cells of a selection and the Find matches on a
// black background (white selection, olive matches) and on a light one
// (the highlight colour, yellow matches), matches found with and without a
// selection on the line, wide characters keeping the grid, the same
// picture with double buffering off, and the window's glyph-index painting
// giving the very pixels of text drawing through font and scheme changes;
// the window during fast scrolling showing, after every tick, the picture
// a new window paints of the same lines.
#include <QApplication>
#include <QScreen>
#include <QtTest>

#include <string>

#include <QFontDatabase>

#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "ui/textwin/textwin_copy.h"
#include "ui/textwin/textwin_schemes.h"

namespace {

// The share of a cell's pixels near a colour.
double cell_share(const QImage &img, const textwin *r, int line, int col, QColor want)
{
    const int x0 = r->left_margin + col * r->cell_width, y0 = r->top_margin + (line - r->top) * r->cell_height;
    int n = 0, near = 0;
    for (int y = y0; y < y0 + r->cell_height; ++y)
        for (int x = x0; x < x0 + r->cell_width; ++x, ++n) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 30)
                ++near;
        }
    return n ? double(near) / n : 0;
}

}  // namespace

class TextwinPaintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(qt_kernel_start()); }

    void selectionAndMatchesOnBlackAndWhite()
    {
        struct bg_case {
            int scheme;
            QColor selection, match;
        } cases[] = {
            {2, Qt::white, QColor(128, 128, 0)},                                          // Classic: black
            {0, QGuiApplication::palette().color(QPalette::Highlight), QColor(255, 255, 0)},  // Standard
        };
        for (const bg_case &c : cases) {
            TextWindow w(TEXTWIN_VIEWER);
            w.record()->scheme = c.scheme;
            w.applyScheme();
            w.resize(600, 200);
            w.show();
            tw_feed(&w, "select me here\nxx ABC yy\nzz ABC in a selected line\n");
            w.showFind(true);
            w.find("abc", 0);   // selects line 1's match; then select elsewhere
            textwin *r = w.record();
            r->anchor_line = 0;
            r->anchor_col = 0;
            r->current_line = 2;
            r->current_col = 1;
            r->sel_shown = 1;
            w.paintRows(w.textArea());
            const QImage &img = w.backBuffer();
            // Line 0, inside the selection, and line 2's first two cells.
            QVERIFY(cell_share(img, r, 0, 4, c.selection) > 0.4);
            QVERIFY(cell_share(img, r, 2, 1, c.selection) > 0.4);
            // Line 2 past the selection: "ABC" at columns 3 to 5 marked by
            // the folding of the selection path.
            QVERIFY(cell_share(img, r, 2, 4, c.match) > 0.4);
            QVERIFY(cell_share(img, r, 2, 8, c.match) < 0.05);
            // Line 1 lies inside the selection's lines too; a line outside
            // it goes the search engine's way.
            r->current_line = 0;
            r->current_col = 3;
            w.paintRows(w.textArea());
            QVERIFY(cell_share(w.backBuffer(), r, 1, 4, c.match) > 0.4);
            QVERIFY(cell_share(w.backBuffer(), r, 1, 1, c.match) < 0.05);
            QVERIFY(cell_share(w.backBuffer(), r, 0, 8, c.selection) < 0.05);   // beyond column 3
        }
    }

    void wideCharactersKeepTheGrid()
    {
        TextWindow w(TEXTWIN_VIEWER);
        w.resize(600, 200);
        w.show();
        tw_feed(&w, "\xE4\xB8\xAD\xE6\x96\x87" "ab\nxxxxab\n");
        w.paintRows(w.textArea());
        const QImage &img = w.backBuffer();
        const textwin *r = w.record();
        // "ab" after two wide characters stands in columns 4 and 5, as on
        // the line below; the ink of the two rows' "ab" cells matches.
        QCOMPARE(textwin_byte_to_col(tw_line(&w, 1).data(), 8, 6), 4);
        for (int col : {4, 5}) {
            const QRect a(r->left_margin + col * r->cell_width, r->top_margin, r->cell_width, r->cell_height);
            const QRect b = a.translated(0, r->cell_height);
            QCOMPARE(img.copy(a), img.copy(b));
        }
    }

    void withoutDoubleBufferingThePictureIsTheSame()
    {
        TextWindow w(TEXTWIN_RESULTS);
        w.resize(500, 200);
        w.show();
        tw_feed(&w, "{res}result {err}error\n{hline 30}\n{txt}plain text\n");
        const QImage buffered = w.grab().toImage();
        gui_prefs.doublebuffer = 0;
        const QImage direct = w.grab().toImage();
        gui_prefs.doublebuffer = 1;
        QCOMPARE(direct, buffered);
    }

    // Styled runs in every pen, bold and italic, a link, line drawing in
    // tables, characters beyond ASCII beside ASCII, a selection across
    // three lines and Find matches: painted by glyph index and painted as
    // text, pixel for pixel the same; again after the font changes (new
    // glyphs and cells), after the scheme changes (other pens bold) and
    // after the window narrows and its line gap grows.
    void glyphPaintingGivesTheTextPixels()
    {
        TextWindow w(TEXTWIN_RESULTS);
        w.resize(900, 330);
        w.show();
        tw_feed(&w, "{txt}plain {res}12.3456 {err}error {com}. regress y x {hi}highlight {it:italic} {bf:bold} {ul:under}\n"
                    "{txt}{hline 20}{c +}{hline 10}{c TRC}\n"
                    "{txt}    var1 {c |} {res}  1.5   {txt}-2.25 {help regress:the regress page}\n"
                    "{txt}caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 mixed {res}na\xC3\xAFve{txt} ascii~!@#$%^&*()_+[]\n"
                    "{txt}{c BLC}{hline 8}{c BT}{hline 8}{c BRC}  {err}r(198);\n"
                    "{res}abc def ABC {txt}abc\n");
        textwin *r = w.record();
        w.showFind(true);
        w.find("abc", 0);
        r->anchor_line = 1;
        r->anchor_col = 3;
        r->current_line = 3;
        r->current_col = 12;
        r->sel_shown = 1;
        // The glyph painting of the window; false when painting as text
        // gives other pixels (both images kept in /tmp/shots then).
        auto both_ways = [&](const char *when, QImage *out) {
            TextWindow::glyph_painting = false;
            w.paintRows(w.textArea());
            const QImage text = w.backBuffer().copy();
            TextWindow::glyph_painting = true;
            w.paintRows(w.textArea());
            const QImage glyphs = w.backBuffer().copy();
            if (glyphs != text) {
                text.save(QStringLiteral("/tmp/shots/textwin_text_%1.png").arg(QLatin1String(when)));
                glyphs.save(QStringLiteral("/tmp/shots/textwin_glyphs_%1.png").arg(QLatin1String(when)));
            }
            *out = glyphs;
            return glyphs == text;
        };
        QImage first, after_font, after_scheme, studio;
        QVERIFY(both_ways("first", &first));
        // Painted twice by glyph index: the looked-up glyphs draw the same.
        w.paintRows(w.textArea());
        QCOMPARE(w.backBuffer(), first);

        QFont bigger = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        bigger.setPointSize(13);
        w.setTextFont(bigger);
        QVERIFY(both_ways("font", &after_font));
        QVERIFY(after_font != first);

        r->scheme = 2;   // Classic: black, the highlight pen alone bold
        w.applyScheme();
        QVERIFY(both_ways("scheme", &after_scheme));
        QVERIFY(after_scheme != after_font);
        r->scheme = 1;   // Studio: links underlined
        w.applyScheme();
        QVERIFY(both_ways("studio", &studio));
        // A narrower window and a wider line gap: fewer columns, taller cells.
        QImage narrow;
        w.resize(500, 330);
        w.setLineGap(3);
        QVERIFY(both_ways("narrow", &narrow));
        QVERIFY(narrow.size() != studio.size());
        TextWindow::glyph_painting = true;
    }

    // Output in bursts with fast scrolling on: long lines then short ones
    // (the long lines' ends must go), tables, a blank stretch, characters
    // beyond ASCII, and a scheme change between bursts. After each burst's
    // tick the window shows what a window made anew paints of the same
    // lines, on a light scheme and on a black one.
    void fastScrollingShowsTheFullPicture()
    {
        perm_settings.fastscroll = 1;
        const std::string bursts[] = {
            "{res}" + std::string(70, 'x') + "\n{txt}" + std::string(60, '=') + "\n",
            "{txt}a\n{res}12\n{err}r(198);\n",
            "{txt}{hline 30}{c +}{hline 20}\n{txt}   var {c |} {res}1.5\n",
            "\n\n\n\n\n\n\n\n\n\n\n\n",
            "{txt}caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 {res}na\xC3\xAFve\n",
            "{com}. short\n",
        };
        for (int scheme : {0, 2}) {
            TextWindow w(TEXTWIN_RESULTS);
            w.record()->scheme = scheme;
            w.applyScheme();
            w.resize(640, 260);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            std::vector<std::vector<uint8_t>> fed;
            for (int round = 0; round < 3; ++round)
                for (const std::string &burst : bursts) {
                    for (int k = 0; k < 4; ++k)
                        for (const auto &r : tw_records(burst)) {
                            w.feed(r.data(), KMCL_EV_LINE);
                            fed.push_back(r);
                        }
                    if (round == 1 && &burst == &bursts[2]) {
                        w.record()->scheme = scheme == 0 ? 2 : 0;
                        w.applyScheme();
                    }
                    QTest::qWait(50);   // the tick and its repaint
                    TextWindow fresh(TEXTWIN_RESULTS);
                    fresh.record()->scheme = w.record()->scheme;
                    fresh.applyScheme();
                    fresh.resize(w.size());
                    fresh.show();
                    for (const auto &r : fed) fresh.feed(r.data(), KMCL_EV_LINE);
                    QCOMPARE(fresh.record()->top, w.record()->top);
                    fresh.paintRows(fresh.textArea());
                    const QImage shown = w.screen()->grabWindow(w.winId()).toImage().copy(w.textArea());
                    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), fresh.backBuffer());
                }
        }
    }
};

QTEST_MAIN(TextwinPaintTest)
#include "textwin_paint_test.moc"
