// The Results window's keys and context menu: letters go to the Command
// window and scroll keys scroll, Ctrl+A selects all, the menu starts with
// the copy items only when there is a selection, Clear Results queues a
// hidden cls, and the Find bar takes its band from the text area.
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <string>

#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "ui/textwin/textwin_font.h"
#include "ui/textwin/textwin_schemes.h"

class ResultsKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(qt_kernel_start()); }

    void lettersGoToTheCommandWindowScrollKeysScroll()
    {
        TextWindow w(TEXTWIN_RESULTS);
        w.resize(500, 200);
        w.show();
        for (int k = 0; k < 100; ++k) tw_feed(&w, "line " + std::to_string(k) + "\n");
        QSignalSpy typed(&w, &TextWindow::typedForCommand);
        const int32_t bottom = w.record()->top;
        QVERIFY(bottom > 0);
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(typed.count(), 1);
        QCOMPARE(typed.at(0).at(0).toString(), QString("a"));
        QCOMPARE(w.record()->top, bottom);
        struct key_case {
            Qt::Key key;
            int32_t want;
        } cases[] = {{Qt::Key_Home, 0},
                     {Qt::Key_PageDown, w.record()->rows},
                     {Qt::Key_Down, w.record()->rows + 1},
                     {Qt::Key_Up, w.record()->rows},
                     {Qt::Key_PageUp, 0},
                     {Qt::Key_Up, 0},
                     {Qt::Key_End, bottom}};
        for (const key_case &c : cases) {
            QTest::keyClick(&w, c.key);
            QCOMPARE(w.record()->top, c.want);
        }
        QCOMPARE(typed.count(), 1);   // scroll keys type nothing
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(w.hasSelection());
        QCOMPARE(w.record()->current_line, w.record()->total);
    }

    void contextMenuAndClear()
    {
        TextWindow w(TEXTWIN_RESULTS);
        tw_feed(&w, "some output\n");
        QMenu plain;
        w.fillContextMenu(&plain);
        QCOMPARE(plain.actions().first()->data().toInt(), int(TextWindow::CmdSelectAll));
        QCOMPARE(plain.actions().last()->data().toInt(), int(TextWindow::CmdPrint));
        w.selectAll();
        QMenu selected;
        w.fillContextMenu(&selected);
        QList<int> ids;
        for (QAction *a : selected.actions())
            if (!a->isSeparator()) ids << a->data().toInt();
        QCOMPARE(ids, (QList<int>{TextWindow::CmdCopy, TextWindow::CmdCopyTable, TextWindow::CmdCopyHtml,
                                  TextWindow::CmdCopyPicture, TextWindow::CmdSelectAll, TextWindow::CmdClear,
                                  TextWindow::CmdPreferences, TextWindow::CmdFont, TextWindow::CmdPrint}));
        // Clear Results: cls as a hidden line (byte 255 first).
        static char ring[64];
        kbd_ring_attach(ring, sizeof ring);
        w.command(TextWindow::CmdClear);
        std::string queued;
        while (kbd_ring_count() > 0) queued.push_back((char)kbd_read_char());
        QCOMPARE(queued, std::string("\xff" "cls\r"));
        kbd_ring_detach(ring);
    }

    void findBarTakesItsBand()
    {
        TextWindow w(TEXTWIN_RESULTS);
        w.resize(600, 300);
        w.show();
        const int full = w.textArea().height();
        const int rows = w.record()->rows;
        w.showFind(true);
        QVERIFY(w.findVisible());
        QVERIFY(w.textArea().height() < full);
        QVERIFY(w.record()->rows < rows);
        w.showFind(false);
        QCOMPARE(w.textArea().height(), full);
        QCOMPARE(w.record()->rows, rows);
    }

    void defaultSizesFollowTheFontPreset()
    {
        int rw = 0, rh = 0, vw = 0, sh = 0;
        textwin_default_size(&rw, &rh, &vw, &sh, 0);
        const QFont f = textwin_default_font(0);
        const QFontMetrics fm(f);
        QVERIFY(sh > 0);
        QCOMPARE(vw, rw + 24);
        QCOMPARE(rh, 29 * (fm.height() + 1) + sh);
        // 80 columns of the font's cells and the scroll bar.
        const int cw = qRound(QFontMetricsF(f).horizontalAdvance(QLatin1Char('x')));
        QCOMPARE(rw, 80 * cw + QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // A larger preset gives larger windows; the size table by choice.
        int rw3 = 0, rh3 = 0;
        textwin_default_size(&rw3, &rh3, nullptr, nullptr, 3);
        QVERIFY(rw3 > rw && rh3 > rh);
        QCOMPARE(textwin_default_points(3, true), 20);
        QCOMPARE(textwin_default_points(3, false), 15);
        QCOMPARE(textwin_default_points(9, false), 8);
        QVERIFY(textwin_large_screen(1920, 1080, 96));
        QVERIFY(!textwin_large_screen(1920, 1080, 144));
        QVERIFY(!textwin_large_screen(1152, 800, 96));
    }
};

QTEST_MAIN(ResultsKeysTest)
#include "results_keys_test.moc"
