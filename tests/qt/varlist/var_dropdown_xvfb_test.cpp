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

#include "kernel/data/store/dsa_store.h"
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
        // Page Down moves down the list.
        // Page Down moves a page down the list; twice over 26 rows shows
        // the last page.
        QTest::keyClick(d->list(), Qt::Key_PageDown);
        QCOMPARE(d->list()->currentIndex().row(), 13);
        QTest::keyClick(d->list(), Qt::Key_PageDown);
        QCOMPARE(d->list()->currentIndex().row(), 23);
        QCOMPARE(d->list()->rowAt(d->list()->viewport()->height() - 2), 23);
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
};

QTEST_MAIN(VarDropdownXvfbTest)
#include "var_dropdown_xvfb_test.moc"
