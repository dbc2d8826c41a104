// The Variables Manager list's grouping, frozen columns and print preview:
// grouping by Type puts every string type into one "str" group, captions
// ordered by UTF-16 code unit, the columns that refuse a drop on the
// group-by box, group rows left out of the selection kept across a
// command and of printing, the grouping kept in the saved state and ended
// by the columns' defaults, the first three columns staying in place while
// the list scrolls sideways, and the preview showing the print's pages.
#include <QtTest>

#include <QApplication>
#include <QDragEnterEvent>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include <string>

#include "kernel/interp/settings/set_cmd.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_list_group.h"
#include "ui/varmanage/var_print.h"
#include "ui/varmanage/var_prop_dlg.h"
#include "ui/varmanage/ve_prefs.h"

using namespace vm_test;

namespace {

// The rows top to bottom: a group row as "[caption]", else the name.
QStringList rows_of(CVariableEditorView *v)
{
    QStringList out;
    const CVarListModel *m = v->Model();
    for (int r = 0; r < m->Shown(); ++r)
        out << (m->IsGroupRow(r) ? QStringLiteral("[%1]").arg(m->GroupCaption(r))
                                 : QString::fromStdString(m->Text(r, VM_COL_NAME)));
    return out;
}

QString type_caption(const char *group) { return QStringLiteral("[%1: %2]").arg(gui_text_ui_core("VARMANAGER_LBL_TYPE"), group); }

// A drag entering a widget and, when it is taken, dropped there.
bool drop_on(QWidget *target, QMimeData *mime)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A header dropped on the group-by box, as a drag from the header ends.
bool drop_column(CVarGroupBox *box, int column)
{
    QMimeData mime;
    mime.setData(QString::fromLatin1(VM_MIME_COLUMN), QByteArray::number(column));
    return drop_on(box, &mime);
}

QString pdf_text(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Clicks the column's header as a user sorts by it.
void click_header(CVariableEditorView *v, int column)
{
    QHeaderView *h = v->header();
    const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, h->height() / 2));
}

