// The Variables Manager on a real X server: varmanage typed into the main
// window's Command window opens it; a variable selected in the list and a
// label typed into the panel and entered become a label variable line,
// echoed in the Results and run by the shipped label program, and the
// refresh after it shows the new label in the list.
#include <QtTest>

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>
#include <string>

#include "kernel/data/store/varname.h"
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

std::string line_text(TextWindow *w, int32_t n)
{
    const uint8_t *r = textwin_line(w->record(), n);
    return r ? std::string(kmcl_line_text(r), (size_t)kmcl_line_text_length(r)) : std::string();
}

}  // namespace

class VarManagerXvfbTest : public QObject {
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
    }
    void typedLabelRunsAndShows();
};

void VarManagerXvfbTest::typedLabelRunsAndShows()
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
    type_line(QStringLiteral("generate price = _n"));
    type_line(QStringLiteral("generate weight = 2*_n"));
    type_line(QStringLiteral("varmanage"));
    CVariableEditor *w = gui_find_varmgr();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CVariableEditorView *list = w->View();
    QCOMPARE(list->Model()->Shown(), 2);

    // Select weight with the mouse, type the label, press Enter.
    const QRect cell = list->visualRect(list->Model()->index(1, VM_COL_NAME));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(list->SelectedRows(), std::vector<int>{1});
    QLineEdit *label = w->Panel()->LabelEdit();
    QTRY_VERIFY(label->isEnabled());
    label->setFocus();
    QTest::keyClicks(label, QStringLiteral("Weight in kg"));
    QTest::keyClick(label, Qt::Key_Return);
    run_queued_lines();
    QCoreApplication::processEvents();

    // Echoed in the Results like a typed line, and run.
    auto *text = qobject_cast<TextWindow *>(f->GetResultsView()->TextWindow());
    QVERIFY(text);
    bool echoed = false;
    for (int32_t n = 1; n <= text->record()->total; ++n)
        echoed = echoed || line_text(text, n) == ". label variable weight \"Weight in kg\"";
    QVERIFY(echoed);
    char buf[VARLAB_BUF_SIZE] = {};
    var_label_get_n(varname_find_exact("weight"), buf, (int)sizeof buf);
    QCOMPARE(std::string(buf), std::string("Weight in kg"));
    // The list and the panel show the new label; the row stays selected.
    QCOMPARE(list->Model()->data(list->Model()->index(1, VM_COL_LABEL), Qt::DisplayRole).toString(),
             QStringLiteral("Weight in kg"));
    QCOMPARE(list->SelectedRows(), std::vector<int>{1});
    QVERIFY(!w->Panel()->IsChanged());
    w->raise();
    w->repaint();
    QCoreApplication::processEvents();
    qt_keep_picture(w, QStringLiteral("varmanage_label.png"));
    qt_keep_picture(f, QStringLiteral("varmanage_results.png"));
    w->close();
    main_frame_destroy();
}

QTEST_MAIN(VarManagerXvfbTest)
#include "var_manager_xvfb_test.moc"
