// Combo boxes, list boxes, trees and variable fields on a real X server,
// each driven by commands and by the user's clicks and keys, checked in the
// widget tree and in a picture of the window.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "tests/qt/dialogs/dialog_fixture.h"
#include "ui/dialogs/dialog_lists.h"
#include "ui/panes/pane_links.h"
#include "ui/varlist/var_dropdown.h"

namespace {

using F = dialog_fixture;
using runs_t = std::vector<std::string>;

// Gives null both when no such window is found and when the window is not exposed in time, so a
// caller's single QVERIFY on the result covers the two cases.
QWidget *shown(const char *name)
{
    QWidget *w = F::window(name);
    if (w && !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

// How many pixels of the widget's area differ clearly from its corner.
int drawn_pixels(QWidget *w)
{
    // The reference pixel sits three in from the right and bottom edges, so the image must be at
    // least 3 by 3. Only darker pixels count: against a white reference (grey 255) a pixel counts
    // at grey 194 or below, while a reference of 60 or less gives 0 whatever is drawn.
    const QImage img = w->grab().toImage();
    const QRgb base = img.pixel(img.width() - 3, img.height() - 3);
    int n = 0;
    // The addition binds tighter than the comparison, and the comparison's bool adds 0 or 1 to the
    // count.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) + 60 < qGray(base);
    return n;
}

}  // namespace

// Qt Test runs the test slots in the order they are declared. Each one writes its own dialog under
// its own name, shows it, and then reaches the controls by paths such as cmbx_dlg.main.reg, so no
// test relies on a dialog from an earlier one.
class DialogListControlsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase() { F::close_down(); }
    // Runs after each test slot, including one that a failed QVERIFY or QCOMPARE left early, so
    // the tests need no closing steps of their own.
    void cleanup() { F::between_tests(); }

    void comboBoxes()
    {
        // The contents and values lists pair up by position: the entry shown as Median has the
        // value median. The differing capitals let the checks below tell shown text from value.
        F::write("cmbx", "VERSION 14.0\nPOSITION . . 330 180\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"Combo boxes\")\nBEGIN\n"
                         "  COMBOBOX reg 10 10 140 60, contents(stats) values(stats_v)\n"
                         "  COMBOBOX dd 170 10 140 ., dropdown contents(stats) values(stats_v) onselchange(program sel)\n"
                         "  COMBOBOX dl 170 40 140 ., dropdownlist contents(stats) values(stats_v)\n"
                         "  COMBOBOX ap 10 90 300 ., dropdown append contents(stats) values(stats_v)\n"
                         "END\n"
                         "LIST stats\nBEGIN\n  Mean\n  Median\nEND\nLIST stats_v\nBEGIN\n  mean\n  median\nEND\n"
                         "PROGRAM sel\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show cmbx"), 0);
        QWidget *w = shown("cmbx_dlg");
        QVERIFY(w);
        auto *reg = qobject_cast<DialogSimpleCombo *>(F::widget("cmbx_dlg.main.reg"));
        auto *dd = qobject_cast<QComboBox *>(F::widget("cmbx_dlg.main.dd"));
        auto *ap = qobject_cast<QComboBox *>(F::widget("cmbx_dlg.main.ap"));
        QVERIFY(reg && dd && ap);
        // A click on Median in the regular style's list.
        QListWidget *list = reg->list();
        // visualItemRect answers in viewport coordinates, so the click has to go to the viewport
        // and not to the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(reg->edit()->text(), QStringLiteral("Median"));
        QCOMPARE(F::str("cmbx_dlg.main.reg.value"), std::string("median"));
        // Typed "med" stands for itself.
        dd->lineEdit()->setFocus();
        // "med" is the start of Median but equals no entry, so neither the field nor the value may
        // be completed to one.
        QTest::keyClicks(dd->lineEdit(), "med");
        QCOMPARE(F::str("cmbx_dlg.main.dd.value"), std::string("med"));
        QCOMPARE(dd->lineEdit()->text(), QStringLiteral("med"));
        // The program's members.
        QCOMPARE(F::run(".cmbx_dlg.main.dl.setvalue median"), 0);
        // The command names the value in lower case, and the box must show the paired contents
        // entry.
        QCOMPARE(qobject_cast<QComboBox *>(F::widget("cmbx_dlg.main.dl"))->currentText(), QStringLiteral("Median"));
        ap->setFocus();
        // Each Down adds the next entry's value with a space before it, even to the empty field: "
        // mean" after the first, " mean median" after the second.
        QTest::keyClick(ap, Qt::Key_Down);
        QTest::keyClick(ap, Qt::Key_Down);
        QCOMPARE(ap->lineEdit()->text(), QStringLiteral(" mean median"));
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_combo_boxes.png");
        QVERIFY(drawn_pixels(reg->list()) > 20);
        // Enter in an open list closes the list only; the next Enter
        // presses OK.
        auto *dl = qobject_cast<QComboBox *>(F::widget("cmbx_dlg.main.dl"));
        dl->setFocus();
        dl->showPopup();
        // The popup opens and closes through the event loop, so its state is polled rather than
        // read once.
        QTRY_VERIFY(dl->view()->isVisible());
        QTest::keyClick(dl->view(), Qt::Key_Return);
        QTRY_VERIFY(!dl->view()->isVisible());
        QVERIFY(F::on_screen("cmbx_dlg"));
        // The next Enter is sent only after the focus is back on the box. The cast gives both
        // sides the one pointer type that the comparison macro needs.
        QTRY_COMPARE(QApplication::focusWidget(), (QWidget *)dl);
        QTest::keyClick(dl, Qt::Key_Return);
        QTRY_VERIFY(!F::on_screen("cmbx_dlg"));
    }

