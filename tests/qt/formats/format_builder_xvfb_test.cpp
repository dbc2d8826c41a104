// The format builder and the notes dialog on a real X server, opened from
// the Variables Manager's panel over the main window: the builder's
// choices become the panel's format, applied as a format line that the
// kernel runs; the notes dialog, while open, keeps the other windows
// disabled, submits a typed note as one line, and shows it after the run.
#include <QtTest>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QTreeWidget>

#include <cstdlib>
#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/formats/format_dlgs.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/services/gui_services.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

void run_queued_lines()
{
    qt_run_queued_lines([] {
        host_review_command_done(interp.last_rc);
        gui_refresh_after_command();
    });
}

}  // namespace

class FormatBuilderXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "korva-gui", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        gui_services_install();
        varmgr_install();
        gui_notes_install();
    }
    void builderAndNotesFromVariablesManager();
};

void FormatBuilderXvfbTest::builderAndNotesFromVariablesManager()
{
    CMainFrame *f = main_frame_create();
    QVERIFY(f);
    f->resize(1200, 800);
    app_link.prepare_startup(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    app_link.focus_startup(f);
    auto type_line = [f](const QString &line) {
        f->GetCommandWindow()->setFocus();
        QTest::keyClicks(f->GetCommandWindow(), line);
        QTest::keyClick(f->GetCommandWindow(), Qt::Key_Return);
        run_queued_lines();
        QCoreApplication::processEvents();
    };
    type_line(QStringLiteral("set obs 3"));
    type_line(QStringLiteral("generate price = 1234.5*_n"));
    type_line(QStringLiteral("varmanage"));
    CVariableEditor *w = gui_find_varmgr();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CVariableEditorView *list = w->View();
    const QRect cell = list->visualRect(list->Model()->index(0, VM_COL_NAME));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    CVarPropDlg *panel = w->Panel();
    QTRY_VERIFY(panel->CreateButton()->isEnabled());

    // The builder: fixed, 10 digits, 2 decimals, commas.
    QString started, composed;
    qt_when_modal([&started, &composed](QWidget *m) {
        auto *d = qobject_cast<CVarPropFormatDlg *>(m);
        if (!d) {
            m->close();
            return;
        }
        started = d->Result();
        ui_press_shown(d->Fixed());
        d->Width()->setValue(10);
        d->Decimals()->setValue(2);
        ui_press_shown(d->Commas());
        d->repaint();
        QCoreApplication::processEvents();
        qt_keep_picture(d, QStringLiteral("format_builder.png"));
        composed = d->Result();
        d->accept();
    });
    QTest::mouseClick(panel->CreateButton(), Qt::LeftButton);
    QCOMPARE(started, QStringLiteral("%9.0g"));
    QCOMPARE(composed, QStringLiteral("%10.2fc"));
    QCOMPARE(panel->FormatEdit()->text(), QStringLiteral("%10.2fc"));
    // The main window is disabled through its contents, the Variables
    // Manager as a whole; after the builder both are enabled again.
    QVERIFY(f->centralWidget());
    QVERIFY(f->centralWidget()->isEnabled() && w->isEnabled());
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    run_queued_lines();
    QCoreApplication::processEvents();
    QCOMPARE(QString::fromStdString(list->Model()->Text(0, VM_COL_FORMAT)), QStringLiteral("%10.2fc"));

    // The notes dialog from the panel: modeless, the other windows off.
    QTest::mouseClick(panel->ManageNotesButton(), Qt::LeftButton);
    CVarNoteDlg *notes = gui_notes_dialog_of(w);
    QVERIFY(notes);
    QVERIFY(QTest::qWaitForWindowExposed(notes));
    QVERIFY(notes->isEnabled());
    QVERIFY(!f->centralWidget()->isEnabled());
    QCOMPARE(notes->Owner(), std::string("price"));
    QVERIFY(ui_press_shown(notes->AddButton()));
    notes->TextBox()->setFocus();
    QTest::keyClicks(notes->TextBox(), QStringLiteral("checked by hand"));
    QTest::keyClick(notes->TextBox(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(notes->TextBox(), QStringLiteral("drop _all"));
    QTest::keyClick(notes->TextBox(), Qt::Key_Return);
    run_queued_lines();
    QCoreApplication::processEvents();
    char buf[128];
    char_get_copy("price", "note1", buf, sizeof buf);
    // The note keeps its line break; the list shows it as a blank.
    QCOMPARE(std::string(buf), std::string("checked by hand\ndrop _all"));
    QCOMPARE(list->Model()->Shown(), 1);
    QCOMPARE(notes->List()->topLevelItemCount(), 1);
    QCOMPARE(notes->List()->topLevelItem(0)->text(1), QStringLiteral("checked by hand drop _all"));
    // The new note is stored; the keyboard goes to Add for the next one
    // (the dialog's focus widget: whether the X server has made the window
    // active yet is another matter on a loaded machine without a window
    // manager).
    QCOMPARE(notes->List()->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(notes->focusWidget() == notes->AddButton(), 20000);
    notes->repaint();
    QCoreApplication::processEvents();
    qt_keep_picture(notes, QStringLiteral("notes_dialog.png"));
    notes->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f->centralWidget()->isEnabled() && w->isEnabled());
    w->close();
    main_frame_destroy();
}

QTEST_MAIN(FormatBuilderXvfbTest)
#include "format_builder_xvfb_test.moc"
