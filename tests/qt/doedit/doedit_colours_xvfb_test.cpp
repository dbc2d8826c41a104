// The do-file editor's colours on a real X server: a comment line and a
// keyword drawn in the colours of the settings, found in the pixels of the
// shown view (the picture is kept in /tmp/shots for a look).
#include <QApplication>
#include <QImage>
#include <QtTest>

#include <cstdlib>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/winhost/doedit/doedit_lexer.h"
#include "ui/doedit/doedit_settings.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_view.h"
#include "tests/qt/qt_test_util.h"

namespace {

using SB = QsciScintillaBase;

QColor colour_of(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// The pixels of the band of text from pos to pos + len on its line that
// are near the colour (glyph cores; the edges are blended with white).
int pixels_near(const QImage &img, DoEditView &v, long pos, long len, const QColor &want)
{
    const int x0 = (int)v.Send(SB::SCI_POINTXFROMPOSITION, 0, pos);
    const int x1 = (int)v.Send(SB::SCI_POINTXFROMPOSITION, 0, pos + len);
    const int y0 = (int)v.Send(SB::SCI_POINTYFROMPOSITION, 0, pos);
    const int h = (int)v.Send(SB::SCI_TEXTHEIGHT, 0);
    const QPoint origin = v.viewport()->mapTo(&v, QPoint(0, 0));
    int hits = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x1; ++x) {
            const QColor c = img.pixelColor(origin.x() + x, origin.y() + y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                    std::abs(c.blue() - want.blue()) < 60)
                ++hits;
        }
    return hits;
}

}  // namespace

class DoEditColoursTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sysdirs.base = KORVA_SOURCE_DIR "/ado/base/"; }

    void commentAndKeywordColours()
    {
        // A view and its new document set up as the editor window sets
        // them up for File > New (only the drawing is under test here).
        DoEditView view;
        DoEditDocument doc(&view);
        view.resize(640, 240);
        view.OnInitialUpdate();
        QVERIFY(doc.OnNewDocument());
        const char *text = "* a comment line\nregress price weight\n// another comment\n";
        view.SendText(SB::SCI_SETTEXT, 0, text);
        // Bold type gives the glyphs cores wide enough to carry the colour.
        view.Send(SB::SCI_STYLESETSIZE, SB::STYLE_DEFAULT, 16);
        for (int s : {DOLEX_STAR_COMMENT, DOLEX_LINE_COMMENT, DOLEX_KEYWORD, DOLEX_IDENTIFIER})
            view.Send(SB::SCI_STYLESETBOLD, (unsigned long)s, 1);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(200);
        const QImage img = view.grab().toImage();
        QDir().mkpath("/tmp/shots");
        img.save("/tmp/shots/doedit_colours.png");
        qt_keep_picture(&view, "doedit_colours.png");

        const DoEditorSettings &s = DoEditorSettings::Instance();
        uint32_t comment = 0, keyword = 0;
        for (const auto &e : s.Styles) {
            if (e->style == DOLEX_STAR_COMMENT)
                comment = e->foreground;
            if (e->style == DOLEX_KEYWORD)
                keyword = e->foreground;
        }
        const QColor green = colour_of(comment), navy = colour_of(keyword);
        QCOMPARE(green, QColor(0, 128, 0));
        QCOMPARE(navy, QColor(0, 0, 128));
        const std::string t = text;
        const long kw = (long)t.find("regress"), cm = (long)t.find("a comment"), id = (long)t.find("price");
        // The comment is green and not navy; the keyword navy and not green;
        // the plain word after the keyword neither.
        QVERIFY2(pixels_near(img, view, cm, 9, green) > 10, "comment pixels");
        QCOMPARE(pixels_near(img, view, cm, 9, navy), 0);
        QVERIFY2(pixels_near(img, view, kw, 7, navy) > 10, "keyword pixels");
        QCOMPARE(pixels_near(img, view, kw, 7, green), 0);
        QCOMPARE(pixels_near(img, view, id, 5, navy), 0);
        QCOMPARE(pixels_near(img, view, id, 5, green), 0);
    }
};

QTEST_MAIN(DoEditColoursTest)
#include "doedit_colours_xvfb_test.moc"
