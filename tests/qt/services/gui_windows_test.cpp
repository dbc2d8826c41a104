// The window services for the kernel: without a main frame each answers as
// the program does without one; with a main window the panes, the focus,
// the base title, the variables-window target and the hooks of the windows
// that fill them.
#include <QtTest>

#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>

#include <cstring>
#include <string>

#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/panes/review_model.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "tests/qt/qt_test_util.h"

namespace {
// Counts the calls that reach the modal_windows hook. It lives outside the test class because the
// hook is a lambda that captures nothing.
int modal_calls = 0;
// What the load_prefs_set hook returns for the set named "kept"; any other name gives 111.
int prefs_answer = 0;
}  // namespace

// The slots run in declared order in one process and share app_link.main_frame and gui_frame_ops,
// so a test that sets either one clears it again at its end.
class GuiWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // When this check fails, Qt Test runs none of the test slots.
    void initTestCase() { QVERIFY(qt_kernel_start()); }
    void withoutMainFrame();
    void panesAndFocus();
    void hooksOfTheFrame();
    void baseTitle();
    void reviewCapacity();
};

void GuiWindowsTest::withoutMainFrame()
{
    app_link.main_frame = nullptr;
    // This hook would answer 0, so the 1 expected below shows that the missing main frame decides
    // the result, not the hook.
    gui_frame_ops.load_prefs_set = [](const char *) { return 0; };
    QCOMPARE(gui_window_prefs_load("mine"), 1);   // no main frame
    QCOMPARE(gui_window_prefs_load(nullptr), 1);
    // From here on neither a frame nor a hook is present.
    gui_frame_ops = gui_frame_ops_t{};
    QVERIFY(gui_graph_window_open(1, nullptr, "g", nullptr) == nullptr);
    QVERIFY(gui_doedit_open_file("/tmp/p.kproj", "/tmp", 0) == nullptr);
    QVERIFY(gui_graph_frame_next_view(nullptr, 0) == nullptr);
    QVERIFY(!gui_is_graph_editor(nullptr));
    QVERIFY(gui_editor_frame_of(nullptr) == nullptr);
    unsigned char rec[GUI_VW_TARGET_BYTES] = {7};
    gui_main_set_vw_target(rec);
    QVERIFY(gui_main_vw_target() == nullptr);   // kept by the main frame only
    // Nothing else happens, and nothing crashes.
    gui_focus_command_window();
    gui_show_pane_of(nullptr);
    gui_modal_windows(nullptr, 1, 1);
    gui_disable_dialog_parent(nullptr, 1);
    gui_import_excel_dialog();
    gui_import_haver_dialog();
    gui_doedit_apply_settings();
    gui_doedit_reapply_all();
}

// The two docks are built alike except for object name and dock area, and the services must bring
// up pane60001 but leave pane61000 hidden.
void GuiWindowsTest::panesAndFocus()
{
    QMainWindow frame;
    app_link.main_frame = &frame;
    auto *command = new QDockWidget(&frame);
    command->setObjectName(QStringLiteral("pane60001"));
    auto *edit = new QLineEdit(command);
    command->setWidget(edit);
    frame.addDockWidget(Qt::BottomDockWidgetArea, command);
    auto *other = new QDockWidget(&frame);
    other->setObjectName(QStringLiteral("pane61000"));
    auto *inner = new QLineEdit(other);
    other->setWidget(inner);
    frame.addDockWidget(Qt::LeftDockWidgetArea, other);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Both start hidden, so a pane seen afterwards was shown by the service under test.
    command->hide();
    other->hide();
    gui_focus_command_window();
    QVERIFY(command->isVisible());
    // Focus may arrive only once events have been handled, so this check retries while the one for
    // visibility does not.
    QTRY_VERIFY(edit->hasFocus());
    command->hide();
    gui_show_pane_of(edit);
    QVERIFY(command->isVisible());
    gui_show_pane_of(inner);   // not one of the three panes
    QVERIFY(!other->isVisible());

    unsigned char rec[GUI_VW_TARGET_BYTES];
    // Each byte holds its index modulo 256, so byte 343 holds 87 and the check on it covers the
    // part of the record beyond the first 256 bytes.
    for (int i = 0; i < GUI_VW_TARGET_BYTES; ++i)
        rec[i] = (unsigned char)i;
    gui_main_set_vw_target(rec);
    rec[0] = 99;   // a copy is kept
    QVERIFY(gui_main_vw_target() != nullptr);
    QCOMPARE(static_cast<const unsigned char *>(gui_main_vw_target())[0], (unsigned char)0);
    QCOMPARE(static_cast<const unsigned char *>(gui_main_vw_target())[343], (unsigned char)(343 % 256));
    gui_main_set_vw_target(nullptr);
    QVERIFY(gui_main_vw_target() == nullptr);
    // The frame is local to this test, so the shared pointer is cleared before the frame is
    // destroyed.
    app_link.main_frame = nullptr;
}

