// The desktop's save questions answered by closing them instead of with a
// button, on Xvfb with a window manager: each window is closed as a user
// closes it (the close box of its frame clicked through the X server)
// while it holds unsaved changes, and its question is closed again by the
// close box the window manager drew on it, or by Escape typed through the
// server, or it ends without any button pressed (as when the program
// closes it). Closing a question without an answer is Cancel: the window
// stays open and keeps its changes.
#include <QtTest>

#include <unistd.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabBar>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/java/jvm.h"
#include "kernel/java/proj_model.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_view.h"
#include "ui/projmanager/project_manager.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_view.h"

namespace {

CMainFrame *frame = nullptr;

// How a question is closed without a button: its close box or Escape, as
// a user closes it, or ended by the program with no button pressed.
void close_question(QWidget *box, const QString &how)
{
    ui_x_activate(box);
    QTest::qWait(100);
    if (how == QLatin1String("close box"))
        ui_x_click_close_box(box);
    else if (how == QLatin1String("Escape"))
        ui_x_keys({QStringLiteral("Escape")});
    else if (auto *d = qobject_cast<QDialog *>(box))
        d->reject();
}

// A window with unsaved changes, as a user leaves it: its top-level
// window, and a check that the changes are still there.
struct changed_window {
    QWidget *window = nullptr;
    std::function<bool()> still_changed;
    std::function<void()> discard;   // drops the changes and closes the window
};

// Closes a do-file editor without its questions: its documents marked
// unchanged, its project closed as it is.
void discard_doedit(QPointer<CDoEditor> ed)
{
    if (!ed)
        return;
    for (int i = 0; i < ed->ChildCount(); ++i)
        if (DoEditView *v = ed->Child(i); v && v->Document())
            v->Document()->SetModifiedFlag(false);
    if (ed->projectPane())
        ed->projectPane()->CloseProject(true);
    ed->close();
    QTRY_VERIFY(!ed || !ed->isVisible());
}

changed_window doedit_with_typing()
{
    changed_window c;
    qt_run_typed("doedit");
    auto *ed = desktop_shown<CDoEditor>();
    if (!ed || !ed->ActiveView())
        return c;
    DoEditView *v = ed->ActiveView();
    ed->activateWindow();
    QTest::qWaitForWindowActive(ed);
    ui_x_click(v->viewport(), QPoint(40, 20));
    ui_x_keys({QStringLiteral("k"), QStringLiteral("e"), QStringLiteral("e"), QStringLiteral("p")});
    c.window = ed;
    c.discard = [e = QPointer<CDoEditor>(ed)] { discard_doedit(e); };
    QPointer<DoEditView> view(v);
    c.still_changed = [view] {
        return view && view->Document() && view->Document()->IsModified() && view->text().contains("keep");
    };
    return c;
}

// A do-file editor whose project has a new group that is not saved.
changed_window project_with_new_group()
{
    changed_window c;
    char b[5286];
    if (access(jvm_dll_path(b, sizeof b), R_OK) != 0)
        return c;
    qt_run_typed("doedit");
    auto *ed = desktop_shown<CDoEditor>();
    CKrProjectManager *pane = ed ? ed->projectPane() : nullptr;
    if (!pane)
        return c;
    const QString path = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) +
                         QStringLiteral("/p%1.krpr").arg(QDateTime::currentMSecsSinceEpoch());
    if (pane->NewProject(path) != 0 || !pane->project)
        return c;
    pane->project->AddNewGroup(0, "Unsaved group");
    pane->RefreshTree();
    c.window = ed;
    c.discard = [e = QPointer<CDoEditor>(ed)] { discard_doedit(e); };
    QPointer<CKrProjectManager> p(pane);
    c.still_changed = [p] { return p && p->project && java_projects_isDirty(p->project->id) > 0; };
    return c;
}

