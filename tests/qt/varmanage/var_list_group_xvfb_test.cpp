// The Variables Manager's list on a real X server, grouped by Type and
// scrolled sideways: the frozen name column stays at the left edge with
// the group captions running on across the scrolled columns, a click on a
// name in the frozen columns selects that variable in the list, and a
// picture of the window is kept to be looked at.
#include <QtTest>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "tests/qt/qt_test_util.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_list_group.h"

using namespace vm_test;

class VarListGroupXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(start("var_list_group_xvfb_test"));
        install_answers();
        varmgr_install();
    }
    void groupedAndScrolled();
};

void VarListGroupXvfbTest::groupedAndScrolled()
{
    QCOMPARE(run("clear\rset obs 2\rgenerate byte age = 30\rgenerate str20 city = \"Turku\"\r"
                 "generate double income = 1.5\rgenerate strL notes_text = \"long\"\rgenerate str1 sex = \"f\"\r"
                 "generate byte kids = 2\rgenerate str2045 essay = \"x\"\r"
                 "label variable age \"Age at interview, in completed years\"\r"
                 "label variable city \"City of residence\"\rlabel variable income \"Yearly income\"\r"
                 "format income %12.2fc\r"),
             0);
    QCOMPARE(run("varmanage\r"), 0);
    CVariableEditor *w = gui_find_varmgr();
    QVERIFY(w);
    w->resize(620, 420);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CVariableEditorView *v = w->View();
    QVERIFY(v->GroupBy(VM_COL_TYPE));
    QCOMPARE(v->Model()->Shown(), 7 + 3);
    QCOMPARE(v->GroupByBox()->ItemText(), gui_text_ui_core("VARMANAGER_LBL_TYPE"));
    QCoreApplication::processEvents();

    CFrozenColumnsView *fz = v->FrozenView();
    QVERIFY(fz->isVisible());
    QScrollBar *hbar = v->horizontalScrollBar();
    QTRY_VERIFY(hbar->maximum() > 0);
    const QModelIndex essay = v->Model()->index(9, VM_COL_NAME);
    QCOMPARE(QString::fromStdString(v->Model()->Text(9, VM_COL_NAME)), QStringLiteral("essay"));
    const QPoint before = fz->mapTo(w, fz->visualRect(essay).topLeft());
    hbar->setValue(hbar->maximum() * 2 / 3);
    QCoreApplication::processEvents();
    QCOMPARE(fz->mapTo(w, fz->visualRect(essay).topLeft()), before);

    // A real click on a name in the frozen columns selects its row.
    const QModelIndex city = v->Model()->index(6, VM_COL_NAME);
    QCOMPARE(QString::fromStdString(v->Model()->Text(6, VM_COL_NAME)), QStringLiteral("city"));
    QTest::mouseClick(fz->viewport(), Qt::LeftButton, Qt::NoModifier, fz->visualRect(city).center());
    QTRY_COMPARE(v->SelectedRows(), std::vector<int>{6});
    // A click on a group row selects nothing.
    QTest::mouseClick(fz->viewport(), Qt::LeftButton, Qt::NoModifier,
                      fz->visualRect(v->Model()->index(5, VM_COL_NAME)).center());
    QCoreApplication::processEvents();
    QVERIFY(!v->selectionModel()->isRowSelected(5, QModelIndex()));
    QTest::mouseClick(fz->viewport(), Qt::LeftButton, Qt::NoModifier, fz->visualRect(city).center());
    QTRY_COMPARE(v->SelectedRows(), std::vector<int>{6});

    w->raise();
    w->repaint();
    QCoreApplication::processEvents();
    qt_keep_picture(w, QStringLiteral("varmanage_grouped_frozen.png"));
    press_key = "BTN_DONT_APPLY";
    w->close();
}

QTEST_MAIN(VarListGroupXvfbTest)
#include "var_list_group_xvfb_test.moc"
