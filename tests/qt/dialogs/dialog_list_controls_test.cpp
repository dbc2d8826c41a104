// Combo boxes, list boxes, trees and variable fields in dialog windows on
// the offscreen platform, driven by commands and by the user's picks and
// typing: heights and styles, contents and values, append mode, delitem's
// search, a family's font styles, action lists, several selections,
// additem on an empty list, repopulate, level- and parent-marked trees,
// setexpandat, the "..." button, the Variables pane's target, the field's
// limit and setvalue without onchange.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <sstream>

#include "kernel/programs/cls/cls_array.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/programs/cls/cls_copy.h"
#include "tests/qt/dialogs/dialog_fixture.h"
#include "ui/dialogs/dialog_lists.h"
#include "ui/dialogs/dialog_windows.h"
#include "ui/panes/pane_links.h"
#include "ui/varlist/var_dropdown.h"

namespace {

using F = dialog_fixture;
using runs_t = std::vector<std::string>;

// One combo box per case. Lists given by contents and values pair up by position, so in dd and dl
// the text Median stands for the value median. The default of dl, none, is in neither list, which
// forces the fall back to the first item. The list actions has two entries for the three items of
// acts.
const char *const COMBO_DLG =
    "VERSION 14.0\nPOSITION . . 400 300\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
    "  COMBOBOX reg 10 10 100 ., contents(stats)\n"
    "  COMBOBOX dd 10 40 100 ., dropdown contents(stats) values(stats_v) onselchange(program sel)\n"
    "  COMBOBOX dl 10 70 100 ., dropdownlist contents(stats) values(stats_v) default(none) "
    "onselchange(program dlsel)\n"
    "  COMBOBOX ap 10 100 150 ., dropdown append contents(ab)\n"
    "  COMBOBOX apv 10 130 150 ., dropdown append contents(ab) values(ab_v)\n"
    "  COMBOBOX del 200 10 100 ., dropdown contents(three)\n"
    "  COMBOBOX fs 200 40 100 ., dropdownlist contents(styles)\n"
    "  COMBOBOX acts 200 70 100 ., dropdownlist contents(three) onselchangelist(actions)\n"
    "END\n"
    "LIST stats\nBEGIN\n  Mean\n  Median\nEND\n"
    "LIST stats_v\nBEGIN\n  mean\n  median\nEND\n"
    "LIST ab\nBEGIN\n  a\n  b\nEND\n"
    "LIST ab_v\nBEGIN\n  x\n  y\nEND\n"
    "LIST three\nBEGIN\n  Alpha\n  Beta\n  Alps\nEND\n"
    "LIST styles\nBEGIN\n  none\nEND\n"
    "LIST actions\nBEGIN\n  program first\n  program second\nEND\n"
    "PROGRAM sel\nBEGIN\nEND\nPROGRAM dlsel\nBEGIN\nEND\nPROGRAM first\nBEGIN\nEND\nPROGRAM second\nBEGIN\nEND\n";

// The list box e names a list, nothing, that the definition does not contain, so it opens empty.
// In dups the first and last items differ only in case, which shows where the search of delitem
// begins. The list other belongs to no control until a test assigns it with setcontentslist.
const char *const LIST_DLG =
    "VERSION 14.0\nPOSITION . . 400 300\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
    "  LISTBOX lb 10 10 100 60, contents(stats) values(stats_p) onselchange(program lsel) ondblclick(program dbl)\n"
    "  LISTBOX m 120 10 100 60, contents(items) multiselect\n"
    "  LISTBOX e 230 10 100 60, contents(nothing) onselchange(program eadd)\n"
    "  LISTBOX d 10 80 100 60, contents(dups)\n"
    "  LISTBOX r 120 80 100 60, contents(stats)\n"
    "END\n"
    "LIST stats\nBEGIN\n  Mean\n  Median\nEND\n"
    "LIST stats_p\nBEGIN\n  mean\n  p50\nEND\n"
    "LIST items\nBEGIN\n  item0\n  item1\n  item2\n  item3\nEND\n"
    "LIST dups\nBEGIN\n  x\n  a\n  b\n  X\nEND\n"
    "LIST other\nBEGIN\n  One\n  Two\n  Three\nEND\n"
    "PROGRAM lsel\nBEGIN\nEND\nPROGRAM eadd\nBEGIN\nEND\nPROGRAM dbl\nBEGIN\nEND\n";

// lv and pi share one list so that the same marks can be read both ways. As levels, [1]B1 goes
// under the last level 0 entry, B. With idx_by_parent the mark is the parent's place counted from
// 1, so [1]B1 goes under entry 1, A, and [0] means no parent. The lists orphan and bad hold marks
// that skip a level, by two and by three.
const char *const TREE_DLG =
    "VERSION 14.0\nPOSITION . . 400 300\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
    "  TREEVIEW lv 10 10 100 100, contents(marks) onselchange(program tsel) ondblclick(program tdbl)\n"
    "  TREEVIEW pi 120 10 100 100, contents(marks) idx_by_parent\n"
    "  TREEVIEW orph 230 10 100 100, contents(orphan)\n"
    "  TREEVIEW stop 10 120 100 100, contents(bad) onselchange(program stopped)\n"
    "  TREEVIEW col 120 120 100 100, contents(deep) collapse\n"
    "END\n"
    "LIST marks\nBEGIN\n  [0]A\n  [1]A1\n  [1]A2\n  [0]B\n  [1]B1\nEND\n"
    "LIST orphan\nBEGIN\n  [0]A\n  [0]B\n  [2]x\n  [0]C\nEND\n"
    "LIST bad\nBEGIN\n  [0]A\n  [3]x\n  [0]C\nEND\n"
    "LIST deep\nBEGIN\n  [0]P\n  [1]P1\n  [2]P1a\n  [0]Q\n  [1]Q1\nEND\n"
    "PROGRAM tsel\nBEGIN\nEND\nPROGRAM stopped\nBEGIN\nEND\nPROGRAM tdbl\nBEGIN\nEND\n";

// No field here names the program vch. The test of the limit sets it as the onchange of plain by
// hand, between creating and showing the dialog.
const char *const VAR_DLG =
    "VERSION 14.0\nPOSITION . . 400 300\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
    "  VARLIST fvl 10 10 200 ., fv label(Factor terms)\n"
    "  VARLIST tsl 10 40 200 ., ts label(Series)\n"
    "  VARLIST anv 10 70 200 ., fvanova label(Terms)\n"
    "  VARLIST plain 10 100 200 ., label(Plain)\n"
    "  VARNAME one 10 130 200 ., label(Dependent)\n"
    "END\nPROGRAM vch\nBEGIN\nEND\n";

QStringList items_of(QListWidget *l)
{
    QStringList out;
    for (int k = 0; k < l->count(); ++k)
        out << l->item(k)->text();
    return out;
}

QStringList items_of(QComboBox *c)
{
    QStringList out;
    for (int k = 0; k < c->count(); ++k)
        out << c->itemText(k);
    return out;
}

// Reads the height from the object's pos member, not from the widget, so it tells what the dialog
// has recorded. The payload is copied as four 32-bit integers, the last of them the height. The
// path must name an object that has such a member, as nothing is checked here.
int32_t height_of(const std::string &path)
{
    int32_t p[4];
    std::memcpy(p, cls_payload(F::obj(path + ".pos")), sizeof p);
    return p[3];
}

// The top-level items' texts, each with its children in parentheses.
QString shape(QTreeWidget *t)
{
    // Held in a std::function because it calls itself for the children, which a lambda stored in
    // an auto variable could not do by name. It captures itself by reference, so it must not
    // outlive this call. For A with the children A1 and A2 it gives "A(A1 A2)".
    std::function<QString(QTreeWidgetItem *)> one = [&](QTreeWidgetItem *it) {
        QString s = it->text(0);
        if (it->childCount()) {
            QStringList kids;
            for (int k = 0; k < it->childCount(); ++k)
                kids << one(it->child(k));
            s += "(" + kids.join(" ") + ")";
        }
        return s;
    };
    QStringList top;
    // An empty tree gives an empty string. The entries' texts must hold no blanks or parentheses,
    // or two different trees could give the same result.
    for (int k = 0; k < t->topLevelItemCount(); ++k)
        top << one(t->topLevelItem(k));
    return top.join(" ");
}

}  // namespace

