// Where the value-label dialogs and the notes dialog put the keyboard focus
// and where the window manager puts the set editor, on a real X server with
// a window manager (every click and key through xdotool): the set editor in
// edit mode starts in its list, in create mode in its name box, and stands
// 30 pixels right of and below its owner's corner; the value editor adds a
// value from its value box; the notes dialog's Add goes to the text box and
// a submitted new note hands the focus back to Add.
#include <QtTest>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItem>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

#include "include/korva/host/dataset.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/panes/property_pane.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/vallabels/vl_value_edit_dlg.h"
#include "ui/vallabels/vl_values_dlg.h"

namespace {

// Filled once by initTestCase and shared by the later tests, which look up dialogs by this owner
// or search for panes inside it. The tests also share one dataset, so each of them ends by closing
// the dialogs it opened.
CMainFrame *frame = nullptr;

// Runs what a dialog queued and hands over the refresh as a callback. notesFocus depends on that
// refresh, because the focus it checks afterwards is where the note list's reload left it.
void run_lines() { qt_run_queued_lines([] { gui_refresh_after_command(); }); }

// Compares column 0 of the top-level rows, so a value row nested under a set cannot match. A
// missing set gives null, which x_click_item turns into a failed click.
QTreeWidgetItem *set_row(CVLabelManageDlg *m, const QString &name)
{
    for (int i = 0; i < m->List()->topLevelItemCount(); ++i)
        if (m->List()->topLevelItem(i)->text(0) == name)
            return m->List()->topLevelItem(i);
    return nullptr;
}

bool x_click_item(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Scrolling comes first because the rectangle is in viewport coordinates and moves with the
    // scroll position. For the same reason the click goes to the viewport, not to the tree.
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    return r.isValid() && ui_x_click(tree->viewport(), r.center());
}

// Takes null, so the result of button_with can be passed straight in. A disabled button gives
// false at once instead of a click without effect and a later timeout.
bool x_click_button(QAbstractButton *b) { return b && b->isEnabled() && ui_x_click(b, b->rect().center()); }

QAbstractButton *button_with(QWidget *w, const QString &text)
{
    // Mnemonic marks are dropped before comparing, so "&Add" matches "Add". text() returns a copy,
    // which leaves the button's own label unchanged.
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->text().remove(QLatin1Char('&')) == text && b->isVisible())
            return b;
    return nullptr;
}

// The corner of the window's frame where the X server shows it.
bool x_frame_corner(QWidget *top, QPoint *at)
{
    int left = 0, right = 0, up = 0;
    QPoint client;
    // The frame extents are polled because the window manager may set them some time after the
    // window is shown.
    if (!QTest::qWaitFor([&] { return ui_x_frame_extents(top, &left, &right, &up); }, 20000) ||
        !ui_x_window_origin(top, &client))
        return false;
    *at = client - QPoint(left, up);
    return true;
}

CVLabelManageDlg *open_manager()
{
    kbd_push_text("labeldefine_dlg\r");
    qt_run_queued_lines();
    CVLabelManageDlg *m = nullptr;
    // The predicate assigns m on each poll, as the lookup may give null until the dialog exists.
    // Waiting for it to be active matters because keys sent through the X server go to the focused
    // window. Failure is returned as null, since QVERIFY cannot be used in a function that returns
    // a value.
    if (!QTest::qWaitFor([&] { return (m = gui_vlabel_manager_of(frame)) && m->isVisible(); }, 20000) ||
        !QTest::qWaitForWindowActive(m, 20000))
        return nullptr;
    return m;
}

}  // namespace

class VlFocusPlaceXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip here in initTestCase skips the whole suite, so the tests can rely on frame being
        // set.
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        frame = desktop_start_shown();
        QVERIFY(frame);
        // The later tests need these: the set "sex" is the row they select in the manager, and
        // "first" becomes note1 of variable a, which notesFocus deletes.
        QCOMPARE(qt_run("set obs 1"), 0);
        QCOMPARE(qt_run("generate a = 1"), 0);
        QCOMPARE(qt_run("label define sex 1 \"Male\" 2 \"Female\""), 0);
        QCOMPARE(qt_run("notes a: first"), 0);
    }
    void setEditorFocusAndPlace_data();
    void setEditorFocusAndPlace();
    void valueEditorAddStartsInValueBox();
    void notesFocus();
    void notesAddRowStartsInTextBox();
};

void VlFocusPlaceXwmTest::setEditorFocusAndPlace_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("focused");   // "list" or "name"
    QTest::newRow("edit mode: the list") << (int)VLM_EDIT_LABEL << "list";
    QTest::newRow("create mode: the name box") << (int)VLM_CREATE_LABEL << "name";
}