class VarListGroupTest : public QObject {
    Q_OBJECT
    CVariableEditor *open()
    {
        if (!gui_find_varmgr())
            [&] { QCOMPARE(run("varmanage\r"), 0); }();
        CVariableEditor *w = gui_find_varmgr();
        if (w)
            w->show();
        return w;
    }
    void close_window()
    {
        if (CVariableEditor *w = gui_find_varmgr()) {
            press_key = "BTN_DONT_APPLY";
            w->close();
            press_key.clear();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(start("var_list_group_test"));
        install_answers();
        varmgr_install();
    }
    void cleanupTestCase()
    {
        close_window();
        gui_msgbox_hooks.run = nullptr;
    }
    void init()
    {
        close_window();
        // Every case starts from the columns as built, ungrouped.
        CVePrefManager::Instance().Reset();
        set_shared.compactvarlist = 0;
        QCOMPARE(run("clear\rset obs 1\rgenerate str20 t20 = \"a\"\rgenerate byte b = 1\r"
                     "generate strL tl = \"a\"\rgenerate double d = 1\rgenerate str1 t1 = \"a\"\r"
                     "generate str2045 tmax = \"a\"\rgenerate str2 t2 = \"a\"\rgenerate str10 t10 = \"a\"\r"),
                 0);
        boxes.clear();
        press_key.clear();
        drain();
    }
    void groupByTypeJoinsStrings();
    void captionsCompareByCodeUnit_data();
    void captionsCompareByCodeUnit();
    void groupsOrderedByCaption();
    void notGroupableColumns_data();
    void notGroupableColumns();
    void selectionSkipsGroupRows();
    void stateKeepsGrouping();
    void frozenColumnsKeepTheirPlace();
    void printLeavesGroupRowsOut();
    void previewShowsThePages();
};

void VarListGroupTest::groupByTypeJoinsStrings()
{
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    QCOMPARE(v->GroupByBox()->PromptText(), gui_text_ui_core("LBL_REPORT_GROUP_BY"));
    QVERIFY(v->GroupBy(VM_COL_TYPE));
    QCOMPARE(v->GroupByBox()->ItemText(), gui_text_ui_core("VARMANAGER_LBL_TYPE"));
    // Groups by caption, dataset order inside each.
    QCOMPARE(rows_of(v), (QStringList{type_caption("byte"), "b", type_caption("double"), "d", type_caption("str"),
                                      "t20", "tl", "t1", "tmax", "t2", "t10"}));
    // Group rows are not variables: not counted, no position, no texts.
    QCOMPARE(v->Model()->Listed(), 8);
    w->UpdateCount();
    QCOMPARE(w->CountText()->text(), gui_format_ui_core("STATUS_VARS_FMT", "%d", 8));
    QCOMPARE(v->Model()->Position(0), 0);
    QCOMPARE(v->Model()->Text(0, VM_COL_NAME), std::string());
    QVERIFY(!(v->Model()->flags(v->Model()->index(0, VM_COL_NAME)) & Qt::ItemIsSelectable));
    // Sorting by Type inside the groups orders strings by length, strL last.
    click_header(v, VM_COL_TYPE);
    QCOMPARE(rows_of(v), (QStringList{type_caption("byte"), "b", type_caption("double"), "d", type_caption("str"),
                                      "t1", "t2", "t10", "t20", "tmax", "tl"}));
    // Sorting by name inside the groups; descending with a second click.
    click_header(v, VM_COL_NAME);
    click_header(v, VM_COL_NAME);
    QCOMPARE(rows_of(v), (QStringList{type_caption("byte"), "b", type_caption("double"), "d", type_caption("str"),
                                      "tmax", "tl", "t20", "t2", "t10", "t1"}));
    // The filter leaves out groups with nothing left in them.
    v->SetFilter(QStringLiteral("t1"));
    QCOMPARE(rows_of(v), (QStringList{type_caption("str"), "t10", "t1"}));
    v->SetFilter(QString());
    // The box's item dropped on the header ends the grouping; a header
    // dropped there is refused.
    QMimeData column;
    column.setData(QString::fromLatin1(VM_MIME_COLUMN), QByteArray::number(VM_COL_LABEL));
    QVERIFY(!drop_on(v->header()->viewport(), &column));
    QCOMPARE(v->GroupColumn(), (int)VM_COL_TYPE);
    QMimeData item;
    item.setData(QString::fromLatin1(VM_MIME_GROUP), QByteArray::number(VM_COL_TYPE));
    QVERIFY(drop_on(v->FrozenView()->header()->viewport(), &item));
    QCOMPARE(v->GroupColumn(), -1);
    QCOMPARE(v->GroupByBox()->PromptText(), gui_text_ui_core("LBL_REPORT_GROUP_BY"));
    // Ungrouped again: no group rows, the box shows its prompt.
    QVERIFY(v->GroupBy(-1));
    QCOMPARE(v->Model()->Shown(), 8);
    QCOMPARE(v->GroupByBox()->ItemText(), QString());
}

void VarListGroupTest::captionsCompareByCodeUnit_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("plain") << "byte" << "str";
    QTest::newRow("prefix first") << "str" << "strL";
    QTest::newRow("empty first") << "" << "a";
    QTest::newRow("capitals before small") << "Zebra" << "apple";
    QTest::newRow("Latin before Greek") << QStringLiteral("\u00e9t\u00e9") << QStringLiteral("\u03b1");
    // Above U+FFFF: a surrogate pair, D83D first, before U+FFFD although
    // its code point is greater.
    QTest::newRow("surrogate before U+FFFD") << QStringLiteral("\U0001F600") << QStringLiteral("\uFFFD");
    QTest::newRow("surrogate before private use") << QStringLiteral("x\U00010000") << QStringLiteral("x\uE000");
    QTest::newRow("two above U+FFFF") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F601");
}

void VarListGroupTest::captionsCompareByCodeUnit()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // Against Qt's own ordinal comparison of the UTF-16 texts.
    QVERIFY(QString::compare(a, b, Qt::CaseSensitive) < 0);
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    QCOMPARE(varmgr_caption_compare({ua.constData(), (size_t)ua.size()}, {ub.constData(), (size_t)ub.size()}), -1);
    QCOMPARE(varmgr_caption_compare({ub.constData(), (size_t)ub.size()}, {ua.constData(), (size_t)ua.size()}), 1);
    QCOMPARE(varmgr_caption_compare({ua.constData(), (size_t)ua.size()}, {ua.constData(), (size_t)ua.size()}), 0);
}

