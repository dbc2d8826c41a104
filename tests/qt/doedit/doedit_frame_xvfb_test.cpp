// The do-file editor frame on a real X server: a do-file opened in the
// frame, two of its lines selected and run with the Execute key, their
// output found in the Results window's lines and pixels; in the frame's
// picture a comment and a keyword drawn in the settings' colours. The
// pictures are kept (doedit_frame_run.png, doedit_frame_results.png).
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <string>

#pragma push_macro("slots")
#undef slots
#include "kernel/interp/settings/l10n_texts.h"
#pragma pop_macro("slots")
#include "kernel/interp/core/files/adopath.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/output/output_state.h"
#include "kernel/winhost/doedit/doedit_lexer.h"
#include "ui/doedit/doedit_settings.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/textwin/results_device.h"

namespace {

using SB = QsciScintillaBase;

// The red value sits in the low byte, green in the next and blue in the third; the top byte is
// dropped. For example 0x00FF0000 gives QColor(0, 0, 255), a pure blue.
QColor colour_of(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// Pixels near the colour in the band of text from pos to pos + len, in a
// picture of the whole frame.
int pixels_near(const QImage &img, QWidget *frame, DoEditView *v, long pos, long len, const QColor &want)
{
    // The positions come back relative to the view's viewport. One height is used for the whole
    // band, so pos and pos + len must lie on the same displayed line.
    const int x0 = (int)v->Send(SB::SCI_POINTXFROMPOSITION, 0, pos);
    const int x1 = (int)v->Send(SB::SCI_POINTXFROMPOSITION, 0, pos + len);
    const int y0 = (int)v->Send(SB::SCI_POINTYFROMPOSITION, 0, pos);
    const int h = (int)v->Send(SB::SCI_TEXTHEIGHT, 0);
    // The picture shows the whole frame, so viewport coordinates have to be moved by the
    // viewport's place in it.
    const QPoint origin = v->viewport()->mapTo(frame, QPoint(0, 0));
    const qreal dpr = img.devicePixelRatio();
    int hits = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x1; ++x) {
            // Widget coordinates are logical, image pixels are physical: at a ratio of 2, logical
            // x 10 reads pixel 20.
            const QColor c = img.pixelColor((int)((origin.x() + x) * dpr), (int)((origin.y() + y) * dpr));
            // Smoothed glyph edges blend with the background, so a near match counts: channel
            // differences of 20, 20 and 19 add up to 59 and pass, three of 20 do not.
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                    std::abs(c.blue() - want.blue()) < 60)
                ++hits;
        }
    return hits;
}

// Counts pixels with a grey value under 110. The rectangle is cut at the picture's right and
// bottom edges only, so its left and top must not be negative.
int dark_pixels(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 110)
                ++n;
    return n;
}

}  // namespace

class DoEditFrameXvfbTest : public QObject {
    Q_OBJECT
    QTemporaryDir *base_dir = nullptr;
    QTemporaryDir files;

private slots:
    void cleanupTestCase() { delete base_dir; }
    void initTestCase()
    {
        base_dir = new QTemporaryDir;
        QVERIFY(base_dir->isValid());
        QVERIFY(QFile::link(KORVA_SOURCE_DIR "/ado/base/resource", base_dir->filePath(QStringLiteral("resource"))));
        // The path from QDir has no trailing slash, so one is added. The cache is emptied after
        // this change and before the kernel starts, so no text cached earlier outlasts it.
        sysdirs.base = QDir(base_dir->path()).absolutePath().toStdString() + "/";
        l10n.cache.clear();
        QVERIFY(qt_kernel_start());
        // Static, so that the buffer still exists when the test function runs after this one has
        // returned.
        static char ring[1 << 14];
        kbd_ring_attach(ring, sizeof ring);
        QVERIFY(files.isValid());
    }

    void executeTwoLinesAndColours()
    {
        QVERIFY(kmcl_terminal_init() == 0);
        const QString path = files.filePath(QStringLiteral("two lines.do"));
        const QByteArray text = "* a comment line\n"
                                "display \"alpha \" 1+1\n"
                                "display \"beta \" 2*3\n"
                                "display \"gamma \" 3^2\n";
        {
            // The inner scope closes the file, which writes out its buffer before the editor opens
            // it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        auto *frame = new CDoEditor;
        QVERIFY(frame->LoadFrame());
        frame->setGeometry(40, 40, 760, 420);
        frame->OpenFile(path);
        QCOMPARE(frame->ChildCount(), 1);
        DoEditView *v = frame->ActiveView();
        // Bold type gives the glyphs cores wide enough to carry the colour.
        v->Send(SB::SCI_STYLESETSIZE, SB::STYLE_DEFAULT, 16);
        for (int s : {DOLEX_STAR_COMMENT, DOLEX_KEYWORD, DOLEX_IDENTIFIER})
            v->Send(SB::SCI_STYLESETBOLD, (unsigned long)s, 1);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));

