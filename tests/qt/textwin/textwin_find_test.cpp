// The Find bar: matching with and without case, wrapping at the ends,
// Previous from a match at column 0, a text found nowhere (red field, one
// beep, no selection), scrolling a match on the top row to the bottom row,
// and positions after characters beyond U+FFFF.
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <string>

#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "ui/textwin/textwin_find.h"

namespace {

int beeps = 0;

struct match_pos {
    int line, col, end;
};

match_pos at(TextWindow &w)
{
    const textwin *r = w.record();
    if (!r->sel_shown) return {-1, -1, -1};
    return {r->anchor_line, r->anchor_col, r->current_col};
}

bool same(const match_pos &a, const match_pos &b) { return a.line == b.line && a.col == b.col && a.end == b.end; }

}  // namespace

class TextwinFindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(qt_kernel_start());
        TextWindow::beep_hook = [] { ++beeps; };
    }

    void caseAndWrap()
    {
        TextWindow w(TEXTWIN_VIEWER);
        w.resize(500, 300);
        w.show();
        tw_feed(&w, "The Quick fox\nquick again\nnothing here\nQUICK end\n");
        // Match case off: every spelling, in order, then from the top again.
        const match_pos want[] = {{0, 4, 8}, {1, 0, 4}, {3, 0, 4}, {0, 4, 8}};
        w.find("quick", 0);
        QVERIFY(same(at(w), want[0]));
        for (int k = 1; k < 4; ++k) {
            w.find("quick", 0);
            QVERIFY2(same(at(w), want[k]), std::to_string(k).c_str());
        }
        // Match case on: only the same capitalisation, which stays
        // selected on Next as the only match.
        w.record()->match_case = 1;
        w.record()->sel_shown = 0;
        w.find("quick", 0);
        QVERIFY(same(at(w), (match_pos{1, 0, 4})));
        w.find("quick", 0);
        QVERIFY(same(at(w), (match_pos{1, 0, 4})));
        w.record()->match_case = 0;
    }

    void previousFromColumnZeroGoesToTheLineAbove()
    {
        TextWindow w(TEXTWIN_VIEWER);
        w.resize(500, 300);
        tw_feed(&w, "one quick\nquick two\n");
        w.find("quick", 0);
        w.find("quick", 0);
        QVERIFY(same(at(w), (match_pos{1, 0, 4})));
        w.find("quick", 1);
        QVERIFY(same(at(w), (match_pos{0, 4, 8})));
        // And backwards past the first match wraps to the last.
        w.find("quick", 1);
        QVERIFY(same(at(w), (match_pos{1, 0, 4})));
    }

    void notFoundTurnsTheFieldRedAndBeepsOnce()
    {
        TextWindow w(TEXTWIN_VIEWER);
        w.resize(500, 300);
        w.show();
        w.showFind(true);
        tw_feed(&w, "alpha\nbeta\n");
        w.find("beta", 0);
        QVERIFY(w.hasSelection());
        beeps = 0;
        w.find("gamma", 0);
        QCOMPARE(beeps, 1);
        QVERIFY(!w.hasSelection());
        QVERIFY(w.record()->not_found);
        QLineEdit *field = w.findChild<QLineEdit *>();
        QVERIFY(field);
        QCOMPARE(field->palette().color(QPalette::Text), QColor(255, 0, 0));
        // The next search that finds clears the flag and the colour.
        w.find("alpha", 0);
        QVERIFY(!w.record()->not_found);
        QVERIFY(field->palette().color(QPalette::Text) != QColor(255, 0, 0));
        QCOMPARE(beeps, 1);
    }

    void aMatchOnTheTopRowIsScrolledToTheBottomRow()
    {
        TextWindow w(TEXTWIN_VIEWER);
        w.resize(500, 300);
        w.show();
        for (int k = 0; k < 100; ++k) tw_feed(&w, (k == 50 ? "target line " : "filler ") + std::to_string(k) + "\n");
        const int rows = w.record()->rows;
        QVERIFY(rows > 3 && rows < 50);
        w.scrollToPosition(50);
        QCOMPARE(w.record()->top, 50);
        w.find("target", 0);
        QCOMPARE(w.record()->anchor_line, 50);
        QCOMPARE(w.record()->top, 50 - rows + 1);
        QCOMPARE(w.record()->anchor_line - w.record()->top, rows - 1);
        // A match already in view leaves the view alone.
        w.scrollToPosition(45);
        w.record()->sel_shown = 0;
        w.find("target", 0);
        QCOMPARE(w.record()->top, 45);
    }

    // Typed into the Find bar, then Enter (n) and Shift+Enter (p) in the
    // field: the match selected after the typing and after each key, as
    // line:column. Next goes on one column after the match; a match of
    // characters two columns wide is left behind like any other.
    void nextAndPreviousStepOverWideMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("matches");
        QTest::newRow("letters") << "ab ab ab\n" << "ab" << "nnnp" << "0:0 0:3 0:6 0:0 0:6";
        QTest::newRow("ideographs twice on a line") << "\u4e2d\u6587 and \u4e2d\u6587 again\n"
                                                    << "\u4e2d\u6587" << "nnp" << "0:0 0:9 0:0 0:9";
        QTest::newRow("one ideograph") << "\u4e2d\u4e2dx\u4e2d\n" << "\u4e2d" << "nnnp" << "0:0 0:2 0:5 0:0 0:5";
        QTest::newRow("ideographs on two lines") << "\u4e2d\u6587\n\u4e2d\u6587\n" << "\u4e2d\u6587" << "nnp"
                                                 << "0:0 1:0 0:0 1:0";
    }

    void nextAndPreviousStepOverWideMatches()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, keys);
        QFETCH(QString, matches);
        TextWindow w(TEXTWIN_VIEWER);
        w.resize(500, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        tw_feed(&w, text.toStdString());
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QLineEdit *field = w.findChild<QLineEdit *>();
        QVERIFY(field && field->isVisible());
        // Each character as the keyboard hands it over: a key event with
        // its text (an ideograph has no key code of its own).
        for (QChar c : pattern)
            QTest::sendKeyEvent(QTest::Click, field, c.isLetter() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode())
                                                                                       : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        QStringList seen;
        auto note = [&] {
            const match_pos m = at(w);
            seen << QStringLiteral("%1:%2").arg(m.line).arg(m.col);
        };
        note();
        for (QChar k : keys) {
            QTest::keyClick(field, Qt::Key_Return, k == QLatin1Char('p') ? Qt::ShiftModifier : Qt::NoModifier);
            note();
        }
        QCOMPARE(seen.join(QLatin1Char(' ')), matches);
    }

    void positionsAfterCharactersBeyondTheBasicPlane()
    {
        // U+1F600 is one character, two UTF-16 units and four bytes.
        const std::string text = "\xF0\x9F\x98\x80x quick";
        QCOMPARE(uni_search_set_options("quick", "en_US", 0), 0);
        int32_t pos = -1, len = -1;
        QCOMPARE(uni_search_next(text.data(), (int32_t)text.size(), &pos, &len), 0);
        QCOMPARE(pos, 6);
        QCOMPARE(len, 5);
        QCOMPARE(uni_utf16_to_byte(text.data(), (int32_t)text.size(), 2), 4);
        // Case is ignored unless asked for.
        const std::string caps = "The Quick fox";
        QCOMPARE(uni_search_next(caps.data(), (int32_t)caps.size(), &pos, &len), 0);
        QCOMPARE(pos, 4);
        QCOMPARE(uni_search_set_options("quick", "en_US", 1), 0);
        QCOMPARE(uni_search_next(caps.data(), (int32_t)caps.size(), &pos, &len), -1);
        // A C locale's POSIX variant matches across case as well.
        QCOMPARE(uni_search_set_options("quick", "en_US_POSIX", 0), 0);
        QCOMPARE(uni_search_next(caps.data(), (int32_t)caps.size(), &pos, &len), 0);
        // In a window: the emoji takes two columns, so the match starts at 4.
        TextWindow w(TEXTWIN_VIEWER);
        tw_feed(&w, text + "\n");
        w.find("quick", 0);
        QVERIFY(same(at(w), (match_pos{0, 4, 8})));
        // An invalid find text finds nothing and reports nothing.
        w.record()->sel_shown = 0;
        QCOMPARE(textwin_find_text("\xff\xfe", 0, 0, w.record()), -1);
        QVERIFY(!w.record()->not_found);
        QVERIFY(!w.hasSelection());
    }
};

QTEST_MAIN(TextwinFindTest)
#include "textwin_find_test.moc"