void GuiWindowsTest::hooksOfTheFrame()
{
    QMainWindow frame;
    app_link.main_frame = &frame;
    // A frame without the hook gives the same 1 as no frame at all.
    QCOMPARE(gui_window_prefs_load("mine"), 1);   // no window can load a set yet
    gui_frame_ops.load_prefs_set = [](const char *name) { return std::strcmp(name, "kept") == 0 ? prefs_answer : 111; };
    prefs_answer = 0;
    QCOMPARE(gui_window_prefs_load("kept"), 0);
    QCOMPARE(gui_window_prefs_load("gone"), 111);
    // The hook would return 111 for an empty name, so 1 shows that the service answers without its
    // result.
    QCOMPARE(gui_window_prefs_load(""), 1);
    gui_frame_ops.modal_windows = [](QWidget *, int, int) { ++modal_calls; };
    gui_modal_windows(&frame, 1, 0);
    gui_modal_windows(&frame, 0, 0);
    QCOMPARE(modal_calls, 2);
    // The editor frame that holds a window, graph editors before builders.
    QWidget graph, builder;
    // The chain is deep, in_graph, graph: the lookup has to climb two parents to reach the editor
    // frame.
    QWidget *in_graph = new QWidget(&graph);
    QWidget *deep = new QWidget(in_graph);
    QWidget *in_builder = new QWidget(&builder);
    // Static, so that the lambdas below can use them without a capture.
    static QWidget *graph_frame = &graph, *builder_frame = &builder;
    gui_frame_ops.is_graph_editor = [](QWidget *w) { return w == graph_frame; };
    gui_frame_ops.is_sem_builder = [](QWidget *w) { return w == builder_frame; };
    QCOMPARE(gui_editor_frame_of(deep), &graph);
    QCOMPARE(gui_editor_frame_of(in_builder), &builder);
    // The main frame matches neither hook and has no parent, so the result is null.
    QVERIFY(gui_editor_frame_of(&frame) == nullptr);
    gui_frame_ops = gui_frame_ops_t{};
    app_link.main_frame = nullptr;
}

void GuiWindowsTest::baseTitle()
{
    // Sets up the base title, to which gui_set_main_title later adds " - " and the file name.
    gui_init_main_title();
    // This test program is the only copy of itself: no number in front.
    QCOMPARE(gui_main_base_title(), std::string("Korva/VX 15.1"));
    QMainWindow frame;
    app_link.main_frame = &frame;
    gui_set_main_title("auto.dta");
    QCOMPARE(frame.windowTitle(), QStringLiteral("Korva/VX 15.1 - auto.dta"));
    app_link.main_frame = nullptr;
}

void GuiWindowsTest::reviewCapacity()
{
    ReviewModel *m = review_model_create();
    // gui_review_set_max_entries takes no argument, so the model has to be attached for the new
    // limit to reach it.
    review_model_attach(m, nullptr);
    // perm_settings is shared by the whole process, so the old limit is put back after the check.
    const uint32_t saved = perm_settings.reventries;
    perm_settings.reventries = 12;
    gui_review_set_max_entries();
    QCOMPARE(m->cb.capacity(m), 12);
    perm_settings.reventries = saved;
    // Detached before it is destroyed, so that the services keep no pointer to a dead model.
    review_model_attach(nullptr, nullptr);
    m->cb.destroy(&m);
}

QTEST_MAIN(GuiWindowsTest)
#include "gui_windows_test.moc"