// The tests share the fixture's static state: the folder, the recorded runs and the dialogs the
// kernel holds. Each test therefore writes and opens its own definition and relies on cleanup() to
// leave nothing behind, so that they can run singly or in any order.
class DialogListControlsTest : public QObject {
    Q_OBJECT
private slots:
    // When this check fails Qt Test runs none of the tests, so they may take the kernel and the
    // folder as ready.
    void initTestCase() { QVERIFY(F::start()); }
    // Only the folder is left to remove, since cleanup() has already discarded the dialogs after
    // the last test.
    void cleanupTestCase() { F::finish(); }
    void cleanup()
    {
        // Qt Test calls this after each test, a failed one too. The discard comes first, so that
        // any action it might run is forgotten as well. Without it the next test could meet a
        // dialog with changed values instead of one fresh from its definition.
        F::run("_dialog discard");
        F::runs.clear();
    }

    void comboStylesAndHeights()
    {
        F::write("cmb", COMBO_DLG);
        QCOMPARE(F::run("_dialog show cmb"), 0);
        // The definition gives "." as the height, so these are the defaults by style: 20 for the
        // regular box, 100 for both drop-down styles.
        QCOMPARE(height_of("cmb_dlg.main.reg"), 20);
        QCOMPARE(height_of("cmb_dlg.main.dd"), 100);
        QCOMPARE(height_of("cmb_dlg.main.dl"), 100);
        auto *reg = qobject_cast<DialogSimpleCombo *>(F::widget("cmb_dlg.main.reg"));
        auto *dd = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.dd"));
        auto *dl = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.dl"));
        QVERIFY(reg && dd && dl);
        QCOMPARE(reg->height(), 20);
        QVERIFY(dd->isEditable());
        QVERIFY(!dl->isEditable());
        QCOMPARE(items_of(reg->list()), (QStringList{"Mean", "Median"}));
        // The regular and drop-down styles have an edit field; the list
        // style has none.
        QCOMPARE(F::widget("cmb_dlg.main.reg", "cwnd2"), reg->edit());
        QCOMPARE(F::widget("cmb_dlg.main.dd", "cwnd2"), dd->lineEdit());
        QCOMPARE(F::widget("cmb_dlg.main.dl", "cwnd2"), nullptr);
        // A drop-down list whose value is none of its texts starts on its
        // first item, and its action ran.
        QCOMPARE(dl->currentIndex(), 0);
        // The value stored is mean, from the values list, not the text Mean that the box shows.
        QCOMPARE(F::str("cmb_dlg.main.dl.value"), std::string("mean"));
        // Looked up instead of compared with the whole record, because other controls may also run
        // actions while the dialog opens.
        QVERIFY(std::find(F::runs.begin(), F::runs.end(), "dlsel") != F::runs.end());
    }