// A path diagram of two boxes in a builder window, marked as changed.
changed_window sem_diagram_changed()
{
    changed_window c;
    gr_device *dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 3, "b");
    if (!dev)
        return c;
    gr_set_rgb(dev, 4, 0, 0, 0);
    gr_line_commit(dev);
    gr_object_begin(dev, SEM_KIND_BOX, -1, -1);
    gr_rectangle(dev, 4000, 6000, 12000, 14000);
    gr_object_end(dev);
    gr_op_close(dev);
    SemBuilderView *v = gui_sem_view_by_handle(dev);
    SemBuilderFrame *f = v ? sem_frame_of(v) : nullptr;
    if (!f)
        return c;
    f->show();
    QTest::qWaitForWindowExposed(f);
    dev->sem.dirty = 1;
    c.window = f;
    c.discard = [dev, f = QPointer<SemBuilderFrame>(f)] {
        dev->sem.dirty = 0;
        if (f)
            f->close();
    };
    c.still_changed = [dev] { return gui_sem_view_by_handle(dev) && dev->sem.dirty == 1; };
    return c;
}

}  // namespace

class SaveQuestionsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void closedQuestionIsCancel_data();
    void closedQuestionIsCancel();
};

void SaveQuestionsXwmTest::closedQuestionIsCancel_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("closer");
    QTest::addColumn<QString>("how");
    const char *rows[][2] = {{"do-file editor", "frame"},
                             {"do-file editor", "tab"},
                             {"project manager", "frame"},
                             {"SEM Builder", "frame"}};
    for (const auto &r : rows)
        for (const char *how : {"close box", "Escape", "no answer"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2, %3").arg(r[0], r[1], how))) << r[0] << r[1] << how;
}

void SaveQuestionsXwmTest::closedQuestionIsCancel()
{
    QFETCH(QString, window);
    QFETCH(QString, closer);
    QFETCH(QString, how);
    changed_window c;
    if (window == QLatin1String("do-file editor"))
        c = doedit_with_typing();
    else if (window == QLatin1String("SEM Builder"))
        c = sem_diagram_changed();
    else if (window == QLatin1String("project manager"))
        c = project_with_new_group();
    if (!c.window && window == QLatin1String("project manager"))
        QSKIP("no Java runtime for the project manager");
    QVERIFY2(c.window, qPrintable(window + QStringLiteral(" could not be made")));
    // Whatever the row finds, the next one starts without this window.
    struct at_end {
        std::function<void()> f;
        ~at_end() { f(); }
    } discard{c.discard};
    QVERIFY2(c.still_changed(), "the window holds no change");
    QPointer<QWidget> w(c.window);
    w->raise();
    w->activateWindow();
    QTRY_VERIFY(w->isActiveWindow());
    // The window manager has framed the window, as the X server tells (Qt's
    // own frame geometry may follow much later on a loaded machine).
    int frame_left = 0, frame_right = 0, frame_top = 0;
    QTRY_VERIFY(ui_x_frame_extents(w, &frame_left, &frame_right, &frame_top));
    QTest::qWait(200);

    QString asked;
    qt_when_modal([&](QWidget *box) {
        asked = desktop_window_name(box);
        if (auto *mb = qobject_cast<QMessageBox *>(box))
            asked += QStringLiteral(" ") + mb->text();
        qt_keep_picture(box, QStringLiteral("save_question.png"));
        close_question(box, how);
    });
    if (closer == QLatin1String("tab")) {
        // The close button on the document's tab.
        auto *ed = qobject_cast<CDoEditor *>(w.data());
        QTabBar *bar = ed ? ed->tabClient()->tabBar() : nullptr;
        QWidget *b = bar ? bar->tabButton(bar->currentIndex(), QTabBar::RightSide) : nullptr;
        QVERIFY(b);
        QVERIFY(ui_x_click(b, QPoint(b->width() / 2, b->height() / 2)));
    } else {
        QVERIFY(ui_x_click_close_box(w));
    }
    // The question comes once the close reaches the window.
    QTRY_VERIFY2_WITH_TIMEOUT(!asked.isEmpty(), "no question was asked", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QTest::qWait(200);
    QVERIFY2(w && w->isVisible(), qPrintable(QStringLiteral("the window went after: ") + asked));
    QVERIFY2(c.still_changed(), qPrintable(QStringLiteral("the changes went after: ") + asked));
}

QTEST_MAIN(SaveQuestionsXwmTest)
#include "save_questions_xwm_test.moc"