void VarListGroupTest::groupsOrderedByCaption()
{
    QCOMPARE(run("clear\rset obs 1\rgenerate a = 1\rgenerate b = 1\rgenerate c = 1\rgenerate d = 1\rgenerate e = 1\r"
                 "label variable a \"\uFFFD mark\"\rlabel variable b \"\U0001F600 face\"\rlabel variable c \"apple\"\r"
                 "label variable d \"Zebra\"\r"),
             0);
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    QVERIFY(drop_column(v->GroupByBox(), VM_COL_LABEL));
    const QString lbl = gui_text_ui_core("VARMANAGER_LBL_LABEL");
    auto cap = [&](const QString &t) { return QStringLiteral("[%1: %2]").arg(lbl, t); };
    QCOMPARE(rows_of(v), (QStringList{cap(""), "e", cap("Zebra"), "d", cap("apple"), "c",
                                      cap(QStringLiteral("\U0001F600 face")), "b", cap(QStringLiteral("\uFFFD mark")), "a"}));
    // Grouped by Notes: the variables without notes, then those with.
    QCOMPARE(run("notes c: kept\r"), 0);
    w->Refresh();
    QVERIFY(drop_column(v->GroupByBox(), VM_COL_NOTES));
    const QString notes = gui_text_ui_core("VARMANAGER_LBL_NOTES");
    QCOMPARE(rows_of(v), (QStringList{QStringLiteral("[%1: ]").arg(notes), "a", "b", "d", "e",
                                      QStringLiteral("[%1: %2]").arg(notes, gui_text_ui_core("LBL_YES")), "c"}));
}

void VarListGroupTest::notGroupableColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("groups");
    QTest::newRow("#") << (int)VM_COL_MARK << false;
    QTest::newRow("Order") << (int)VM_COL_ORDER << false;
    QTest::newRow("Variable") << (int)VM_COL_NAME << false;
    QTest::newRow("Label") << (int)VM_COL_LABEL << true;
    QTest::newRow("Type") << (int)VM_COL_TYPE << true;
    QTest::newRow("Format") << (int)VM_COL_FORMAT << true;
    QTest::newRow("Value label") << (int)VM_COL_VALLAB << true;
    QTest::newRow("Notes") << (int)VM_COL_NOTES << true;
}

void VarListGroupTest::notGroupableColumns()
{
    QFETCH(int, column);
    QFETCH(bool, groups);
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    QCOMPARE(drop_column(v->GroupByBox(), column), groups);
    QCOMPARE(v->GroupColumn(), groups ? column : -1);
    QCOMPARE(v->GroupByBox()->ItemText(),
             groups ? v->Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString());
    QVERIFY(v->Model()->IsGroupRow(0) == groups);
    // Refused also when asked directly, leaving the grouping as it was.
    QVERIFY(!v->GroupBy(VM_COL_NAME));
    QCOMPARE(v->GroupColumn(), groups ? column : -1);
}

void VarListGroupTest::selectionSkipsGroupRows()
{
    QCOMPARE(run("clear\rset obs 1\rgenerate byte a = 1\rgenerate byte b = 1\rgenerate str4 s = \"x\"\r"
                 "generate str4 t = \"x\"\r"),
             0);
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    QVERIFY(v->GroupBy(VM_COL_TYPE));
    QCOMPARE(rows_of(v), (QStringList{type_caption("byte"), "a", "b", type_caption("str"), "s", "t"}));
    // Selecting a group row selects nothing; select all leaves them out.
    v->SelectRows({0, 3});
    QCOMPARE(v->SelectedRows(), std::vector<int>{});
    v->SelectAll();
    QCOMPARE(v->SelectedRows(), (std::vector<int>{1, 2, 4, 5}));
    QCOMPARE(v->SelectedNames(), std::string("a b s t "));
    // b and s selected; after the drop of a, position 2 is the str group
    // row and is skipped, position 4 now shows t.
    v->SelectRows({2, 4});
    QCOMPARE(run("drop a\r"), 0);
    w->Refresh();
    QCOMPARE(rows_of(v), (QStringList{type_caption("byte"), "b", type_caption("str"), "s", "t"}));
    QCOMPARE(v->SelectedRows(), std::vector<int>{4});
    QVERIFY(!v->selectionModel()->isRowSelected(2, QModelIndex()));
    // Grouping again with unapplied edits in the panel offers them first.
    v->SelectRows({1});
    w->Panel()->NameEdit()->setText(QStringLiteral("bb"));
    QVERIFY(w->Panel()->IsChanged());
    boxes.clear();
    press_key = "BTN_APPLY";
    QVERIFY(v->GroupBy(VM_COL_FORMAT));
    press_key.clear();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().startsWith(text("VARMANAGER_MSGBOX_ONE_OR_MORE_VARS_MODIFIED") + "|" +
                                     text("VARMANAGER_MSGBOX_APPLY_CHANGE_BEFORE_CHANGING_SELECTION")));
    QCOMPARE(QString::fromStdString(drain()), QStringLiteral("rename b bb\r"));
    QVERIFY(!w->Panel()->IsChanged());
    QVERIFY(v->GroupBy(VM_COL_TYPE));
    QCOMPARE(boxes.size(), 1);
    // The panel's next and previous buttons step over group rows.
    v->SelectRows({1});
    QVERIFY(ui_click_button(w->Panel()->NextButton()));
    QCOMPARE(v->SelectedRows(), std::vector<int>{3});
    QVERIFY(ui_click_button(w->Panel()->PrevButton()));
    QCOMPARE(v->SelectedRows(), std::vector<int>{1});
}