    void comboContentsAndValues()
    {
        F::write("cmb", COMBO_DLG);
        QCOMPARE(F::run("_dialog show cmb"), 0);
        QWidget *w = F::window("cmb_dlg");
        w->show();
        auto *dd = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.dd"));
        dd->setFocus();
        // Cleared only after the dialog is open and focused, so that actions from the opening do
        // not count as the user's.
        F::runs.clear();
        // Picking Median (Down twice from no item) stores median and runs
        // the action.
        QTest::keyClick(dd, Qt::Key_Down);
        QTest::keyClick(dd, Qt::Key_Down);
        QCOMPARE(dd->currentIndex(), 1);
        QCOMPARE(dd->lineEdit()->text(), QString("Median"));
        QCOMPARE(F::str("cmb_dlg.main.dd.value"), std::string("median"));
        QVERIFY(!F::runs.empty() && F::runs.back() == "sel");
        // Typed texts: the contents text stands for its value, another
        // text for itself.
        const struct {
            const char *typed, *value;
        } rows[] = {{"Median", "median"}, {"Mean", "mean"}, {"med", "med"}};
        for (const auto &r : rows) {
            // The field is emptied before the record is cleared, so that only the typed characters
            // are counted below. Emptying it also makes each row independent of the text left by
            // the one before.
            dd->lineEdit()->clear();
            F::runs.clear();
            QTest::keyClicks(dd->lineEdit(), r.typed);
            // Typing Median ends on a full contents text and gives median from the values list.
            // The text med matches no item as a whole, so it is stored as typed and is not
            // completed to median.
            QCOMPARE(F::str("cmb_dlg.main.dd.value"), std::string(r.value));
            // Each typed character ran the drop-down's action.
            QCOMPARE((int)F::runs.size(), (int)std::strlen(r.typed));
        }
        // setvalue selects by value and shows the contents text.
        QCOMPARE(F::run(".cmb_dlg.main.dd.setvalue median"), 0);
        // The box has the item Median, not median, so reaching index 1 shows that the argument was
        // looked up in the values list.
        QCOMPARE(dd->currentIndex(), 1);
        QCOMPARE(dd->lineEdit()->text(), QString("Median"));
        QCOMPARE(F::str("cmb_dlg.main.dd.value"), std::string("median"));
    }

    void comboAppendMode()
    {
        F::write("cmb", COMBO_DLG);
        QCOMPARE(F::run("_dialog show cmb"), 0);
        F::window("cmb_dlg")->show();
        for (const char *name : {"ap", "apv"}) {
            const std::string path = std::string("cmb_dlg.main.") + name;
            auto *c = qobject_cast<QComboBox *>(F::widget(path));
            QVERIFY(c);
            c->setFocus();
            // The field must start empty and without a current item, because the expected texts
            // below count on the first Down reaching item 0 and the second item 1.
            QCOMPARE(c->lineEdit()->text(), QString());
            QTest::keyClick(c, Qt::Key_Down);   // a
            QTest::keyClick(c, Qt::Key_Down);   // b
            // Each pick adds a blank and the item's value to what the field holds, the first pick
            // too: "" becomes " a" and then " a b". With a values list it is the value that is
            // added, not the text shown, hence " x y" for apv.
            const QString want = std::strcmp(name, "ap") == 0 ? " a b" : " x y";
            QCOMPARE(c->lineEdit()->text(), want);
            QCOMPARE(QString::fromStdString(F::str(path + ".value")), want);
        }
        // A value set by the program replaces the text; the selection
        // change that follows readies the field for the next pick with a
        // blank.
        QCOMPARE(F::run(".cmb_dlg.main.ap.setvalue b"), 0);
        auto *ap = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.ap"));
        QCOMPARE(ap->lineEdit()->text(), QString("b "));
        QCOMPARE(F::str("cmb_dlg.main.ap.value"), std::string("b "));
        // append adds to the value without a blank and the field shows it.
        QCOMPARE(F::run(".cmb_dlg.main.ap.append cd"), 0);
        // The blank comes from the setvalue before: "b " and "cd" make "b cd". Had append put in a
        // blank of its own, there would be two.
        QCOMPARE(F::str("cmb_dlg.main.ap.value"), std::string("b cd"));
        QCOMPARE(ap->lineEdit()->text(), QString("b cd"));
    }