    void listBoxes()
    {
        // Median is paired with p50 here, so a value read from the contents list by mistake would
        // show. The second box has no values list, and its contents serve as the values.
        F::write("lstx", "VERSION 14.0\nPOSITION . . 330 180\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"List boxes\")\nBEGIN\n"
                         "  LISTBOX one 10 10 140 80, contents(stats) values(stats_p) onselchange(program sel)\n"
                         "  LISTBOX many 170 10 140 80, contents(items) multiselect\n"
                         "END\n"
                         "LIST stats\nBEGIN\n  Mean\n  Median\nEND\nLIST stats_p\nBEGIN\n  mean\n  p50\nEND\n"
                         "LIST items\nBEGIN\n  item0\n  item1\n  item2\nEND\nPROGRAM sel\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show lstx"), 0);
        QWidget *w = shown("lstx_dlg");
        QVERIFY(w);
        auto *one = qobject_cast<QListWidget *>(F::widget("lstx_dlg.main.one"));
        auto *many = qobject_cast<QListWidget *>(F::widget("lstx_dlg.main.many"));
        QVERIFY(one && many);
        // Drops whatever was recorded before the click, so the comparison below demands exactly
        // one run of sel from it.
        F::runs.clear();
        QTest::mouseClick(one->viewport(), Qt::LeftButton, {}, one->visualItemRect(one->item(1)).center());
        QCOMPARE(F::str("lstx_dlg.main.one.value"), std::string("p50"));
        QCOMPARE(F::runs, runs_t{"sel"});
        // The clicks carry no modifier key, yet the second must leave the first row selected; the
        // value then joins both rows with a space.
        for (int row : {0, 2})
            QTest::mouseClick(many->viewport(), Qt::LeftButton, {}, many->visualItemRect(many->item(row)).center());
        QCOMPARE(F::str("lstx_dlg.main.many.value"), std::string("item0 item2"));
        QCOMPARE(F::run(".lstx_dlg.main.one.additem Mode"), 0);
        QCOMPARE(one->count(), 3);
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_list_boxes.png");
        // The selected rows are drawn in the highlight colour.
        const QImage img = many->viewport()->grab().toImage();
        // Item rectangles are in logical pixels and the grabbed image in device pixels, hence the
        // scaling: at a ratio of 2, a centre at y 30 is image row 60.
        const QPoint sel = many->visualItemRect(many->item(2)).center() * img.devicePixelRatio();
        const QPoint off = many->visualItemRect(many->item(1)).center() * img.devicePixelRatio();
        // Compares the same column in selected row 2 and unselected row 1.
        QVERIFY(img.pixel(5, sel.y()) != img.pixel(5, off.y()));
    }

    void trees()
    {
        // Both trees read the same list differently. In lv the bracketed number is a depth, so
        // Counts falls under Tables. With idx_by_parent it is the parent's position counted from
        // one, so each [1] entry, Counts included, falls under Summaries, the first entry.
        F::write("trex", "VERSION 14.0\nPOSITION . . 330 200\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"Trees\")\nBEGIN\n"
                         "  TREEVIEW lv 10 10 140 140, contents(marks) onselchange(program sel)\n"
                         "  TREEVIEW pi 170 10 140 140, contents(marks) idx_by_parent collapse\n"
                         "END\n"
                         "LIST marks\nBEGIN\n  [0]Summaries\n  [1]Means\n  [1]Medians\n  [0]Tables\n  [1]Counts\nEND\n"
                         "PROGRAM sel\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show trex"), 0);
        QWidget *w = shown("trex_dlg");
        QVERIFY(w);
        auto *lv = qobject_cast<QTreeWidget *>(F::widget("trex_dlg.main.lv"));
        auto *pi = qobject_cast<QTreeWidget *>(F::widget("trex_dlg.main.pi"));
        QVERIFY(lv && pi);
        QCOMPARE(lv->topLevelItemCount(), 2);
        QCOMPARE(pi->topLevelItem(0)->childCount(), 3);
        // The branch must start closed, or the expanded check after setexpandat would prove
        // nothing.
        QVERIFY(!pi->topLevelItem(0)->isExpanded());
        QCOMPARE(F::run(".trex_dlg.main.pi.setexpandat 2"), 0);
        QVERIFY(pi->topLevelItem(0)->isExpanded());
        F::runs.clear();
        // Only an item whose parent is open has a rectangle to click, so this also relies on lv,
        // which lacks the collapse option, showing its branches open.
        QTreeWidgetItem *counts = lv->topLevelItem(1)->child(0);
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(counts).center());
        QCOMPARE(F::str("trex_dlg.main.lv.value"), std::string("Counts"));
        QCOMPARE(F::runs, runs_t{"sel"});
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_trees.png");
        QVERIFY(drawn_pixels(lv->viewport()) > 20);
    }

    void variableFields()
    {
        F::write("varx", "VERSION 14.0\nPOSITION . . 330 120\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"Variables\")\nBEGIN\n"
                         "  VARLIST terms 10 10 300 ., fv label(Independent variables)\n"
                         "  VARNAME dep 10 40 300 ., label(Dependent variable)\n"
                         "END\n");
        QCOMPARE(F::run("_dialog show varx"), 0);
        QWidget *w = shown("varx_dlg");
        QVERIFY(w);
        auto *terms = qobject_cast<QLineEdit *>(F::widget("varx_dlg.main.terms"));
        auto *dep = qobject_cast<QLineEdit *>(F::widget("varx_dlg.main.dep"));
        // The second argument picks one part of a control by name; cwnd3 is the button beside the
        // field, which the VARNAME control below does not have.
        auto *button = qobject_cast<QPushButton *>(F::widget("varx_dlg.main.terms", "cwnd3"));
        QVERIFY(terms && dep && button && button->isVisible());
        QCOMPARE(F::widget("varx_dlg.main.dep", "cwnd3"), nullptr);
        // The focus makes each field the Variables pane's target.
        QApplication::setActiveWindow(w);
        dep->setFocus();
        // The target changes when the focus event arrives, so the test waits for it; text sent
        // sooner could go to the earlier target.
        QTRY_COMPARE(gui_insert_target.window, (QWidget *)dep);
        // The surrounding spaces must be gone when the name reaches the field.
        insert_target_send(" price ");
        QCOMPARE(dep->text(), QStringLiteral("price"));
        terms->setFocus();
        QTRY_COMPARE(gui_insert_target.window, (QWidget *)terms);
        insert_target_send("mpg weight");
        QCOMPARE(F::str("varx_dlg.main.terms.value"), std::string("mpg weight"));
        // Down in the field opens the variables list under its frame (the
        // dataset given variables first); Escape closes it.
        dsa_store *s = dsa_create(1, 0);
        // The two generate commands need a dataset with observations to fill, so the store is
        // created, started and given three rows first.
        QVERIFY(s && dsa_start(s) == 0 && dsa_add_obs(s, 3, 1) == 0);
        QCOMPARE(F::run("generate price = 1"), 0);
        QCOMPARE(F::run("generate mpg = 2"), 0);
        terms->setFocus();
        QTest::keyClick(terms, Qt::Key_Down);
        QTRY_VERIFY(var_dropdown()->isVisible());
        // Checks that the open list belongs to this field's control and not merely that some list
        // is visible.
        QVERIFY(var_dropdown()->opener() == dynamic_cast<VarListControl *>(F::widget("varx_dlg.main.terms", "cwnd2")));
        QTest::keyClick(var_dropdown()->list(), Qt::Key_Escape);
        QTRY_VERIFY(!var_dropdown()->isVisible());
        terms->setFocus();
        // F4 must open the same list as Down does.
        QTest::keyClick(terms, Qt::Key_F4);
        QTRY_VERIFY(var_dropdown()->isVisible());
        QTest::keyClick(var_dropdown()->list(), Qt::Key_Escape);
        QTRY_VERIFY(!var_dropdown()->isVisible());
        terms->setFocus();
        // Tab moves on from the widget holding the focus, so the field must have it back from the
        // closed list first.
        QTRY_COMPARE(QApplication::focusWidget(), (QWidget *)terms);
        // Tab from the field goes to its "..." button.
        QTest::keyClick(terms, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), (QWidget *)button);
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_variable_fields.png");
        // The limit is far lower than for the lists because the button's face holds only three
        // small dots.
        QVERIFY(drawn_pixels(button) > 3);
    }
};

QTEST_MAIN(DialogListControlsXvfbTest)
#include "dialog_list_controls_xvfb_test.moc"