void VlFocusPlaceXwmTest::setEditorFocusAndPlace()
{
    QFETCH(int, button);
    QFETCH(QString, focused);
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QVERIFY(x_click_item(m->List(), set_row(m, QStringLiteral("sex"))));
    QPushButton *b = m->Button(button);
    QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), 20000);
    QPoint owner_corner;
    // Measured while the manager stands alone, before its button opens the editor.
    QVERIFY(x_frame_corner(m, &owner_corner));
    QString focus, want;
    QPoint corner;
    bool placed = false;
    // The handler must be in place before the click that opens the dialog. It records its findings
    // in locals, and they are compared after the dialog has closed, so a mismatch does not leave a
    // modal dialog open.
    qt_when_modal([&](QWidget *dw) {
        auto *d = qobject_cast<CVLabelValuesDlg *>(dw);
        // An unexpected modal window is closed so that the test can go on. want then stays empty
        // and the check after the dialog fails.
        if (!d) {
            dw->close();
            return;
        }
        // A failing QVERIFY in here leaves the lambda, not the test function.
        QVERIFY(QTest::qWaitForWindowActive(d, 20000));
        QWidget *box = focused == QLatin1String("list") ? (QWidget *)d->List() : (QWidget *)d->NameBox();
        // The wait's result is not used: on a timeout the class of the widget that does hold the
        // focus is recorded, so the comparison below can name it.
        QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }, 3000);
        want = QString::fromLatin1(box->metaObject()->className());
        const QWidget *f = QApplication::focusWidget();
        focus = f ? QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("none");
        placed = x_frame_corner(d, &corner);
        QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    });
    QVERIFY(x_click_button(b));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY(!want.isEmpty());
    QCOMPARE(focus, want);
    QVERIFY(placed);
    // Both points are outer frame corners, so border and title sizes do not enter the difference.
    // An owner at (100, 80) needs the editor at (130, 110).
    QCOMPARE(corner - owner_corner, QPoint(30, 30));
    // Escape left the set as it was: nothing was queued.
    QCOMPARE(kbd_ring_count(), (int64_t)0);
    // The guarded pointer turns null if closing deletes the dialog, so the wait below accepts
    // either a deleted or a hidden manager without touching freed memory.
    const QPointer<CVLabelManageDlg> gone(m);
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!gone || !gone->isVisible(), 20000);
}

void VlFocusPlaceXwmTest::valueEditorAddStartsInValueBox()
{
    CVLabelManageDlg *m = open_manager();
    QVERIFY(m);
    QVERIFY(x_click_item(m->List(), set_row(m, QStringLiteral("sex"))));
    QPushButton *add = m->Button(VLM_ADD_VALUE);
    QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), 20000);
    bool in_value_box = false;
    qt_when_modal([&](QWidget *dw) {
        auto *d = qobject_cast<CVLabelValueEditDlg *>(dw);
        if (!d) {
            dw->close();
            return;
        }
        QVERIFY(QTest::qWaitForWindowActive(d, 20000));
        // Stays false if the focus does not arrive within 3 seconds or another dialog came up. The
        // verdict is checked once the editor is closed.
        in_value_box = QTest::qWaitFor([&] { return QApplication::focusWidget() == d->ValueBox(); }, 3000);
        QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    });
    QVERIFY(x_click_button(add));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY(in_value_box);
    const QPointer<CVLabelManageDlg> gone(m);
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!gone || !gone->isVisible(), 20000);
}

void VlFocusPlaceXwmTest::notesFocus()
{
    kbd_push_text("notes_dlg a\r");
    qt_run_queued_lines();
    CVarNoteDlg *d = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((d = gui_notes_dialog_of(frame)) && d->isVisible(), 20000);
    QVERIFY(QTest::qWaitForWindowActive(d, 20000));
    QAbstractButton *add = button_with(d, gui_text_ui_ex("BTN_ADD"));
    QVERIFY(x_click_button(add));
    auto *text = d->findChild<QPlainTextEdit *>();
    // The typing below goes to whichever widget has the focus, so the text box must have it first.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == text, 20000);
    QVERIFY(ui_xdotool({QStringLiteral("type"), QStringLiteral("second")}));
    QVERIFY(ui_x_keys({QStringLiteral("Return")}));
    // Return queues a command and does not store the note itself, so note2 can be read after
    // run_lines has run it.
    QTRY_VERIFY_WITH_TIMEOUT(kbd_ring_count() > 0, 20000);
    run_lines();
    QCOMPARE(QString::fromStdString(host_data_char("a", "note2")), QStringLiteral("second"));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == add, 20000);
    // Any other reload that changes the list puts the focus in the list:
    // the first note dropped with Delete and Yes.
    QTreeWidget *list = d->List();
    QVERIFY(x_click_item(list, list->topLevelItem(0)));
    bool asked = false;
    qt_when_modal([&](QWidget *box) {
        asked = true;
        QVERIFY(ui_x_keys({QStringLiteral("Return")}));   // Yes, the default
        Q_UNUSED(box);
    });
    QVERIFY(x_click_button(button_with(d, gui_text_ui_ex("BTN_DELETE"))));
    // Both are needed: the question was asked, and its answer queued a command for run_lines to
    // run.
    QTRY_VERIFY_WITH_TIMEOUT(asked && kbd_ring_count() > 0, 20000);
    run_lines();
    // An empty note1 also shows that "second" was not moved down into the freed number.
    QCOMPARE(QString::fromStdString(host_data_char("a", "note1")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == list, 20000);
    const QPointer<CVarNoteDlg> gone(d);
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!gone || !gone->isVisible(), 20000);
}

