// The variable drop-down list on a real X server: opened from the control's
// button under the control, listing the dataset's variables ("(e)" left
// out, string or numeric ones by the control's kind), hovering, picking into
// a one-name and a many-name control, paging, and a click outside closing
// it; checked in the widget tree and in a picture.
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/qt/qt_test_util.h"
#include "ui/varlist/var_dropdown.h"

namespace {

int run(const char *line) { return cmd_exec_builtin_string(line); }

QString row_text(VarDropdown *d, int row) { return d->model()->index(row, 0).data().toString(); }

}  // namespace

class VarDropdownXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(qt_kernel_start());
        dsa_store *s = dsa_create(1, 0);
        QVERIFY(s);
        QVERIFY(dsa_start(s) == 0 && dsa_add_obs(s, 3, 1) == 0);
    }

    void emptyDatasetOpensNothing()
    {
        QWidget w;
        VarListControl c(&w, true);
        c.setGeometry(10, 10, 200, 24);
        w.show();
        QVERIFY(!var_dropdown()->open_under(&c));
        QVERIFY(!var_dropdown()->isVisible());
    }

    void openHoverPickAndClose()
    {
        for (int k = 1; k <= 25; ++k)
            QCOMPARE(run(("generate v" + std::to_string(k) + " = " + std::to_string(k)).c_str()), 0);
        QCOMPARE(run("generate str5 name = \"a\""), 0);
        QWidget w;
        w.resize(420, 300);
        VarListControl one(&w, true);
        one.setGeometry(20, 20, 220, 24);
        VarListControl many(&w, false);
        many.setGeometry(20, 60, 220, 24);
        VarListControl strings(&w, false, 2);
        strings.setGeometry(20, 100, 220, 24);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // The button opens the list under the control, with its width.
        QTest::mousePress(one.button(), Qt::LeftButton);
        VarDropdown *d = var_dropdown();
        QTRY_VERIFY(d->isVisible());
        QTest::mouseRelease(one.button(), Qt::LeftButton);
        QCOMPARE(d->model()->rowCount(), 26);
        QCOMPARE(row_text(d, 0), QStringLiteral("v1"));
        QCOMPARE(row_text(d, 25), QStringLiteral("name"));
        QCOMPARE(d->width(), one.width());
        QCOMPARE(d->geometry().top(), one.mapToGlobal(QPoint(0, one.height())).y());
        QCOMPARE(d->list()->currentIndex().row(), 0);   // the first row is highlighted
        const int pitch = d->list()->verticalHeader()->defaultSectionSize();
        QVERIFY(d->list()->viewport()->height() >= 10 * pitch);
        QVERIFY(d->list()->viewport()->height() < 11 * pitch + 4);
        // Hovering highlights the row under the pointer.
        QTest::mouseMove(d->list()->viewport(), QPoint(20, pitch * 3 + pitch / 2));
        QTRY_COMPARE(d->list()->currentIndex().row(), 3);
        QTest::qWait(50);
        qt_keep_picture(d, "var_dropdown.png");
        const QImage shot = d->grab().toImage();
        QVERIFY(!shot.isNull());
        // Page Down first makes the last visible row current, then pages
        // on by the visible rows less one, keeping the current row last.
        QTest::keyClick(d->list(), Qt::Key_PageDown);
        QCOMPARE(d->list()->currentIndex().row(), 9);
        QTest::keyClick(d->list(), Qt::Key_PageDown);
        QCOMPARE(d->list()->currentIndex().row(), 18);
        QCOMPARE(d->list()->rowAt(d->list()->viewport()->height() - 2), 18);
        // Paging the scroll bar twice from the top stops at the last page:
        // rows 16 to 25 of 26.
        QScrollBar *bar = d->list()->verticalScrollBar();
        bar->setValue(0);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(d->list()->rowAt(1), 16);
        QCOMPARE(d->list()->rowAt(d->list()->viewport()->height() - 2), 25);
        QTest::keyClick(d->list(), Qt::Key_End);
        QCOMPARE(d->list()->currentIndex().row(), 25);
        QTest::keyClick(d->list(), Qt::Key_Home);
        // A pick in a one-name control sets the name and closes the list.
        QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {}, QPoint(20, pitch * 2 + pitch / 2));
        QCOMPARE(one.edit()->text(), QStringLiteral("v3"));
        QCOMPARE(one.edit()->selectedText(), QStringLiteral("v3"));
        QTRY_VERIFY(!d->isVisible());

        // In a many-name control each pick adds a name and the list stays.
        many.edit()->setText(QStringLiteral("mpg"));
        QVERIFY(d->open_under(&many));
        QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {}, QPoint(20, pitch / 2));
        QTest::keyClick(d->list(), Qt::Key_Down);
        QTest::keyClick(d->list(), Qt::Key_Return);
        QCOMPARE(many.edit()->text(), QStringLiteral("mpg v1 v2"));
        QVERIFY(d->isVisible());
        // A typed letter goes to the control's edit.
        QTest::keyClick(d->list(), Qt::Key_X);
        QCOMPARE(many.edit()->text(), QStringLiteral("mpg v1 v2x"));
        // A click outside closes it without a pick (a pop-up takes the
        // presses made anywhere while it is open).
        QTest::mouseClick(d, Qt::LeftButton, {}, d->mapFromGlobal(w.mapToGlobal(QPoint(400, 280))));
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(many.edit()->text(), QStringLiteral("mpg v1 v2x"));

        // A control for string variables lists only those.
        QVERIFY(d->open_under(&strings));
        QCOMPARE(d->model()->rowCount(), 1);
        QCOMPARE(row_text(d, 0), QStringLiteral("name"));
        d->hide();
        // A variable dropped after the fill shows nothing.
        QVERIFY(d->open_under(&many));
        QCOMPARE(run("drop name"), 0);
        QCOMPARE(row_text(d, 25), QString());
        d->pick(25);
        QCOMPARE(many.edit()->text(), QStringLiteral("mpg v1 v2x"));
        d->hide();

        // The control: its button at the right edge, greyed with it.
        QCOMPARE(one.button()->geometry().right(), one.width() - 1);
        QVERIFY(one.edit()->geometry().right() < one.button()->geometry().left());
        strings.setEnabled(false);
        QVERIFY(!strings.button()->isEnabled());
        QTest::qWait(50);
        qt_keep_picture(&w, "var_controls.png");
    }

    void heightAndPlaceRules()
    {
        // min(listed, 10) rows or the asked height, cut to whole rows, + 2.
        struct row {
            int listed, pitch, asked, height;
        } rows[] = {
            {0, 17, 0, 2},      {3, 17, 0, 53},     {10, 17, 0, 172},  {25, 17, 0, 172},
            {25, 17, 100, 172}, {3, 17, 100, 87},   {0, 17, 40, 36},   {2, 15, 0, 32},
        };
        for (const row &r : rows)
            QCOMPARE(varlist_window_height(r.listed, r.pitch, r.asked), r.height);
        // Below the field when it fits on the screen, else above it.
        const QRect field(100, 500, 200, 24);
        QCOMPARE(varlist_window_place(field, 172, 1000), QRect(100, 524, 200, 172));
        QCOMPARE(varlist_window_place(field, 172, 696), QRect(100, 524, 200, 172));
        const QRect above = varlist_window_place(field, 172, 695);
        QCOMPARE(above.bottom(), field.top() - 1);
        QCOMPARE(above.height(), 172);
    }

    void fillSizeAndPlace()
    {
        QCOMPARE(run("drop _all"), 0);
        QCOMPARE(run("set obs 3"), 0);
        for (int k = 1; k <= 25; ++k)
            QCOMPARE(run(("generate x" + std::to_string(k) + " = " + std::to_string(k)).c_str()), 0);
        QWidget w;
        w.resize(300, 200);
        VarListControl numeric(&w, true);
        numeric.setGeometry(10, 10, 200, 24);
        VarListControl strings(&w, true, 2);
        strings.setGeometry(10, 50, 200, 24);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        VarDropdown *d = var_dropdown();
        const int pitch = d->row_pitch();
        // 25 numeric variables: a list ten rows tall.
        QVERIFY(varlist_window_show(&numeric));
        QCOMPARE(d->model()->rowCount(), 25);
        QCOMPARE(d->height(), 10 * pitch + 2);
        QCOMPARE(d->visible_rows(), 10);
        QCOMPARE(d->geometry().top(), numeric.mapToGlobal(QPoint(0, numeric.height())).y());
        QVERIFY(varlist_window_refresh());
        d->hide();
        QVERIFY(!varlist_window_refresh());
        // A string-only field over numeric data: an empty list 2 pixels tall.
        QVERIFY(varlist_window_show(&strings));
        QCOMPARE(d->model()->rowCount(), 0);
        QCOMPARE(d->height(), 2);
        d->hide();
        // Unless the field asks for more.
        strings.set_list_height(3 * pitch + pitch / 2);
        QVERIFY(varlist_window_show(&strings));
        QCOMPARE(d->height(), 3 * pitch + 2);
        d->hide();
        // A field near the bottom of the screen opens its list above.
        const QRect screen = numeric.screen()->geometry();
        QWidget low;
        low.setWindowFlag(Qt::FramelessWindowHint);
        low.setGeometry(screen.left() + 20, screen.bottom() - 60, 300, 40);
        VarListControl bottom(&low, true);
        bottom.setGeometry(0, 10, 200, 24);
        low.show();
        QVERIFY(QTest::qWaitForWindowExposed(&low));
        QVERIFY(varlist_window_show(&bottom));
        QCOMPARE(d->geometry().bottom(), bottom.mapToGlobal(QPoint(0, 0)).y() - 1);
        QCOMPARE(d->height(), 10 * pitch + 2);
        QTest::qWait(50);
        qt_keep_picture(d, "var_dropdown_above.png");
        d->hide();
    }

    void keysFollowTheListRecord()
    {
        QCOMPARE(run("drop _all"), 0);
        QCOMPARE(run("set obs 2"), 0);
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(run(("generate a" + std::to_string(k) + " = 1").c_str()), 0);
        QWidget w;
        VarListControl c(&w, true);
        c.setGeometry(10, 10, 200, 24);
        c.set_list_height(10 * 40);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        VarDropdown *d = var_dropdown();
        QVERIFY(varlist_window_show(&c));
        QVERIFY(d->visible_rows() >= 10);
        // End in 3 rows with 10 visible: row 3 current, row 1 at the top.
        QVERIFY(varlist_window_key(d, Qt::Key_End, false));
        QCOMPARE(d->current_row(), 3);
        QCOMPARE(d->first_visible(), 0);
        QVERIFY(varlist_window_key(d, Qt::Key_Down, false));   // nothing below the last
        QCOMPARE(d->current_row(), 3);
        QVERIFY(varlist_window_key(d, Qt::Key_Up, false));
        QCOMPARE(d->current_row(), 2);
        QVERIFY(varlist_window_key(d, Qt::Key_Home, false));
        QCOMPARE(d->current_row(), 1);
        QVERIFY(varlist_window_key(d, Qt::Key_Up, false));     // nothing above the first
        QCOMPARE(d->current_row(), 1);
        QVERIFY(!varlist_window_key(d, Qt::Key_A, false));
        // Enter without the choose flag chooses nothing; with it, the row.
        QVERIFY(varlist_window_key(d, Qt::Key_Down, false));
        QVERIFY(varlist_window_key(d, Qt::Key_Return, false));
        QVERIFY(c.edit()->text().isEmpty());
        QVERIFY(varlist_window_key(d, Qt::Key_Return, true));
        QCOMPARE(c.edit()->text(), QStringLiteral("a2"));
        QTRY_VERIFY(!d->isVisible());
        c.set_list_height(0);

        // Over 25 rows with 10 visible: Down past the last visible row
        // scrolls one row; Page Up from the first visible row pages back.
        for (int k = 4; k <= 25; ++k)
            QCOMPARE(run(("generate a" + std::to_string(k) + " = 1").c_str()), 0);
        QVERIFY(varlist_window_show(&c));
        QCOMPARE(d->visible_rows(), 10);
        for (int k = 0; k < 10; ++k) QVERIFY(varlist_window_key(d, Qt::Key_Down, false));
        QCOMPARE(d->current_row(), 11);
        QCOMPARE(d->first_visible(), 1);
        QVERIFY(varlist_window_key(d, Qt::Key_PageUp, false));   // to the first visible row
        QCOMPARE(d->current_row(), 2);
        QCOMPARE(d->first_visible(), 1);
        QVERIFY(varlist_window_key(d, Qt::Key_PageUp, false));   // back a page
        QCOMPARE(d->first_visible(), 0);
        QCOMPARE(d->current_row(), 1);
        // A current row scrolled out of view is brought to the top.
        d->set_first_visible(12);
        QVERIFY(varlist_window_scroll(d));
        QCOMPARE(d->first_visible(), 0);
        QVERIFY(!varlist_window_scroll(d));
        d->hide();
    }

    void estimationSampleNeverListed()
    {
        QCOMPARE(run("drop _all"), 0);
        // The estimation sample is kept as the hidden variable "(e)",
        // here between the others.
        dsa_store *st = dsa_create(1, 0);
        QVERIFY(st && dsa_start(st) == 0 && dsa_add_obs(st, 2, 1) == 0);
        QVERIFY(dsa_add_var(st, ST_DOUBLE, "y", "%9.0g") == 0);
        QVERIFY(dsa_add_var(st, ST_BYTE, "(e)", "%9.0g") == 0);
        QVERIFY(dsa_add_var(st, ST_DOUBLE, "x", "%9.0g") == 0);
        QVERIFY(dsa_add_var(st, static_cast<storage_type>(3), "s", "%9s") == 0);
        dsa_mirror_load(st);
        QCOMPARE(dsa_sys.mirror.K, 4u);
        QWidget w;
        VarListControl all(&w, true), numeric(&w, true, 1), strings(&w, true, 2);
        all.setGeometry(10, 10, 200, 24);
        numeric.setGeometry(10, 40, 200, 24);
        strings.setGeometry(10, 70, 200, 24);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        VarDropdown *d = var_dropdown();
        struct row {
            VarListControl *c;
            QStringList names;
        } rows[] = {
            {&all, {"y", "x", "s"}},
            {&numeric, {"y", "x"}},
            {&strings, {"s"}},
        };
        for (const row &r : rows) {
            QVERIFY(varlist_window_show(r.c));
            QStringList got;
            for (int k = 0; k < d->model()->rowCount(); ++k) got << row_text(d, k);
            QCOMPARE(got, r.names);
            d->hide();
        }
    }
};

QTEST_MAIN(VarDropdownXvfbTest)
#include "var_dropdown_xvfb_test.moc"
