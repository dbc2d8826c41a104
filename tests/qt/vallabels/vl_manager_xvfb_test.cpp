// The value-label manager on a real X server: opened from the Variables
// Manager's panel, a set of two values defined in the set editor by
// typing, the label define line echoed in the Results and run, and the
// manager's tree showing the new set after the refresh.
#include <QtTest>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>
#include <string>

#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/results_frame.h"
#include "ui/services/gui_services.h"
#include "ui/textwin/text_window.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/vallabels/vl_values_dlg.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

// Stands in for the command loop: the callback first reports the last return code to the host,
// then refreshes the windows. It is needed after typed lines and after the set editor's OK.
void run_queued_lines()
{
    qt_run_queued_lines([] {
        host_review_command_done(interp.last_rc);
        gui_refresh_after_command();
    });
}

// Callers count lines from 1. A line without a record gives an empty string, and the text is
// copied by its stated length, not up to a terminator.
std::string line_text(TextWindow *w, int32_t n)
{
    const uint8_t *r = textwin_line(w->record(), n);
    return r ? std::string(kmcl_line_text(r), (size_t)kmcl_line_text_length(r)) : std::string();
}

}  // namespace

class VlManagerXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before kernel_init so that the kernel starts with the build directory as its home;
        // the 1 replaces a value already in the environment.
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        // Static storage keeps the arguments alive after this function returns. The count passed
        // is 2, without the closing null.
        static char arg0[] = "korva-gui", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        gui_services_install();
        varmgr_install();
        vlabel_install();
    }
    void defineSetFromVariablesManager();
};

void VlManagerXvfbTest::defineSetFromVariablesManager()
{
    CMainFrame *f = main_frame_create();
    QVERIFY(f);
    f->resize(1200, 800);
    // Startup has two halves around the first exposure: preparation before the wait, focus after
    // it.
    app_link.prepare_startup(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    app_link.focus_startup(f);

    // The events go directly to the command window. The queued line is run before the lambda
    // returns, so the next line typed finds its effects in place.
    auto type_line = [f](const QString &line) {
        f->GetCommandWindow()->setFocus();
        QTest::keyClicks(f->GetCommandWindow(), line);
        QTest::keyClick(f->GetCommandWindow(), Qt::Key_Return);
        run_queued_lines();
        QCoreApplication::processEvents();
    };
    type_line(QStringLiteral("set obs 3"));
    type_line(QStringLiteral("generate sex = _n"));
    type_line(QStringLiteral("varmanage"));
    CVariableEditor *w = gui_find_varmgr();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CVariableEditorView *list = w->View();
    // A variable must be selected before the panel's Manage button becomes enabled, which the wait
    // below checks.
    const QRect cell = list->visualRect(list->Model()->index(0, VM_COL_NAME));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTRY_VERIFY(w->Panel()->ManageLabelsButton()->isEnabled());

    // The panel's Manage button opens the manager over the Variables Manager.
    QTest::mouseClick(w->Panel()->ManageLabelsButton(), Qt::LeftButton);
    CVLabelManageDlg *m = gui_vlabel_manager_of(w);
    QVERIFY(m);
    QVERIFY(QTest::qWaitForWindowExposed(m));
    // Starting from an empty list makes the single row found at the end the work of this test.
    QCOMPARE(m->List()->topLevelItemCount(), 0);
    QCoreApplication::processEvents();
    qt_keep_picture(m, QStringLiteral("vlabel_manager_empty.png"));

    // Create Label: the name, then two values typed and entered one after
    // another (Enter presses Add), then OK.
    bool typed = false;
    // Registered before the click on Create Label, because the editor is modal and has to be
    // filled in while it is open.
    qt_when_modal([&](QWidget *dw) {
        auto *d = qobject_cast<CVLabelValuesDlg *>(dw);
        if (!d) {
            dw->close();
            return;
        }
        QTest::qWaitForWindowExposed(d);
        QTest::keyClicks(d->NameBox(), QStringLiteral("sexlbl"));
        QTest::mouseClick(d->ValueBox(), Qt::LeftButton);
        QTest::keyClicks(d->ValueBox(), QStringLiteral("1"));
        QTest::mouseClick(d->TextBox(), Qt::LeftButton);
        QTest::keyClicks(d->TextBox(), QStringLiteral("Male"));
        QTest::keyClick(d->TextBox(), Qt::Key_Return);
        // The boxes are not cleared here, so this relies on Add having made them ready for new
        // input. Otherwise the value would read 12 and the text MaleFemale.
        QTest::keyClicks(d->ValueBox(), QStringLiteral("2"));
        QTest::mouseClick(d->TextBox(), Qt::LeftButton);
        QTest::keyClicks(d->TextBox(), QStringLiteral("Female"));
        QTest::keyClick(d->TextBox(), Qt::Key_Return);
        d->repaint();
        QCoreApplication::processEvents();
        qt_keep_picture(d, QStringLiteral("vlabel_set_editor.png"));
        // Two values entered give three top-level rows. The result is kept and checked after the
        // dialog has closed.
        typed = d->List()->topLevelItemCount() == 3;
        d->accept();
    });
    // This relies on the click returning after the modal editor has closed, so typed can be
    // checked at once. The define command is still queued then and is run below.
    QTest::mouseClick(m->Button(VLM_CREATE_LABEL), Qt::LeftButton);
    QVERIFY(typed);
    run_queued_lines();
    QCoreApplication::processEvents();

    // Echoed like a typed line, run, and shown in the tree.
    auto *text = qobject_cast<TextWindow *>(f->GetResultsView()->TextWindow());
    QVERIFY(text);
    bool echoed = false;
    // total is itself a valid line number, hence the inclusive bound. The whole line must match,
    // with its leading dot and space.
    for (int32_t n = 1; n <= text->record()->total; ++n)
        echoed = echoed || line_text(text, n) == ". label define sexlbl 1 \"Male\" 2 \"Female\"";
    QVERIFY(echoed);
    // The kernel's own store is checked as well as the window, which tells a command that ran from
    // one that was merely echoed.
    const vlab_set *set = vlab_find("sexlbl");
    QVERIFY(set && set->n == 2);
    QCOMPARE(m->List()->topLevelItemCount(), 1);
    QTreeWidgetItem *row = m->List()->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("sexlbl"));
    row->setExpanded(true);
    QCOMPARE(row->child(0)->text(0), QStringLiteral("1 -- Male"));
    QCOMPARE(row->child(1)->text(0), QStringLiteral("2 -- Female"));
    m->raise();
    m->repaint();
    QCoreApplication::processEvents();
    qt_keep_picture(m, QStringLiteral("vlabel_manager.png"));

    // Close gives the other windows back.
    QTest::keyClick(m, Qt::Key_Escape);
    // A deletion requested through deleteLater is a posted event that processEvents may leave
    // waiting, so it is delivered explicitly before the lookup must give null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gui_vlabel_manager_of(w));
    QVERIFY(w->isEnabled());
    // The Variables Manager is closed before the main frame is destroyed.
    w->close();
    main_frame_destroy();
}

QTEST_MAIN(VlManagerXvfbTest)
#include "vl_manager_xvfb_test.moc"