        TextWindow results(TEXTWIN_RESULTS);
        results.setWindowTitle(QStringLiteral("Results"));
        results.setGeometry(820, 40, 700, 420);
        results.show();
        QVERIFY(QTest::qWaitForWindowExposed(&results));
        QVERIFY(results_device_attach(&results));

        // Lines 2 and 3 selected, from inside line 2 to the start of line 4.
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        v->setFocus();
        // Scintilla counts lines from 0, so 1 is the second line. The first line takes 17 bytes,
        // which puts the start at 20, just after "dis"; the end, 58, is column 0 of the fourth
        // line, so no character of that line is selected.
        const long from = v->Send(SB::SCI_POSITIONFROMLINE, 1) + 3;
        const long to = v->Send(SB::SCI_POSITIONFROMLINE, 3);
        v->Send(SB::SCI_SETSEL, (unsigned long)from, to);
        QTest::qWait(100);
        QTest::keyClick(v, Qt::Key_D, Qt::ControlModifier);
        // The queued lines must run and the stream be flushed before the record is read below.
        qt_run_queued_lines();
        kmcl_flush(out_state.results_stream);
        QTest::qWait(200);

        const int32_t total = results.record()->total;
        int alpha = 0, beta = 0;
        bool gamma = false, echoed = false;
        for (int32_t n = 1; n <= total; ++n) {
            // The whole line must match, so an echoed command holding the word alpha is not taken
            // for its output. Zero means not found, as n starts at 1.
            const std::string line = tw_line(&results, n);
            if (line == "alpha 2")
                alpha = n;
            if (line == "beta 6")
                beta = n;
            // A search anywhere in the line, stricter than the two above, because this output must
            // not appear at all.
            gamma = gamma || line.find("gamma 9") != std::string::npos;
            echoed = echoed || line.rfind(". do ", 0) == 0;
        }
        QVERIFY(alpha > 0);
        QVERIFY(beta > alpha);
        QVERIFY(!gamma);
        QVERIFY(echoed);
        // The selection became the two whole lines.
        QCOMPARE(v->selectedText(), QStringLiteral("display \"alpha \" 1+1\ndisplay \"beta \" 2*3"));

        qt_keep_picture(&results, QStringLiteral("doedit_frame_results.png"));
        const QImage rimg = results.grab().toImage();
        const textwin *r = results.record();
        const int ch = r->cell_height;
        QVERIFY(dark_pixels(rimg, QRect(0, (alpha - 1 - r->top) * ch, rimg.width() - 20, ch)) > 20);
        QVERIFY(dark_pixels(rimg, QRect(0, (beta - 1 - r->top) * ch, rimg.width() - 20, ch)) > 20);
        // The last line lies in row total - 1 - top, so this band is two rows below it and must be
        // blank.
        QCOMPARE(dark_pixels(rimg, QRect(0, (total - r->top + 1) * ch, rimg.width() - 20, ch)), 0);

        // The colours of the comment and of the keyword in the frame's
        // picture (the selection moved off them first).
        v->Send(SB::SCI_SETSEL, 0, 0);
        // The caret now stands on the comment line, where a caret line highlight would change the
        // background behind the measured glyphs.
        v->Send(SB::SCI_SETCARETLINEVISIBLE, 0);
        QTest::qWait(150);
        qt_keep_picture(frame, QStringLiteral("doedit_frame_run.png"));
        const QImage img = frame->grab().toImage();
        const DoEditorSettings &s = DoEditorSettings::Instance();
        // A style missing from the settings leaves 0 here, which colour_of turns into black.
        uint32_t comment = 0, keyword = 0;
        for (const auto &e : s.Styles) {
            if (e->style == DOLEX_STAR_COMMENT)
                comment = e->foreground;
            if (e->style == DOLEX_KEYWORD)
                keyword = e->foreground;
        }
        const QColor green = colour_of(comment), navy = colour_of(keyword);
        const std::string t = text.toStdString();
        // The text is plain ASCII, so string offsets serve as document positions: 2 for the
        // comment, 17 for the first keyword.
        const long cm = (long)t.find("a comment"), kw = (long)t.find("display");
        QVERIFY2(pixels_near(img, frame, v, cm, 9, green) > 10, "comment pixels");
        // Checking each band for the other colour as well makes swapped styles fail.
        QCOMPARE(pixels_near(img, frame, v, cm, 9, navy), 0);
        QVERIFY2(pixels_near(img, frame, v, kw, 7, navy) > 10, "keyword pixels");
        QCOMPARE(pixels_near(img, frame, v, kw, 7, green), 0);

        // Detached while the results window, a local object, still exists.
        results_device_detach();
        v->Document()->SetModifiedFlag(false);
        frame->close();
        // Deferred deletions normally wait for the event loop, so they are carried out here before
        // the function returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(DoEditFrameXvfbTest)
#include "doedit_frame_xvfb_test.moc"
