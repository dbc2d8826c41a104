// Schemes, pens and copying: the scheme in force under high contrast, the
// custom pens read from the settings (clamped), out-of-range scheme
// numbers, the text, table and HTML copies of selections, and the picture
// copy in the printer colours.
#include <QApplication>
#include <QMimeData>
#include <QRadioButton>
#include <QtTest>

#include <cstdlib>
#include <string>

#include "kernel/interp/core/win_prefs.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "kernel/output/text/linelist.h"
#include "ui/textwin/table_copy_dialog.h"
#include "ui/textwin/textwin_copy.h"
#include "ui/textwin/textwin_schemes.h"

namespace {

// Feeds marked-up text to text windows, or settings to bare window records, and compares the
// schemes, pens and clipboard copies that result with exact expected values. The copying tests put
// a selection straight into the window's record with select, whose lines and columns count from
// zero and whose both ends belong to the selection; the copy functions then read it back from that
// record. Settings go in through winpref_set before the record or window that reads them is made
// or refreshed. The settings, textwin_contrast and textwin_copying are shared by all the tests, so
// a value left in them reaches the tests that follow.
void select(TextWindow &w, int l0, int c0, int l1, int c1)
{
    textwin *r = w.record();
    r->anchor_line = l0;
    r->anchor_col = c0;
    r->current_line = l1;
    r->current_col = c1;
    r->sel_shown = 1;
}

// The bar of the text rows and the cross of the rule both stand in column 9, counted from 0: nine
// characters come before each of them. Changing the width of one row would move its bar out of
// line with the others.
const char *const table_kmcl =
    "     var | Mean  SD\n"
    "{hline 9}{c +}{hline 10}\n"
    "       x |  1.5  2.0\n"
    "       y |  3.5  4.0\n";

// The number after a header field of the HTML clipboard text.
long html_field(const std::string &html, const char *name)
{
    // The first place where the name occurs is used, and -1 means that it is missing. Base 10 is
    // given because the numbers carry leading zeros: "0000000105" must read as 105, where
    // automatic base detection would take it as octal.
    const size_t at = html.find(name);
    return at == std::string::npos ? -1 : std::strtol(html.c_str() + at + std::strlen(name), nullptr, 10);
}

}  // namespace

class TextwinCopyTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots and skips them all when it fails, so no test works
    // without a started kernel.
    void initTestCase() { QVERIFY(qt_kernel_start()); }

    void highContrastOverridesOnlyBuiltInSchemes()
    {
        // A bare record is enough here, with no widget: the kind's setup fills the scheme table,
        // and textwin_make_brushes turns the scheme in force into pens.
        textwin w;
        textwin_setup_kind(&w, TEXTWIN_RESULTS);
        w.scheme = 3;   // Desert
        textwin_make_brushes(&w);
        QCOMPARE(w.pens[0].color, textwin_rgb(251, 249, 247));
        QCOMPARE(w.pens[1].color, textwin_rgb(128, 64, 0));
        struct contrast_case {
            int scheme;
            uint32_t window;
            int in_force;
        } cases[] = {
            {3, 0xFFFFFF, 0},   // white window: Standard
            {3, 0x000000, 2},   // black window: Classic
            {3, 0x00FF00, 2},   // green only: neither red nor blue
            {8, 0x000000, 8},   // a custom scheme is used as chosen
        };
        // The brushes are made again in each round because pens[0] changes only when they are
        // rebuilt. With scheme 3 on a black window the scheme in force is 2, so pens[0] must show
        // the colour of schemes[2], while w.scheme still reads 3.
        for (const contrast_case &c : cases) {
            textwin_contrast.on = 1;
            textwin_contrast.window_color = c.window;
            w.scheme = c.scheme;
            QCOMPARE(textwin_scheme_in_force(&w), c.in_force);
            textwin_make_brushes(&w);
            QCOMPARE(w.pens[0].color, textwin_rgb(w.schemes[c.in_force].pen[0].red,
                                                  w.schemes[c.in_force].pen[0].green,
                                                  w.schemes[c.in_force].pen[0].blue));
            QCOMPARE(w.scheme, c.scheme);   // the choice itself stays
        }
        // The contrast state is global; left on, it would replace the built-in schemes that other
        // tests choose.
        textwin_contrast.on = 0;
    }

    // Each setting is one comma-separated list with an entry per pen, counted from pen 0, for a
    // single property. A pen beyond the end of a list keeps the value it had.
    void customPensReadFromTheSettings()
    {
        textwin w;
        textwin_setup_kind(&w, TEXTWIN_RESULTS);
        // Scheme 7 of the Results kind is read from the section "Results_1". "255,0" gives pen 0 a
        // red of 255 and pen 1 a red of 0.
        winpref_set("Results_1", "pen_red", "255,0");
        winpref_set("Results_1", "pen_green", "300,-5");
        winpref_set("Results_1", "pen_bold", "0,0,1");
        winpref_set("Results_1", "pen_ul", "");
        textwin_read_pens(&w, 7);
        const textwin_scheme &s = w.schemes[7];
        // Pens 0 and 1 change; 2 to 7 keep the built-in (Standard) values.
        QCOMPARE(s.pen[0].red, 255);
        QCOMPARE(s.pen[1].red, 0);
        QCOMPARE(s.pen[4].red, 255);
        QCOMPARE(s.pen[6].blue, 255);
        // Components outside 0..255 are clamped, not carried into the
        // next colour.
        QCOMPARE(s.pen[0].green, 255);
        // The second entry of "300,-5" is below the range and becomes 0, just as 300 in the first
        // became 255.
        QCOMPARE(s.pen[1].green, 0);
        QCOMPARE(int(s.pen[1].bold), 0);
        QCOMPARE(int(s.pen[2].bold), 1);
        QCOMPARE(int(s.pen[5].bold), 1);   // beyond the list: unchanged
        w.scheme = 7;
        // The brushes follow w.scheme, so scheme 7 has to be chosen first. Pen 0 then comes out
        // white: red 255 from the list, green 300 cut to 255, and blue 255 from the built-in
        // values, as no list for blue was written.
        textwin_make_brushes(&w);
        QCOMPARE(w.pens[0].color, textwin_rgb(255, 255, 255));
        // Saved and read back into a fresh record.
        w.schemes[9].pen[3] = {12, 34, 56, 1, 1};
        // The initialiser of a pen runs red, blue, green, bold, underline, so 34 has to come back
        // as blue and 56 as green. Reading into a second record shows that the values travelled
        // through the settings and not through w.
        textwin_save_pens(&w, 9);
        textwin v;
        textwin_setup_kind(&v, TEXTWIN_RESULTS);
        textwin_read_pens(&v, 9);
        QCOMPARE(v.schemes[9].pen[3].red, 12);
        QCOMPARE(v.schemes[9].pen[3].blue, 34);
        QCOMPARE(v.schemes[9].pen[3].green, 56);
        QCOMPARE(int(v.schemes[9].pen[3].underline), 1);
    }

    // A line gap from the settings sizes the window's cells: one that no
    // cell can hold is refused as a negative one is (the kind's own gap;
    // the scheme saved beside it still applies), and the window's rows
    // keep a height they can have.
    void lineGapsTheCellsCannotHoldMeanTheDefault()
    {
        // The limit lies between the last two cases: 1000 is taken and 1001 falls back to 1. The
        // two long numbers check that a value at the top of the 32-bit range, or past it, neither
        // overflows a sum nor wraps round to a gap that looks valid.
        struct gap_case {
            const char *value;
            int gap;
        } cases[] = {{"4", 4}, {"-2", 1}, {"2147483647", 1}, {"99999999999", 1}, {"1000", 1000}, {"1001", 1}};
        for (const gap_case &c : cases) {
            winpref_set("Results", "linegap", c.value);
            winpref_set("Results", "schemetype", "5");
            // The window is made after the settings are written, since it picks up the scheme and
            // the gap by itself, without a call to textwin_read_scheme here.
            TextWindow w(TEXTWIN_RESULTS);
            w.resize(600, 400);
            const textwin *r = w.record();
            QVERIFY2(r->scheme == 5 && r->line_gap == c.gap,
                     qPrintable(QStringLiteral("%1: scheme %2 gap %3").arg(c.value).arg(r->scheme).arg(r->line_gap)));
            // The gap must add something to the font height, but no more than 1002 pixels. With a
            // font 16 pixels high, the cell may be 17 to 1018 pixels high.
            QVERIFY2(r->cell_height > r->font_height && r->cell_height <= r->font_height + 2 + 1000, c.value);
        }
        winpref_delete("Results", nullptr);
    }

    // A refused scheme number takes the saved gap down with it: with "12" the gap is 1 although 4
    // was written. This is the reverse of a refused gap, which leaves the saved scheme in force.
    // "abc" is refused in the same way and not read as a valid 0, which would have kept the gap of
    // 4.
    void schemeNumbersOutsideTheTableMeanTheFirst()
    {
        struct number_case {
            const char *value;
            int scheme, gap;
        } cases[] = {{"5", 5, 4}, {"12", 0, 1}, {"-1", 0, 1}, {"abc", 0, 1}};
        for (const number_case &c : cases) {
            winpref_set("Results", "linegap", "4");
            winpref_set("Results", "schemetype", c.value);
            textwin w;
            textwin_setup_kind(&w, TEXTWIN_RESULTS);
            // The setup of the kind comes first because it supplies the scheme table. The read
            // also builds the pens, which is why pens[0] can be checked without a call to
            // textwin_make_brushes.
            textwin_read_scheme(&w);
            QCOMPARE(w.scheme, c.scheme);
            QCOMPARE(w.line_gap, c.gap);
            QCOMPARE(w.pens[0].color, textwin_rgb(w.schemes[c.scheme].pen[0].red, w.schemes[c.scheme].pen[0].green,
                                                  w.schemes[c.scheme].pen[0].blue));
        }
        // The printer has a shorter table of its own: 3 is its last scheme, and 4 or a negative
        // number means scheme 0.
        struct prn_case {
            const char *value;
            int scheme;
        } prn[] = {{"3", 3}, {"4", 0}, {"-3", 0}, {"1", 1}};
        for (const prn_case &c : prn) {
            winpref_set("kmclprn", "schemetype", c.value);
            textwin_prn_scheme p;
            textwin_read_prn_scheme(&p);
            QCOMPARE(p.scheme, c.scheme);
        }
        winpref_delete("kmclprn", nullptr);
        winpref_delete("Results", nullptr);
    }

    // A selection within one line is copied without a line end. One that spans lines ends every
    // line with CR LF, the last one too, even where it stops in the middle of that line.
    void textCopyOfOneAndThreeLines()
    {
        TextWindow w(TEXTWIN_RESULTS);
        tw_feed(&w, "hello world\nsecond line\nthird\nfourth\n");
        // Both end columns are copied: columns 2 to 6 of "hello world" are the five characters
        // "llo w".
        select(w, 0, 2, 0, 6);
        QCOMPARE(textwin_copy_text(w.record(), TEXTWIN_COPY_TEXT, 1), std::string("llo w"));
        // Dragged backwards: the same part.
        select(w, 0, 6, 0, 2);
        QCOMPARE(textwin_copy_text(w.record(), TEXTWIN_COPY_TEXT, 1), std::string("llo w"));
        // Column 200 lies far past the end of "third"; the copy stops at the end of the text and
        // adds no blanks.
        select(w, 0, 0, 2, 200);
        QCOMPARE(textwin_copy_text(w.record(), TEXTWIN_COPY_TEXT, 1),
                 std::string("hello world\r\nsecond line\r\nthird\r\n"));
        // From the middle of the first line to the middle of the last.
        select(w, 1, 7, 3, 2);
        // Column 7 of "second line" is the "l" of "line", and columns 0 to 2 of "fourth" give
        // "fou".
        QCOMPARE(textwin_copy_text(w.record(), TEXTWIN_COPY_TEXT, 1), std::string("line\r\nthird\r\nfou\r\n"));
        // Select all; the clipboard's text.
        w.selectAll();
        // The test takes over the returned object, hence the unique_ptr. A null result is how
        // copyData says that there is nothing to copy.
        std::unique_ptr<QMimeData> d(w.copyData(TEXTWIN_COPY_TEXT));
        QCOMPARE(d->text(), QString("hello world\r\nsecond line\r\nthird\r\nfourth\r\n"));
        // Nothing selected: nothing to copy.
        w.record()->sel_shown = 0;
        QVERIFY(w.copyData(TEXTWIN_COPY_TEXT) == nullptr);
    }

    void selectAllAfterDroppedLinesCopiesTheKeptOnes()
    {
        TextWindow w(TEXTWIN_RESULTS);
        // The old ring is freed before its pointer is overwritten, or it would leak. The small new
        // one cannot hold 60 rows, so the oldest are dropped.
        linelist_free(w.record()->ring);
        w.record()->ring = scrollback_new(1000);
        for (int k = 1; k <= 60; ++k) tw_feed(&w, "row " + std::to_string(k) + "\n");
        const int32_t first = textwin_first_index(w.record());
        QVERIFY(first > 0);
        w.selectAll();
        const std::string text = textwin_copy_text(w.record(), TEXTWIN_COPY_TEXT, 1);
        // Line indexes count from 0 but the row texts from 1: if the first kept index is 20, the
        // copy has to start with "row 21".
        QVERIFY(text.rfind("row " + std::to_string(first + 1) + "\r\n", 0) == 0);
        // The size is tested first because size() - 8 is unsigned and would wrap round on a
        // shorter text. Eight bytes are the six of "row 60" and its CR LF.
        QVERIFY(text.size() > 9 && text.compare(text.size() - 8, 8, "row 60\r\n") == 0);
    }

    // Mode 1 drops the bar, mode 2 makes it a cell of its own, and mode 3 drops it between blanks
    // but keeps it between letters. The rule line becomes a row of empty cells as wide as the
    // others: two tabs for three cells, three tabs in mode 2.
    void tableShapesByBarMode()
    {
        TextWindow w(TEXTWIN_RESULTS);
        tw_feed(&w, table_kmcl);
        select(w, 0, 0, 3, 200);
        struct bar_case {
            int mode;
            const char *want;
        } cases[] = {
            {1, "var\tMean\tSD\r\n\t\t\r\nx\t1.5\t2.0\r\ny\t3.5\t4.0\r\n"},
            {2, "var\t|\tMean\tSD\r\n\t\t\t\r\nx\t|\t1.5\t2.0\r\ny\t|\t3.5\t4.0\r\n"},
            {3, "var\tMean\tSD\r\n\t\t\r\nx\t1.5\t2.0\r\ny\t3.5\t4.0\r\n"},
        };
        for (const bar_case &c : cases)
            QCOMPARE(textwin_copy_text(w.record(), TEXTWIN_COPY_TABLE, c.mode), std::string(c.want));
        // A bar between two letters: dropped (the letters join) with mode 1,
        // kept with mode 3. Blanks after the last cell stay.
        TextWindow v(TEXTWIN_RESULTS);
        tw_feed(&v, "ab|cd\nab cd   \nab cdefgh\n");
        select(v, 0, 0, 0, 200);
        QCOMPARE(textwin_copy_text(v.record(), TEXTWIN_COPY_TABLE, 1), std::string("abcd"));
        QCOMPARE(textwin_copy_text(v.record(), TEXTWIN_COPY_TABLE, 3), std::string("ab|cd"));
        select(v, 1, 0, 2, 200);
        // Column 2 is blank in both rows and turns into one tab. The three blanks after "cd" stand
        // above "efg" of the next row and are copied as they are.
        QCOMPARE(textwin_copy_text(v.record(), TEXTWIN_COPY_TABLE, 1), std::string("ab\tcd   \r\nab\tcdefgh\r\n"));
    }

    void htmlCopyOffsetsAndEscapes()
    {
        TextWindow w(TEXTWIN_RESULTS);
        tw_feed(&w, "abc\n");
        select(w, 0, 0, 0, 2);
        const std::string html = textwin_copy_html(textwin_copy_text(w.record(), TEXTWIN_COPY_TABLE, 1));
        // The offsets count bytes from the start of the whole text. The header takes 105 bytes;
        // "<HTML><BODY>" and the start marker add 12 and 20, so the fragment starts at 137. The
        // table takes 43, which puts its end at 180, and the end marker and closing tags (18 and
        // 14) lead to 212. Numbers padded to ten digits keep the header the same length whatever
        // they are.
        QCOMPARE(html, std::string("Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000212\r\n"
                                   "StartFragment:0000000137\r\nEndFragment:0000000180\r\n"
                                   "<HTML><BODY><!--StartFragment--><TABLE BORDER><tr><td>abc"
                                   "</td></tr></TABLE><!--EndFragment--></BODY></HTML>"));
        // Markup characters are escaped, and the offsets follow.
        const std::string esc = textwin_copy_html("x<5 & y>2\tz\r\nq\r\n");
        const long end_html = html_field(esc, "EndHTML:"), start_frag = html_field(esc, "StartFragment:"),
                   end_frag = html_field(esc, "EndFragment:");
        QCOMPARE(size_t(end_html), esc.size());
        QCOMPARE(esc.compare(size_t(start_frag), 6, "<TABLE"), 0);
        QCOMPARE(esc.compare(size_t(end_frag), 18, "<!--EndFragment-->"), 0);
        // A tab starts a new cell and CR LF a new row. The CR LF at the very end opens no empty
        // row, and the shorter second row is not filled up with cells.
        QVERIFY(esc.find("<td>x&lt;5 &amp; y&gt;2</td><td>z</td></tr><tr><td>q</td></tr></TABLE>") !=
                std::string::npos);
        // The clipboard's text/html starts at "<HTML>".
        std::unique_ptr<QMimeData> d(w.copyData(TEXTWIN_COPY_HTML));
        QVERIFY(d->hasHtml());
        QVERIFY(d->html().startsWith("<HTML><BODY>"));
    }

    void pictureInMonochromeIsAllBlack()
    {
        TextWindow w(TEXTWIN_RESULTS);
        w.record()->scheme = 2;   // Classic on screen: coloured text on black
        textwin_make_brushes(w.record());
        tw_feed(&w, "{err}error text\n{res}result {txt}text {hi}high\n{hline 20}\n");
        // Counts the pixels with a component above 40, so black and very dark grey pass.
        // Transparent pixels are skipped; any_ink tells a picture that is all black from one with
        // nothing drawn, which would also count 0.
        auto coloured = [](const QImage &img, bool *any_ink) {
            int count = 0;
            *any_ink = false;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.alpha() == 0) continue;
                    *any_ink = true;
                    if (c.red() > 40 || c.green() > 40 || c.blue() > 40) ++count;
                }
            return count;
        };
        winpref_set("kmclprn", "schemetype", "0");
        bool ink = false;
        // The lines of a picture count from 1, unlike those of a selection. The printer scheme is
        // looked up for each picture, so changing the setting is enough and the screen scheme
        // stays at 2.
        const QImage mono = w.picture(1, 3);
        QCOMPARE(mono.height(), 3 * w.record()->cell_height);
        QCOMPARE(coloured(mono, &ink), 0);
        QVERIFY(ink);
        // The "Color" printer scheme draws the error line in red.
        winpref_set("kmclprn", "schemetype", "1");
        QVERIFY(coloured(w.picture(1, 1), &ink) > 0);
        winpref_delete("kmclprn", nullptr);
        // The clipboard gets PNG and SVG.
        select(w, 0, 0, 2, 10);
        std::unique_ptr<QMimeData> d(w.copyData(TEXTWIN_COPY_PICTURE));
        QVERIFY(d->hasFormat("image/png"));
        QVERIFY(d->data("image/svg+xml").contains("<svg"));
    }

    // A click changes the shared mode while the dialog is still open; accepting keeps it, and
    // rejecting brings back the mode from before the dialog. From 7, which no radio stands for, a
    // click on 2 gives 2 and rejecting gives 7 again, not the 1 that the checked radio suggests.
    void tableCopyDialogSetsTheBarModeAtOnce()
    {
        struct dialog_case {
            int start, click;
            bool ok;
            int after;
        } cases[] = {{1, 2, true, 2}, {1, 3, false, 1}, {3, 1, true, 1}, {2, 3, false, 2}, {7, 2, false, 7}};
        for (const dialog_case &c : cases) {
            // The mode is set before the dialog is made, because the dialog takes its checked
            // radio from it.
            textwin_copying.bar_mode = c.start;
            TableCopyDialog d;
            // The radio of the mode in force (the first for any other value).
            QVERIFY(d.button((c.start == 2 || c.start == 3) ? c.start : 1)->isChecked());
            ui_press_shown(d.button(c.click));
            QCOMPARE(textwin_copying.bar_mode, c.click);
            if (c.ok)
                d.accept();
            else
                d.reject();
            QCOMPARE(textwin_copying.bar_mode, c.after);
        }
        struct flag_case {
            int mode;
            const char *saved;
        } flags[] = {{1, "RmAll"}, {2, "RmNone"}, {3, "RmSel"}};
        for (const flag_case &f : flags) {
            textwin_save_bar_mode(f.mode);
            char buf[32];
            // The stored word is read directly as well, since saving and reading back alone would
            // not notice a change of spelling on both sides.
            winpref_get("Table", "Barflag", "", buf, sizeof buf);
            QCOMPARE(QString(buf), QString(f.saved));
            QCOMPARE(textwin_read_bar_mode(), f.mode);
        }
        winpref_set("Table", "Barflag", "other");
        QCOMPARE(textwin_read_bar_mode(), 1);
        // The dialog cases end with 7 in the shared mode, so a valid one is put back.
        textwin_copying.bar_mode = 1;
    }
};

// The macro supplies main with the QApplication that the widgets need. The moc file is included
// below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TextwinCopyTest)
#include "textwin_copy_test.moc"
