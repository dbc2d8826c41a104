// The notes dialog opened from the Variables Manager for a variable without
// notes: a click on the variable's row, a click on the Notes Manage...
// button, and the empty list shows its whole "no items" text over the
// list, also after the dialog is made larger and smaller again.
#include <QtTest>

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "kernel/winhost/window/app_link.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/services/gui_services.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

using namespace vm_test;

namespace {

CVarNoteDlg *shown_notes_dialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CVarNoteDlg *>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Whether the label shows all of its text inside the list's viewport.
bool shows_whole_text(QLabel *l, QWidget *viewport)
{
    if (!l->isVisible()) return false;
    const QRect r = l->geometry();
    const int need = l->fontMetrics().horizontalAdvance(l->text());
    return r.width() >= need && viewport->rect().contains(r) && r.height() >= l->fontMetrics().height();
}

}  // namespace

class NotesEmptyListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(start("notes_empty_list_test"));
        install_answers();
        varmgr_install();
        QCOMPARE(run("clear\rset obs 2\rgenerate a = 1\rgenerate b = 2\r"), 0);
        QCOMPARE(run("varmanage\r"), 0);
        QVERIFY(gui_find_varmgr());
    }

    void emptyTextShowsWhole()
    {
        CVariableEditor *w = gui_find_varmgr();
        w->resize(900, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        CVariableEditorView *v = w->View();
        const QModelIndex b = v->model()->index(1, VM_COL_NAME);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(b).center());
        QTRY_COMPARE_WITH_TIMEOUT(w->Panel()->NameEdit()->text(), QStringLiteral("b"), 20000);
        QPushButton *manage = w->Panel()->ManageNotesButton();
        QTRY_VERIFY_WITH_TIMEOUT(manage->isEnabled(), 20000);
        QTest::mouseClick(manage, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shown_notes_dialog(), 20000);
        CVarNoteDlg *d = shown_notes_dialog();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QCOMPARE(d->List()->topLevelItemCount(), 0);
        QLabel *empty = d->EmptyText();
        QWidget *port = d->List()->viewport();
        QVERIFY(!empty->text().isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(shows_whole_text(empty, port),
                                  qPrintable(QStringLiteral("label %1,%2 %3x%4 in %5x%6")
                                                 .arg(empty->x()).arg(empty->y()).arg(empty->width())
                                                 .arg(empty->height()).arg(port->width()).arg(port->height())),
                                  20000);
        for (const QSize s : {QSize(800, 600), QSize(420, 360)}) {
            d->resize(s);
            QTRY_VERIFY_WITH_TIMEOUT(shows_whole_text(empty, port), 20000);
        }
        d->reject();
    }
};

QTEST_MAIN(NotesEmptyListTest)
#include "notes_empty_list_test.moc"
