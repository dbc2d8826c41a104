// The Variables Manager's kept preferences as a user meets them (a real X
// server with a window manager): the Label column widened by dragging its
// header's edge and the window moved, the window closed with the window
// manager's close box, varmanage typed again; the window comes back where
// it was with the column as wide as it was left, and the settings hold both.
#include <QtTest>

#include <QHeaderView>

#include "platform/settings_store.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"

namespace {

CVariableEditor *manager() { return desktop_shown<CVariableEditor>(); }

CVariableEditor *open_manager()
{
    kbd_push_text("\xffvarmanage\r");
    qt_run_queued_lines();
    CVariableEditor *vm = nullptr;
    QTest::qWaitFor([&] { return (vm = manager()) && vm->isActiveWindow(); }, 20000);
    return vm && QTest::qWaitForWindowExposed(vm, 20000) ? vm : nullptr;
}

// Drags the right edge of the header's section by dx with the X pointer.
bool x_drag_section_edge(QHeaderView *h, int section, int dx)
{
    const QPoint edge(h->sectionViewportPosition(section) + h->sectionSize(section) - 1, h->height() / 2);
    const QPoint from = h->viewport()->mapToGlobal(edge), to = from + QPoint(dx, 0);
    auto move = [](QPoint p) { return ui_x_pointer_to(p); };
    if (!move(from) || !ui_xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    const bool moved = move(from + QPoint(dx / 2, 0)) && move(to);
    return ui_xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) && moved;
}

}  // namespace

class VarManagerPrefsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void keptAcrossClosing()
    {
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        CMainFrame *frame = desktop_start_shown();
        QVERIFY(frame);
        QCOMPARE(qt_run("set obs 2"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
        QCOMPARE(qt_run("generate y = 2"), 0);
        CVariableEditor *vm = open_manager();
        QVERIFY(vm);
        QHeaderView *h = vm->View()->header();
        const int before = h->sectionSize(VM_COL_LABEL);
        QVERIFY(x_drag_section_edge(h, VM_COL_LABEL, 60));
        QTRY_VERIFY_WITH_TIMEOUT(h->sectionSize(VM_COL_LABEL) > before + 30, 20000);
        const int widened = h->sectionSize(VM_COL_LABEL);
        // The window moved: its title bar dragged.
        int left = 0, right = 0, top = 0;
        QVERIFY(QTest::qWaitFor([&] { return ui_x_frame_extents(vm, &left, &right, &top); }, 20000));
        const QRect g = vm->geometry();
        const QPoint grip(g.left() + g.width() / 3, g.top() - top / 2);
        QVERIFY(ui_x_pointer_to(grip));
        QVERIFY(ui_xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(ui_x_pointer_to(grip + QPoint(20, 15)));
        QVERIFY(ui_x_pointer_to(grip + QPoint(40, 30)));
        QVERIFY(ui_xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(vm->geometry().topLeft() == g.topLeft() + QPoint(40, 30), 20000);
        const QRect moved = vm->geometry();

        // Closed by its close box, opened again.
        const QPointer<CVariableEditor> first(vm);
        QVERIFY(ui_x_click_close_box(vm));
        QTRY_VERIFY_WITH_TIMEOUT(!first, 20000);
        // Closing wrote both into the window's section.
        for (const char *value : {"WinPlacement", "VarManageCtrlState"}) {
            std::string kept;
            QVERIFY2(settings_get("VariableManager", value, kept) == 0 && !kept.empty(), value);
        }
        vm = open_manager();
        QVERIFY(vm);
        QTRY_VERIFY_WITH_TIMEOUT(vm->geometry() == moved, 20000);
        QCOMPARE(vm->View()->header()->sectionSize(VM_COL_LABEL), widened);
        qt_keep_picture(vm, QStringLiteral("var_manager_reopened.png"));
        vm->close();
    }
};

QTEST_MAIN(VarManagerPrefsXwmTest)
#include "var_manager_prefs_xwm_test.moc"