void VarListGroupTest::stateKeepsGrouping()
{
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    QVERIFY(v->GroupBy(VM_COL_TYPE));
    v->header()->resizeSection(VM_COL_LABEL, 222);
    CVePrefManager::Instance().Save();
    close_window();
    // Reopened: the saved state brings the grouping and the widths back,
    // and the list opens unsorted.
    w = open();
    v = w->View();
    QCOMPARE(v->GroupColumn(), (int)VM_COL_TYPE);
    QCOMPARE(v->header()->sectionSize(VM_COL_LABEL), 222);
    QVERIFY(v->Model()->IsGroupRow(0));
    QCOMPARE(v->GroupByBox()->ItemText(), gui_text_ui_core("VARMANAGER_LBL_TYPE"));
    QVERIFY(!v->Model()->Sorted());
    // A state read again (the preferences reloaded) keeps it too.
    v->LoadListState();
    QCOMPARE(v->GroupColumn(), (int)VM_COL_TYPE);
    // The columns' defaults end the grouping and the widths.
    v->HeaderCommand(2);
    QCOMPARE(v->GroupColumn(), -1);
    QCOMPARE(v->header()->sectionSize(VM_COL_LABEL), 160);
    QCOMPARE(v->Model()->Shown(), 8);
    // A header's state alone (without grouping) still reads; bytes that
    // are no state do not, and change nothing.
    QVERIFY(v->GroupBy(VM_COL_FORMAT));
    QVERIFY(v->RestoreState(v->header()->saveState()));
    QCOMPARE(v->GroupColumn(), -1);
    QVERIFY(v->GroupBy(VM_COL_FORMAT));
    QVERIFY(!v->RestoreState(QByteArray("not a state")));
    QCOMPARE(v->GroupColumn(), (int)VM_COL_FORMAT);
}