    void comboDelitemAndFontStyles()
    {
        F::write("cmb", COMBO_DLG);
        QCOMPARE(F::run("_dialog show cmb"), 0);
        auto *del = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.del"));
        // The search starts at the second item: "al" finds Alps first, the
        // first item last.
        QCOMPARE(F::run(".cmb_dlg.main.del.delitem al"), 0);
        // In Alpha, Beta, Alps the search tries Beta, then Alps, and stops there, so Alpha stays.
        // The next call starts at Beta again, finds no match and comes round to Alpha. Both calls
        // match the start of the text, case aside.
        QCOMPARE(items_of(del), (QStringList{"Alpha", "Beta"}));
        QCOMPARE(F::run(".cmb_dlg.main.del.delitem AL"), 0);
        QCOMPARE(items_of(del), (QStringList{"Beta"}));
        // A combo box reports a text it cannot find with 111. A list box asked the same returns 0,
        // which listAdditemDelitemRepopulate checks.
        QCOMPARE(F::run(".cmb_dlg.main.del.delitem zz"), 111);
        QCOMPARE(F::run(".cmb_dlg.main.del.additem Gamma"), 0);
        QCOMPARE(items_of(del), (QStringList{"Beta", "Gamma"}));
        // The font styles of a family, canonical ones first.
        cls_item *dialog = F::obj("cmb_dlg");
        // loadfontstyles takes its styles from this array of the dialog, so it must exist and be
        // filled before the calls below. Each entry is a family and a style with a semicolon
        // between them.
        QCOMPARE(cls_add_array_member(dialog, "_dc_fstyles"), 0);
        cls_item *fst = F::obj("cmb_dlg._dc_fstyles");
        for (const char *e : {"Arial;Bold", "Arial;Italic", "Arial;Regular", "Arial;Light", "Mono;Book"})
            QCOMPARE(cls_array_push_string(fst, e), 0);
        auto *fs = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.fs"));
        QCOMPARE(F::run(".cmb_dlg.main.fs.loadfontstyles \"Arial\""), 0);
        // The entries were pushed as Bold, Italic, Regular, Light. Regular, Italic and Bold come
        // out in a fixed order of their own, and Light follows them.
        QCOMPARE(items_of(fs), (QStringList{"Regular", "Italic", "Bold", "Light"}));
        QCOMPARE(F::str("cmb_dlg.main.fs.value"), std::string(""));
        QCOMPARE(F::run(".cmb_dlg.main.fs.loadfontstyles \"Mono\""), 0);
        QCOMPARE(items_of(fs), (QStringList{"Book"}));
        // Each load replaces the items of the one before, so a family without entries leaves the
        // list empty instead of keeping Book.
        QCOMPARE(F::run(".cmb_dlg.main.fs.loadfontstyles \"None\""), 0);
        QCOMPARE(items_of(fs), QStringList{});
    }

    void comboActionList()
    {
        F::write("cmb", COMBO_DLG);
        QCOMPARE(F::run("_dialog show cmb"), 0);
        F::window("cmb_dlg")->show();
        auto *c = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.acts"));
        c->setFocus();
        // Each step of the selection runs the action of the item reached;
        // items past the list's end run its last action.
        const struct {
            int index;
            runs_t ran;
            const char *value;
        } rows[] = {{1, {"second"}, "Beta"}, {2, {"second"}, "Alps"}, {0, {"second", "first"}, "Alpha"}};
        // The rows depend on their order, as each starts from the item where the last one ended,
        // beginning at item 0. The action list has two entries: item 2 lies past its end and runs
        // second again, while going from item 2 back to 0 passes item 1 and so runs second, then
        // first.
        for (const auto &r : rows) {
            F::runs.clear();
            // One key press for each step, since every item passed on the way must run its action.
            // The loops end only if the keys move the selection, so the box needs the focus set
            // above.
            while (c->currentIndex() < r.index)
                QTest::keyClick(c, Qt::Key_Down);
            while (c->currentIndex() > r.index)
                QTest::keyClick(c, Qt::Key_Up);
            // Joined only for the message of a failed check, which then shows the programs that
            // did run.
            std::string all;
            for (auto &x : F::runs) all += x + ",";
            QVERIFY2(F::runs == r.ran, all.c_str());
            QCOMPARE(F::str("cmb_dlg.main.acts.value"), std::string(r.value));
        }
    }