// The Properties pane's row that adds a dataset note opens the dialog on a
// new note, the keyboard focus in its text box.
void VlFocusPlaceXwmTest::notesAddRowStartsInTextBox()
{
    auto *pane = frame->findChild<CDataPropertyPane *>(QStringLiteral("MainPropertyPane"));
    QVERIFY(pane);
    // The pane starts locked: its lock button clicked opens it for edits.
    QToolButton *lock = nullptr;
    // There is no break, so the last tool bar that has actions decides, and its first action
    // supplies the button.
    for (QToolBar *bar : pane->findChildren<QToolBar *>())
        if (!bar->actions().isEmpty())
            lock = qobject_cast<QToolButton *>(bar->widgetForAction(bar->actions().first()));
    QVERIFY(lock);
    QVERIFY(ui_x_click(lock, lock->rect().center()));
    QTreeView *grid = pane->grid();
    // The row for adding a note is awaited after the unlocking click, before anything in the grid
    // is used.
    QTRY_VERIFY_WITH_TIMEOUT(pane->value_item(PROP_DATA_NOTE_ADD), 20000);
    QStandardItem *notes = pane->value_item(PROP_DATA_NOTES);
    QVERIFY(notes);
    // The item stands in the value column, while expansion and the arrow belong to column 0 of the
    // same row.
    const QModelIndex caption = notes->index().siblingAtColumn(0);
    grid->scrollTo(caption);
    QTRY_VERIFY_WITH_TIMEOUT(grid->visualRect(caption).isValid(), 20000);
    if (!grid->isExpanded(caption)) {
        // The row's arrow, left of its caption.
        const QRect r = grid->visualRect(caption);
        // Half an indentation left of the caption is the middle of the arrow's space: with the
        // caption at x 40 and an indentation of 20, the click lands at x 30.
        QVERIFY(ui_x_click(grid->viewport(), QPoint(r.left() - grid->indentation() / 2, r.center().y())));
        QTRY_VERIFY_WITH_TIMEOUT(grid->isExpanded(caption), 20000);
    }
    QStandardItem *add_row = pane->value_item(PROP_DATA_NOTE_ADD);
    QVERIFY(add_row);
    const QModelIndex at = add_row->index();
    grid->scrollTo(at);
    QTRY_VERIFY_WITH_TIMEOUT(grid->visualRect(at).isValid(), 20000);
    QVERIFY(ui_x_click(grid->viewport(), grid->visualRect(at).center()));
    QToolButton *dots = nullptr;
    // The lambda is called inside the macro's expression, so each retry searches again for the
    // "..." button, which is looked for after the click on the row's value cell.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (QToolButton *b : grid->viewport()->findChildren<QToolButton *>())
                if (b->text() == QLatin1String("...") && b->isVisible())
                    dots = b;
            return dots != nullptr;
        }(),
        20000);
    QVERIFY(ui_x_click(dots, dots->rect().center()));
    CVarNoteDlg *d = nullptr;
    // The owner is the pane here, not the main frame as in notesFocus.
    QTRY_VERIFY_WITH_TIMEOUT((d = gui_notes_dialog_of(pane)) && d->isVisible(), 20000);
    QVERIFY(QTest::qWaitForWindowActive(d, 20000));
    auto *text = d->findChild<QPlainTextEdit *>();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == text, 20000);
    const QPointer<CVarNoteDlg> gone(d);
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!gone || !gone->isVisible(), 20000);
    // Escape on the untouched new note must leave no command queued.
    QCOMPARE(kbd_ring_count(), (int64_t)0);
}

QTEST_MAIN(VlFocusPlaceXwmTest)
#include "vl_focus_place_xwm_test.moc"
