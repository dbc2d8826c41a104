// The Variables Manager keeps its state across the windows that disable it
// while they are open (on a real X server with a window manager, every
// click and key through xdotool): a row of the list clicked, the notes
// window or the value-label manager opened from the row's menu or from the
// panel's buttons and closed again with its Close button or Escape; the
// manager is the active window
// again with the keyboard focus where the user left it (the list, or the
// button) and the row still selected, so that the arrow keys go on moving
// in the list. The same after the print dialog that Ctrl+P opens, which
// preselects the selection when more than one row is selected. Pictures
// are kept.
#include <QtTest>

#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPointer>
#include <QPushButton>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"
#include "tests/qt/varmanage/vm_row_menu.h"

namespace {

CMainFrame *frame = nullptr;

CVariableEditor *manager() { return desktop_shown<CVariableEditor>(); }

QString name_of(QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
}

// Clicks the list's row (its name cell) through the X server.
bool x_click_row(CVariableEditorView *view, int row)
{
    const QRect cell = view->visualRect(view->model()->index(row, VM_COL_NAME));
    return ui_x_click(view->viewport(), cell.center());
}

}  // namespace

class VarManagerModesXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        frame = desktop_start_shown();
        QVERIFY(frame);
        QCOMPARE(qt_run("set obs 3"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
        QCOMPARE(qt_run("generate y = 2*_n"), 0);
        QCOMPARE(qt_run("generate z = 3"), 0);
        QCOMPARE(qt_run("generate w = 4"), 0);
        kbd_push_text("\xffvarmanage\r");
        qt_run_queued_lines();
        QTRY_VERIFY_WITH_TIMEOUT(manager(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(manager(), 20000));
        QVERIFY(QTest::qWaitForWindowActive(manager(), 20000));
    }

    // (the window that disables the manager, how it opens, how it closes)
    // -> the focus and the selection the manager shows afterwards.
    void focusAfterWindow_data()
    {
        QTest::addColumn<QString>("open");    // "notes-menu": the row's menu; "notes-button", "labels-button": the panel's
        QTest::addColumn<QString>("close");   // "button": Close clicked; "escape": Escape typed
        QTest::newRow("notes from the row menu, Close") << "notes-menu" << "button";
        QTest::newRow("notes from the row menu, Escape") << "notes-menu" << "escape";
        QTest::newRow("notes from the panel, Close") << "notes-button" << "button";
        QTest::newRow("value labels from the panel, Close") << "labels-button" << "button";
        QTest::newRow("value labels from the panel, Escape") << "labels-button" << "escape";
    }
    void focusAfterWindow()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        CVariableEditor *vm = manager();
        QVERIFY(vm);
        CVariableEditorView *view = vm->View();
        QVERIFY(QTest::qWaitForWindowActive(vm, 20000));
        QVERIFY(x_click_row(view, 1));
        QTRY_VERIFY_WITH_TIMEOUT(view->SelectedRows() == std::vector<int>{1}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == view, 20000);

        QWidget *was = view;
        if (open == QLatin1String("notes-menu")) {
            QVERIFY(vm_x_row_menu(view, 1, gui_text_menu("POPUP_MANAGE_NOTES_FOR_VAR").remove(QLatin1Char('&'))));
        } else {
            QPushButton *b = open == QLatin1String("notes-button") ? vm->Panel()->ManageNotesButton()
                                                                   : vm->Panel()->ManageLabelsButton();
            QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), 20000);
            QVERIFY(ui_x_click(b, b->rect().center()));
            was = b;
        }
        QWidget *other = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((other = QApplication::activeWindow()) && other != vm && other->isVisible(), 20000);
        if (open != QLatin1String("labels-button")) {
            auto *notes = qobject_cast<CVarNoteDlg *>(other);
            QVERIFY(notes);
            QCOMPARE(notes->Owner(), std::string("y"));
        } else {
            QVERIFY(other->inherits("CVLabelManageDlg"));
        }
        QVERIFY(!view->isEnabled());
        const QPointer<QWidget> gone(other);
        if (close == QLatin1String("escape")) {
            QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
        } else {
            QPushButton *c = nullptr;
            for (QPushButton *b : other->findChildren<QPushButton *>())
                if (b->text() == gui_text_ui_ex("BTN_CLOSE"))
                    c = b;
            QVERIFY(c);
            QVERIFY(ui_x_click(c, c->rect().center()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!gone || !gone->isVisible(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(vm->isActiveWindow() && view->isEnabled(), 20000);
        // The focus comes back to where the user was, not to the filter box.
        QTRY_VERIFY2_WITH_TIMEOUT(QApplication::focusWidget() == was, qPrintable(name_of(QApplication::focusWidget())),
                                  20000);
        QCOMPARE(view->SelectedRows(), std::vector<int>{1});
        qt_keep_picture(vm, QStringLiteral("var_manager_after_window.png"));
        if (was == view) {
            // The arrow keys go on in the list.
            QVERIFY(ui_x_keys({QStringLiteral("Down")}));
            QTRY_VERIFY_WITH_TIMEOUT(view->SelectedRows() == std::vector<int>{2}, 20000);
            QVERIFY(vm->FilterEdit()->text().isEmpty());
        }
    }

    // Ctrl+P typed in the list: the print dialog preselects the selection
    // exactly when more than one row is selected, the main window disabled
    // meanwhile; Escape closes it, and the focus is back in the list with the
    // rows still selected.
    void printDialog_data()
    {
        QTest::addColumn<int>("extra");   // -1: one row; else a second row Ctrl+clicked
        QTest::addColumn<bool>("selection");
        QTest::newRow("one row: all rows") << -1 << false;
        QTest::newRow("two rows: the selection") << 3 << true;
    }
    void printDialog()
    {
        QFETCH(int, extra);
        QFETCH(bool, selection);
        CVariableEditor *vm = manager();
        CVariableEditorView *view = vm->View();
        QVERIFY(QTest::qWaitForWindowActive(vm, 20000));
        QVERIFY(x_click_row(view, 1));
        std::vector<int> want{1};
        if (extra >= 0) {
            QVERIFY(ui_xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
            QVERIFY(x_click_row(view, extra));
            QVERIFY(ui_xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
            want.push_back(extra);
        }
        QTRY_VERIFY_WITH_TIMEOUT(view->SelectedRows() == want, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == view, 20000);
        bool seen = false, chose_selection = false, others_disabled = false;
        qt_when_modal([&](QWidget *dlg) {
            auto *pd = qobject_cast<QPrintDialog *>(dlg);
            if (!pd)
                return;
            seen = true;
            chose_selection = pd->printRange() == QAbstractPrintDialog::Selection;
            others_disabled = frame->centralWidget() && !frame->centralWidget()->isEnabled();
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QVERIFY(ui_x_keys({QStringLiteral("ctrl+p")}));
        QTRY_VERIFY_WITH_TIMEOUT(seen && !QApplication::activeModalWidget(), 20000);
        QCOMPARE(chose_selection, selection);
        // The main window was disabled while the dialog was up, and is again usable.
        QVERIFY(others_disabled);
        QTRY_VERIFY_WITH_TIMEOUT(frame->centralWidget()->isEnabled(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(vm->isActiveWindow(), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(QApplication::focusWidget() == view, qPrintable(name_of(QApplication::focusWidget())),
                                  20000);
        QCOMPARE(view->SelectedRows(), want);
    }
};

QTEST_MAIN(VarManagerModesXwmTest)
#include "var_manager_modes_xwm_test.moc"