    void listValuesAndSelections()
    {
        F::write("lst", LIST_DLG);
        QCOMPARE(F::run("_dialog show lst"), 0);
        F::window("lst_dlg")->show();
        auto *lb = qobject_cast<QListWidget *>(F::widget("lst_dlg.main.lb"));
        QVERIFY(lb);
        // The value matching nothing selected the first item.
        QCOMPARE(lb->currentRow(), 0);
        QCOMPARE(F::str("lst_dlg.main.lb.value"), std::string("mean"));
        F::runs.clear();
        // An item view takes its mouse events on the viewport, and visualItemRect gives its
        // rectangle in the viewport's coordinates, so the click goes there and not to the list
        // widget itself.
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, lb->visualItemRect(lb->item(1)).center());
        QCOMPARE(F::str("lst_dlg.main.lb.value"), std::string("p50"));
        // The whole record is compared, so one click must run the action exactly once.
        QCOMPARE(F::runs, runs_t{"lsel"});
        QCOMPARE(F::run(".lst_dlg.main.lb.setvalue mean"), 0);
        QCOMPARE(lb->currentRow(), 0);
        QCOMPARE(F::run(".lst_dlg.main.lb.setvalue p50"), 0);
        QCOMPARE(lb->currentRow(), 1);
        QCOMPARE(F::str("lst_dlg.main.lb.value"), std::string("p50"));
        // Several selections: the items' texts joined by one blank.
        auto *m = qobject_cast<QListWidget *>(F::widget("lst_dlg.main.m"));
        // In this mode a plain click switches one item on or off and leaves the others alone, so
        // no modifier key is needed below.
        QCOMPARE(m->selectionMode(), QAbstractItemView::MultiSelection);
        for (int row : {0, 2})
            QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->visualItemRect(m->item(row)).center());
        QCOMPARE(F::str("lst_dlg.main.m.value"), std::string("item0 item2"));
        QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->visualItemRect(m->item(0)).center());
        // The second click on item0 takes it out again. The value is what remains selected, with
        // no blank left from the removed text.
        QCOMPARE(F::str("lst_dlg.main.m.value"), std::string("item2"));
    }

    void listAdditemDelitemRepopulate()
    {
        F::write("lst", LIST_DLG);
        QCOMPARE(F::run("_dialog show lst"), 0);
        // additem on an empty list selects the item and runs the action.
        auto *e = qobject_cast<QListWidget *>(F::widget("lst_dlg.main.e"));
        QCOMPARE(e->count(), 0);
        F::runs.clear();
        QCOMPARE(F::run(".lst_dlg.main.e.additem first"), 0);
        QCOMPARE(e->currentRow(), 0);
        QCOMPARE(F::str("lst_dlg.main.e.value"), std::string("first"));
        QCOMPARE(F::runs, runs_t{"eadd"});
        F::runs.clear();
        QCOMPARE(F::run(".lst_dlg.main.e.additem second"), 0);
        // The list is no longer empty, so the second item is only added: the selection stays on
        // the first and no action runs.
        QCOMPARE(F::runs, runs_t{});
        QCOMPARE(e->currentRow(), 0);
        // delitem finds item 3 before item 0 (case aside).
        auto *d = qobject_cast<QListWidget *>(F::widget("lst_dlg.main.d"));
        QCOMPARE(F::run(".lst_dlg.main.d.delitem x"), 0);
        // The lower-case x that remains shows that the last item, X, was removed. The search went
        // through a, b and X before it could come back to the first item.
        QCOMPARE(items_of(d), (QStringList{"x", "a", "b"}));
        // No item matches, yet the command returns 0 and the list is unchanged, unlike the 111 of
        // a combo box.
        QCOMPARE(F::run(".lst_dlg.main.d.delitem none"), 0);
        QCOMPARE(items_of(d), (QStringList{"x", "a", "b"}));
        // A new contents list shows only after repopulate.
        auto *r = qobject_cast<QListWidget *>(F::widget("lst_dlg.main.r"));
        QCOMPARE(F::run(".lst_dlg.main.r.setcontentslist \"other\""), 0);
        QCOMPARE(items_of(r), (QStringList{"Mean", "Median"}));
        QCOMPARE(F::run(".lst_dlg.main.r.repopulate"), 0);
        QCOMPARE(items_of(r), (QStringList{"One", "Two", "Three"}));
        // The old value, Mean, is not in the new list, so the refill selects the first item and
        // stores its text.
        QCOMPARE(F::str("lst_dlg.main.r.value"), std::string("One"));
        QCOMPARE(F::run(".lst_dlg.main.r.clearlist"), 0);
        QCOMPARE(r->count(), 0);
    }

    void doubleClicksAndForcedChanges()
    {
        F::write("lst", LIST_DLG);
        QCOMPARE(F::run("_dialog show lst"), 0);
        F::window("lst_dlg")->show();
        auto *lb = qobject_cast<QListWidget *>(F::widget("lst_dlg.main.lb"));
        F::runs.clear();
        // A double click comes after the click that precedes it.
        const QPoint at = lb->visualItemRect(lb->item(1)).center();
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(lb->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(std::find(F::runs.begin(), F::runs.end(), "dbl") != F::runs.end());
        QCOMPARE(F::str("lst_dlg.main.lb.value"), std::string("p50"));
        // forceselchange stores the selection and runs the action again;
        // clearlist keeps the value.
        F::runs.clear();
        QCOMPARE(F::run(".lst_dlg.main.lb.forceselchange"), 0);
        QCOMPARE(F::runs, runs_t{"lsel"});
        QCOMPARE(F::run(".lst_dlg.main.lb.clearlist"), 0);
        QCOMPARE(lb->count(), 0);
        QCOMPARE(F::str("lst_dlg.main.lb.value"), std::string("p50"));
        // Three definitions are used in this one test, so each dialog is discarded here and not
        // left to cleanup().
        F::run("_dialog discard");
        // A tree's double click (after the click that precedes it) runs its
        // action and leaves the focus there.
        F::write("tre", TREE_DLG);
        QCOMPARE(F::run("_dialog show tre"), 0);
        QWidget *w = F::window("tre_dlg");
        w->show();
        // The focus check further down needs an active window, because a widget has the
        // application's focus only inside one.
        QApplication::setActiveWindow(w);
        auto *lv = qobject_cast<QTreeWidget *>(F::widget("tre_dlg.main.lv"));
        F::runs.clear();
        QTreeWidgetItem *b = lv->topLevelItem(1);
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(b).center());
        QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(b).center());
        QVERIFY(std::find(F::runs.begin(), F::runs.end(), "tdbl") != F::runs.end());
        QCOMPARE(F::str("tre_dlg.main.lv.value"), std::string("B"));
        // Retried, since the focus may settle only once events have been processed after the
        // double click.
        QTRY_COMPARE(QApplication::focusWidget(), (QWidget *)lv);
        F::run("_dialog discard");
        // A combo box's clearlist empties the list and the value.
        F::write("cmb", COMBO_DLG);
        QCOMPARE(F::run("_dialog show cmb"), 0);
        auto *dl = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.dl"));
        QCOMPARE(F::run(".cmb_dlg.main.dl.clearlist"), 0);
        QCOMPARE(dl->count(), 0);
        // This differs from the list box above, which keeps p50 when its list is cleared.
        QCOMPARE(F::str("cmb_dlg.main.dl.value"), std::string(""));
        QCOMPARE(F::run(".cmb_dlg.main.dl.repopulate"), 0);
        // clearlist empties only the box. The control still knows its contents list, so repopulate
        // can fill it again.
        QCOMPARE(items_of(dl), (QStringList{"Mean", "Median"}));
    }

    void listSetvalueWhileClosed()
    {
        F::write("lst", LIST_DLG);
        QCOMPARE(F::run("_dialog create lst"), 0);
        // The dialog is created but not yet shown, so the value has to be kept by the object. On
        // showing, p50 is the second entry of stats_p and row 1 is selected. A lost value would
        // give row 0, the choice when nothing matches.
        QCOMPARE(F::run(".lst_dlg.main.lb.setvalue p50"), 0);
        QCOMPARE(F::run("_dialog show lst"), 0);
        auto *lb = qobject_cast<QListWidget *>(F::widget("lst_dlg.main.lb"));
        QCOMPARE(lb->currentRow(), 1);
        QCOMPARE(F::str("lst_dlg.main.lb.value"), std::string("p50"));
    }

    void comboSetvalueWhileClosed()
    {
        F::write("cmb", COMBO_DLG);
        QCOMPARE(F::run("_dialog create cmb"), 0);
        QCOMPARE(F::run(".cmb_dlg.main.dl.setvalue Median"), 0);
        // The argument here is the contents text, and it is turned into its value at once, before
        // the dialog is shown.
        QCOMPARE(F::str("cmb_dlg.main.dl.value"), std::string("median"));
        QCOMPARE(F::run("_dialog show cmb"), 0);
        auto *dl = qobject_cast<QComboBox *>(F::widget("cmb_dlg.main.dl"));
        QCOMPARE(dl->currentIndex(), 1);
        QCOMPARE(F::str("cmb_dlg.main.dl.value"), std::string("median"));
    }

    void treeShapes()
    {
        F::write("tre", TREE_DLG);
        // Cleared before the dialog is shown, because filling the trees runs their actions and the
        // checks on tsel and stopped need that record.
        F::runs.clear();
        QCOMPARE(F::run("_dialog show tre"), 0);
        auto tree = [](const char *name) {
            return qobject_cast<QTreeWidget *>(F::widget(std::string("tre_dlg.main.") + name));
        };
        QCOMPARE(shape(tree("lv")), QString("A(A1 A2) B(B1)"));
        QCOMPARE(shape(tree("pi")), QString("A(A1 A2 B1) B"));
        // x has level 2 right after B at level 0, so no level 1 entry can hold it. It is left out
        // and the fill goes on to C, unlike the level 3 entry in the tree stop, which ends the
        // fill.
        QCOMPARE(shape(tree("orph")), QString("A B C"));
        // [3]x stops the fill after A: nothing selected, no action.
        QCOMPARE(shape(tree("stop")), QString("A"));
        QCOMPARE(tree("stop")->currentItem(), nullptr);
        QVERIFY(std::find(F::runs.begin(), F::runs.end(), "stopped") == F::runs.end());
        // A filled tree selects its first entry and runs its action.
        QCOMPARE(tree("lv")->currentItem()->text(0), QString("A"));
        QCOMPARE(F::str("tre_dlg.main.lv.value"), std::string("A"));
        QVERIFY(std::find(F::runs.begin(), F::runs.end(), "tsel") != F::runs.end());
        QVERIFY(tree("lv")->topLevelItem(0)->isExpanded());
        QCOMPARE(F::run(".tre_dlg.main.lv.setvalue B1"), 0);
        QCOMPARE(tree("lv")->currentItem()->text(0), QString("B1"));
        QCOMPARE(F::str("tre_dlg.main.lv.value"), std::string("B1"));
        QCOMPARE(F::run(".tre_dlg.main.lv.setvalue nothing"), 0);
        // A value that no entry has is not an error: the command returns 0 and the tree goes back
        // to its first entry.
        QCOMPARE(F::str("tre_dlg.main.lv.value"), std::string("A"));
        // setexpandat: its checks, then the first children down from the
        // entry's top-level ancestor.
        QTreeWidget *col = tree("col");
        QVERIFY(!col->topLevelItem(0)->isExpanded());
        const struct {
            const char *arg;
            int rc;
        } rows[] = {{"0", 198}, {"2.5", 109}, {"99", 0}, {"x", 109}, {"\"4294967297\"", 0}};
        // 0 is out of range and gives 198, while 2.5 and x are not whole numbers and give 109. 99
        // is past the last entry and is accepted without effect. 4294967297 is 2^32 + 1: cut to 32
        // bits it would become 1, the entry P, so P staying closed shows that the number is not
        // cut.
        for (const auto &r : rows)
            QCOMPARE(F::run(std::string(".tre_dlg.main.col.setexpandat ") + r.arg), r.rc);
        QVERIFY(!col->topLevelItem(0)->isExpanded());
        // Entries count from 1 in list order: P, P1, P1a, Q, Q1. Entry 3 is P1a, whose top-level
        // ancestor is P, so P and its first child P1 open. Counting from 0 would have made entry 3
        // Q, which must stay closed.
        QCOMPARE(F::run(".tre_dlg.main.col.setexpandat 3"), 0);
        QVERIFY(col->topLevelItem(0)->isExpanded());
        QVERIFY(col->topLevelItem(0)->child(0)->isExpanded());
        QVERIFY(!col->topLevelItem(1)->isExpanded());
        // A user's pick stores the entry's value.
        QTreeWidget *lv = tree("lv");
        // An entry under a closed parent has no rectangle to click, so the tree is opened first.
        lv->expandAll();
        F::runs.clear();
        QTreeWidgetItem *a2 = lv->topLevelItem(0)->child(1);
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(a2).center());
        QCOMPARE(F::str("tre_dlg.main.lv.value"), std::string("A2"));
        QCOMPARE(F::runs, runs_t{"tsel"});
        // clearlist and repopulate.
        QCOMPARE(F::run(".tre_dlg.main.lv.clearlist"), 0);
        // The tree's items are gone from here on, so a2 must not be used again.
        QCOMPARE(lv->topLevelItemCount(), 0);
        QCOMPARE(F::run(".tre_dlg.main.lv.setcontentslist \"orphan\""), 0);
        QCOMPARE(F::run(".tre_dlg.main.lv.repopulate"), 0);
        QCOMPARE(shape(lv), QString("A B C"));
    }

    void varFieldsButtonsAndTarget()
    {
        F::write("var", VAR_DLG);
        QCOMPARE(F::run("_dialog show var"), 0);
        QWidget *w = F::window("var_dlg");
        w->show();
        QApplication::setActiveWindow(w);
        // The "..." button only with fv, ts or fvanova; the frame is 22
        // units shorter beside it.
        for (const char *name : {"fvl", "tsl", "anv"}) {
            const std::string path = std::string("var_dlg.main.") + name;
            auto *b = qobject_cast<QPushButton *>(F::widget(path, "cwnd3"));
            QVERIFY2(b, name);
            QCOMPARE(b->text(), QString("..."));
            // The field starts at 10 and is 200 wide, so it ends at 210 and the button of 20
            // begins at 190. The frame, 200 - 22 = 178 wide, ends at 188, which leaves a gap of 2.
            QCOMPARE(b->geometry(), QRect(190, F::widget(path, "cwnd2")->y(), 20, 22));
            QCOMPARE(F::widget(path, "cwnd2")->width(), 178);
        }
        for (const char *name : {"plain", "one"}) {
            const std::string path = std::string("var_dlg.main.") + name;
            QCOMPARE(F::widget(path, "cwnd3"), nullptr);
            QCOMPARE(F::widget(path, "cwnd2")->width(), 200);
            QCOMPARE(height_of(path), 22);
        }
        QVERIFY(!F::widget("var_dlg.main.tsl", "cwnd3")->toolTip().isEmpty());
        QVERIFY(F::widget("var_dlg.main.anv", "cwnd3")->toolTip().isEmpty());
        // The edit box taking the focus becomes the Variables pane's
        // target: VARNAME replaces its text by the trimmed name.
        auto *one = qobject_cast<QLineEdit *>(F::widget("var_dlg.main.one"));
        QVERIFY(one);
        one->setFocus();
        // The target follows the focus, so the text must not be sent before the field has become
        // the target. The name kept with it is the field's label.
        QTRY_COMPARE(gui_insert_target.window, (QWidget *)one);
        QCOMPARE(QString(gui_insert_target.name), QString("Dependent"));
        insert_target_send("  price ");
        QCOMPARE(one->text(), QString("price"));
        QCOMPARE(F::str("var_dlg.main.one.value"), std::string("price"));
        insert_target_send("mpg");
        // The second name takes the place of price: a VARNAME holds one name, whatever the caret's
        // position.
        QCOMPARE(one->text(), QString("mpg"));
        // VARLIST takes the text at the caret, in place of the selection.
        auto *plain = qobject_cast<QLineEdit *>(F::widget("var_dlg.main.plain"));
        plain->setFocus();
        QTRY_COMPARE(gui_insert_target.window, (QWidget *)plain);
        QCOMPARE(F::run(".var_dlg.main.plain.setvalue ab"), 0);
        // Set after setvalue, because giving a line edit a new text moves its caret to the end.
        // Between a and b, " x " goes in with its blanks, as a VARLIST does not trim.
        plain->setCursorPosition(1);
        insert_target_send(" x ");
        QCOMPARE(plain->text(), QString("a x b"));
        // Selects the single character a, which z then replaces, giving "z x b".
        plain->setSelection(0, 1);
        insert_target_send("z");
        QCOMPARE(plain->text(), QString("z x b"));
        QCOMPARE(QApplication::focusWidget(), (QWidget *)plain);
        QCOMPARE(F::str("var_dlg.main.plain.value"), std::string("z x b"));
    }

    void varFieldButtonOpensTheTermBuilder()
    {
        // The builder's definition as the program ships it, on the path.
        std::ifstream in(std::string(KORVA_SOURCE_DIR) + "/ado/base/_/_vl_fv_internal.dlg");
        std::stringstream builder_text;
        builder_text << in.rdbuf();
        // A stream that could not be opened leaves the text empty, so a missing file fails here
        // and not later as a builder that does not open.
        QVERIFY(!builder_text.str().empty());
        F::write("_vl_fv_internal", builder_text.str());
        F::write("var", VAR_DLG);
        QCOMPARE(F::run("_dialog show var"), 0);
        F::window("var_dlg")->show();
        auto visible_dialogs = [] {
            int n = 0;
            // The application's top-level widgets include hidden windows and windows that are not
            // dialogs, so both conditions are needed. Each match adds 1.
            for (QWidget *t : QApplication::topLevelWidgets())
                n += qobject_cast<DialogWindow *>(t) && t->isVisible();
            return n;
        };
        // Counted with the var dialog already on the screen, so that the builder alone makes the
        // difference.
        const int before = visible_dialogs();
        auto *b = qobject_cast<QPushButton *>(F::widget("var_dlg.main.fvl", "cwnd3"));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        // The factor-variable builder opens over the dialog, its own
        // combo boxes and variable field made.
        QTRY_COMPARE(visible_dialogs(), before + 1);
        QWidget *builder = nullptr;
        // The wait above saw exactly one more visible dialog, so the one that is not var_dlg is
        // the builder.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (qobject_cast<DialogWindow *>(t) && t->isVisible() && t != F::window("var_dlg"))
                builder = t;
        QVERIFY(builder);
        QCOMPARE(builder->windowTitle(), QStringLiteral("Factor variables"));
        QVERIFY(builder->findChild<QComboBox *>() != nullptr);
        QVERIFY(builder->findChild<VarListControl *>() != nullptr || builder->findChild<QLineEdit *>() != nullptr);
    }

    void varFieldLimitAndOnchange()
    {
        F::write("var", VAR_DLG);
        QCOMPARE(F::run("_dialog create var"), 0);
        // The field's change action, as class code gives it.
        QCOMPARE(dlg_set_string(F::obj("var_dlg.main.plain"), "onchange", "program vch"), 0);
        QCOMPARE(F::run("_dialog show var"), 0);
        F::window("var_dlg")->show();
        auto *plain = qobject_cast<QLineEdit *>(F::widget("var_dlg.main.plain"));
        // The limit of 2,048 characters is counted in characters (the
        // toolkit's own limit is in UTF-16 units).
        QVERIFY(plain->maxLength() >= 2048);
        F::runs.clear();
        QCOMPARE(F::run(".var_dlg.main.plain.setvalue " + std::string(3000, 'v')), 0);
        // Of the 3000 characters the first 2048 are kept, in the value and in the field alike, and
        // the command still returns 0. The letter v takes one UTF-16 unit, so size() can be
        // compared with the same number.
        QCOMPARE(F::str("var_dlg.main.plain.value"), std::string(2048, 'v'));
        QCOMPARE(plain->text().size(), 2048);
        QCOMPARE(F::runs, runs_t{});
        // Typing runs onchange once per change; past the limit nothing
        // changes.
        QTest::keyClick(plain, Qt::Key_A);
        // The field is full, so the key changes nothing and no action runs: onchange follows a
        // change of the text, not a key press.
        QCOMPARE(F::runs, runs_t{});
        QCOMPARE(plain->text().size(), 2048);
        QCOMPARE(F::run(".var_dlg.main.plain.setvalue ab"), 0);
        plain->setFocus();
        // Puts the caret at the end without selecting, so that cd is added after ab and does not
        // replace it.
        plain->end(false);
        QTest::keyClicks(plain, "cd");
        QCOMPARE(F::runs, (runs_t{"vch", "vch"}));
        QCOMPARE(F::str("var_dlg.main.plain.value"), std::string("abcd"));
        // setposition keeps the height.
        QCOMPARE(F::run(".var_dlg.main.plain.setposition 10 10 200 50"), 0);
        // The command asks for a height of 50, and both the recorded position and the widget keep
        // 22.
        QCOMPARE(height_of("var_dlg.main.plain"), 22);
        QCOMPARE(F::widget("var_dlg.main.plain", "cwnd2")->height(), 22);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// .moc file has to be included after it, or the test would not link.
QTEST_MAIN(DialogListControlsTest)
#include "dialog_list_controls_test.moc"