void VarListGroupTest::frozenColumnsKeepTheirPlace()
{
    CVariableEditor *w = open();
    w->resize(520, 400);
    CVariableEditorView *v = w->View();
    QVERIFY(v->GroupBy(VM_COL_TYPE));
    QCoreApplication::processEvents();
    CFrozenColumnsView *fz = v->FrozenView();
    QCOMPARE(v->FrozenColumns(), (std::vector<int>{VM_COL_MARK, VM_COL_ORDER, VM_COL_NAME}));
    QVERIFY(fz->isVisible());
    // It shows "#" and Variable ("Order" stays hidden), as wide as they are.
    QVERIFY(!fz->header()->isSectionHidden(VM_COL_MARK));
    QVERIFY(fz->header()->isSectionHidden(VM_COL_ORDER));
    QVERIFY(!fz->header()->isSectionHidden(VM_COL_NAME));
    QVERIFY(fz->header()->isSectionHidden(VM_COL_LABEL));
    // (The header keeps "#" at its least width.)
    QHeaderView *h = v->header();
    auto width_of = [h](std::initializer_list<int> cols) {
        int sum = 0;
        for (int c : cols)
            sum += h->sectionSize(c);
        return sum;
    };
    QCOMPARE(h->sectionSize(VM_COL_NAME), 95);
    QCOMPARE(fz->width(), width_of({VM_COL_MARK, VM_COL_NAME}));
    QScrollBar *hbar = v->horizontalScrollBar();
    QVERIFY(hbar->maximum() > 0);
    const int row = 1;   // b, under the byte group row
    const QModelIndex name = v->Model()->index(row, VM_COL_NAME), label = v->Model()->index(row, VM_COL_LABEL);
    const int frozen_x = fz->mapTo(v, fz->visualRect(name).topLeft()).x();
    const int label_x = v->visualRect(label).x();
    for (int value : {hbar->maximum() / 2, hbar->maximum(), 0}) {
        hbar->setValue(value);
        QCoreApplication::processEvents();
        QCOMPARE(fz->mapTo(v, fz->visualRect(name).topLeft()).x(), frozen_x);
        QCOMPARE(fz->geometry().x(), v->frameWidth());
        // The other columns move under them.
        QCOMPARE(v->visualRect(label).x(), label_x - value);
    }
    // Up and down they scroll with the list.
    v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
    QCOMPARE(fz->verticalScrollBar()->value(), v->verticalScrollBar()->value());
    // Widths follow the list's.
    v->header()->resizeSection(VM_COL_NAME, 140);
    QCOMPARE(fz->width(), width_of({VM_COL_MARK}) + 140);
    // And the list's follow the frozen header's own.
    fz->header()->resizeSection(VM_COL_NAME, 120);
    QCOMPARE(h->sectionSize(VM_COL_NAME), 120);
    QCOMPARE(fz->width(), width_of({VM_COL_MARK}) + 120);
    // Frozen again after the columns' defaults: the first three of the
    // order as built, whatever was moved to the front.
    v->header()->moveSection(v->header()->visualIndex(VM_COL_LABEL), 0);
    v->HeaderCommand(2);
    QCOMPARE(v->FrozenColumns(), (std::vector<int>{VM_COL_MARK, VM_COL_ORDER, VM_COL_NAME}));
    QCOMPARE(fz->width(), width_of({VM_COL_MARK}) + 95);
    // And after a state load: the first three of the saved order.
    v->header()->moveSection(v->header()->visualIndex(VM_COL_TYPE), 0);
    CVePrefManager::Instance().Save();
    v->LoadListState();
    QCOMPARE(v->FrozenColumns(), (std::vector<int>{VM_COL_TYPE, VM_COL_MARK, VM_COL_ORDER}));
    QCOMPARE(fz->width(), width_of({VM_COL_MARK}) + 70);
}

void VarListGroupTest::printLeavesGroupRowsOut()
{
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    QVERIFY(v->GroupBy(VM_COL_TYPE));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + "/varmanage_grouped.pdf";
    printer.setOutputFileName(path);
    QCOMPARE(varmgr_print_measure(&printer, v, false).rows, 8);
    QCOMPARE(varmgr_print(&printer, v, false), 1);
    const QString pdf = pdf_text(path);
    QVERIFY2(pdf.contains(QStringLiteral("tmax")), qPrintable(pdf));
    QVERIFY(pdf.contains(QStringLiteral("str2045")));
    QVERIFY(!pdf.contains(gui_text_ui_core("VARMANAGER_LBL_TYPE") + QStringLiteral(": ")));
    // With the selection: select all leaves the group rows out too.
    v->SelectAll();
    QCOMPARE(varmgr_print_measure(&printer, v, true).rows, 8);
}

void VarListGroupTest::previewShowsThePages()
{
    QCOMPARE(run("clear\rset obs 1\rforvalues i = 1/150 {\rgenerate byte w`i' = 0\r}\r"), 0);
    CVariableEditor *w = open();
    CVariableEditorView *v = w->View();
    // The pages the print would have on the preview's printer.
    QPrinter reference(QPrinter::HighResolution);
    const int all = varmgr_print_measure(&reference, v, false).pages;
    QVERIFY(all > 1);
    int shown = -1, selection_pages = -1;
    auto look = [&](int *out) {
        QTimer::singleShot(0, [out] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QPrintPreviewDialog *>(top); d && d->isVisible()) {
                    QPrintPreviewWidget *pw = d->findChild<QPrintPreviewWidget *>();
                    QTRY_VERIFY(pw && pw->pageCount() > 0);
                    *out = pw->pageCount();
                    d->reject();
                    return;
                }
        });
    };
    look(&shown);
    v->RunCommand(VM_CMD_PRINT_PREVIEW);
    QCOMPARE(shown, all);
    // Two rows selected: the preview shows only them, on one page.
    v->SelectRows({3, 140});
    look(&selection_pages);
    w->PrintPreview();
    QCOMPARE(selection_pages, 1);
}

QTEST_MAIN(VarListGroupTest)
#include "var_list_group_test.moc"
