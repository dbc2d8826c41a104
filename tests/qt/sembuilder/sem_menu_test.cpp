// The SEM Builder's menus on the offscreen platform: what each File, Edit,
// Object, View, Help, Estimation and Settings command sends or opens and
// when it is enabled, the group box, the details pane filled through the
// bridge, and the text dialog with its line breaks.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <string>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/panes/recent_list.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/sembuilder/sem_menu_cmds.h"
#include "ui/sembuilder/sem_property_pane.h"
#include "ui/sembuilder/sem_text_dialog.h"

namespace {

// What the commands handed on: dialogs opened, help topics, addresses.
struct opened_dialog {
    std::string name, instance, args;
    bool flag;
    QWidget *owner;
};
std::vector<opened_dialog> dialogs;
std::vector<int> topics;
std::vector<QUrl> urls;
int prints = 0, copies = 0;
std::vector<file_dialog_request> requests;
std::vector<std::string> chosen;
int chosen_filter = 1;
QString boxed;

void install_recorders()
{
    sem_menu_hooks.open_dialog = [](const char *n, const char *i, bool f, const char *a, QWidget *o) {
        dialogs.push_back({n, i, a, f, o});
        return 0;
    };
    sem_menu_hooks.help_topic = [](int id) {
        topics.push_back(id);
        return true;
    };
    sem_menu_hooks.open_url = [](const QUrl &u) {
        urls.push_back(u);
        return true;
    };
    sem_menu_hooks.print = [](gr_device *) { ++prints; };
    sem_menu_hooks.copy = [](gr_device *) { ++copies; };
    file_dialog_hooks.choose = [](const file_dialog_request &r, file_dialog_answer *a) {
        requests.push_back(r);
        if (chosen.empty()) return;
        a->accepted = true;
        a->paths = chosen;
        a->path = chosen.front();
        a->filter_index = chosen_filter;
    };
    gui_msgbox_hooks.run = [](QMessageBox *b) { boxed = b->text() + "|" + b->informativeText(); };
}

std::string signal_of(const std::string &verb, const std::string &arg, const std::string &desc,
                      const std::string &name = "b")
{
    return "\xff" + sem_qt_line(verb, arg, desc, name) + "\r";
}

// The frame of a fresh test diagram, its commands updated.
SemBuilderFrame *frame_of(gr_device *dev)
{
    SemBuilderFrame *f = sem_frame_of(gui_sem_view_by_handle(dev));
    if (f) f->UpdateCommands();
    sem_qt_ring();
    return f;
}

}  // namespace

class SemMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
        install_recorders();
    }
    void init()
    {
        dialogs.clear();
        topics.clear();
        urls.clear();
        requests.clear();
        chosen.clear();
        boxed.clear();
        prints = copies = 0;
    }
    void cleanup() { sem_qt_close_all(); }

    void undoAndRedoNameWhatTheyUndo()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        const QString undo = SemBuilderFrame::Text("menu", "EDIT_UNDO");
        QAction *a = f->action(SEM_CMD_UNDO);
        // Nothing to undo: the plain text, disabled.
        QVERIFY(!a->isEnabled());
        QCOMPARE(a->text(), undo + "\tCtrl-Z");
        dev->sem.undo_ok = 1;
        std::snprintf(dev->sem.undo_label, sizeof dev->sem.undo_label, "%s", "move &selection");
        f->UpdateCommands();
        QVERIFY(a->isEnabled());
        QCOMPARE(a->text(), undo + " - move &selection\tCtrl-Z");
        // The tooltip has neither the shortcut nor the "&".
        QString tip = undo + " - move &selection";
        tip.remove('&');
        QCOMPARE(a->toolTip(), tip);
        QCOMPARE(a->statusTip(), tip);
        QCOMPARE(a->iconText(), tip);
        dev->sem.redo_ok = 1;
        std::snprintf(dev->sem.redo_label, sizeof dev->sem.redo_label, "%s", "add path");
        f->UpdateCommands();
        QCOMPARE(f->action(SEM_CMD_REDO)->text(), SemBuilderFrame::Text("menu", "EDIT_REDO") + " - add path\tCtrl-Y");
        f->Command(SEM_CMD_UNDO);
        f->Command(SEM_CMD_REDO);
        QCOMPARE(sem_qt_ring(), signal_of("Undo", "", "") + signal_of("Redo", "", ""));
        QCOMPARE(sem_undo_text(false, ""), undo);
    }

    void selectAllTakesEveryObjectWithThePointer()
    {
        // " n" per object while the list stays shorter than the limit.
        struct Case {
            int count;
            long long limit;
            int fits;
        } cases[] = {{3, 100, 3}, {12, 10, 4}, {12, 11, 5}, {0, 100, 0}, {11, 1000, 11}, {12, 24, 11}};
        for (const Case &c : cases) QCOMPARE(sem_select_all_count(c.count, c.limit), c.fits);
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        f->Command(40100);
        sem_qt_ring();
        QVERIFY(f->action(SEM_CMD_SELECT_ALL)->isEnabled());
        f->Command(SEM_CMD_SELECT_ALL);
        QCOMPARE(sem_qt_ring(), signal_of("Selected", "0 1 2", "select objects"));
        QCOMPARE(dev->sem.selection, std::vector<int32_t>({0, 1, 2}));
        // With the path tool it is disabled and does nothing when sent.
        f->Command(40107);
        sem_qt_ring();
        QVERIFY(!f->action(SEM_CMD_SELECT_ALL)->isEnabled());
        f->Command(SEM_CMD_SELECT_ALL);
        QVERIFY(sem_qt_ring().empty());
    }

    void deselectDeletePropertiesAndAlignFollowTheSelection()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        for (int id : {int(SEM_CMD_DESELECT), int(SEM_CMD_DELETE), int(SEM_CMD_PROPERTIES), 33342, 33347})
            QVERIFY2(!f->action(id)->isEnabled(), QByteArray::number(id));
        // Delete with no selection sends nothing.
        f->Command(SEM_CMD_DELETE);
        f->Command(SEM_CMD_DESELECT);
        QVERIFY(sem_qt_ring().empty());
        // One box and the path: one node, so no alignment.
        sem_set_selection(dev, {0, 2});
        f->UpdateCommands();
        QVERIFY(f->action(SEM_CMD_DELETE)->isEnabled());
        QVERIFY(f->action(SEM_CMD_PROPERTIES)->isEnabled());
        QVERIFY(!f->action(33345)->isEnabled());
        sem_set_selection(dev, {0, 1});
        f->UpdateCommands();
        QVERIFY(f->action(33345)->isEnabled());
        f->Command(33345);
        f->Command(33343);
        f->Command(SEM_CMD_PROPERTIES);
        QCOMPARE(sem_qt_ring(), signal_of("Align", "vleft", "align left") +
                                    signal_of("Align", "hcenter", "align center") +
                                    signal_of("SelectionsDlg", "", ""));
        // Deselect tells the model; Delete empties the selection quietly.
        f->Command(SEM_CMD_DESELECT);
        QCOMPARE(sem_qt_ring(), signal_of("Selected", "", "select objects"));
        QVERIFY(dev->sem.selection.empty());
        sem_set_selection(dev, {1});
        f->Command(SEM_CMD_DELETE);
        QCOMPARE(sem_qt_ring(), signal_of("Delete", "", ""));
        QVERIFY(dev->sem.selection.empty());
        // Without a canvas Align is left enabled and does nothing.
        sem_qt_close_all();
        auto *empty = new SemBuilderFrame;
        empty->UpdateCommands();
        QVERIFY(empty->action(33342)->isEnabled());
        QVERIFY(!empty->action(SEM_CMD_DELETE)->isEnabled());
        QVERIFY(!empty->action(SEM_CMD_UNDO)->isEnabled());
        empty->Command(33342);
        empty->Command(SEM_CMD_CLONE);
        QVERIFY(sem_qt_ring().empty());
        delete empty;
    }

    void fileEditAndViewCommands()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        f->Command(SEM_CMD_NEW);
        f->Command(SEM_CMD_CLONE);
        f->Command(33354);
        QCOMPARE(sem_qt_ring(),
                 signal_of("New", "", "", "") + signal_of("Clone", "", "") + signal_of("LaunchDlg", "level", ""));
        f->Command(SEM_CMD_PRINT);
        f->Command(SEM_CMD_COPY);
        QCOMPARE(prints, 1);
        QCOMPARE(copies, 1);
        QCOMPARE(f->action(SEM_CMD_PRINT)->toolTip(), SemBuilderFrame::Text("ui_core", "TB_FILE_PRINT"));
        QCOMPARE(f->action(SEM_CMD_ZOOM_FIT)->toolTip(), SemBuilderFrame::Text("ui_core", "SEM_VIEW_ZOOM_FIT"));
        // Rename and the workspace open the model's dialogs with the
        // builder name, owned by the canvas.
        f->Command(SEM_CMD_RENAME);
        f->Command(SEM_CMD_WORKSPACE);
        QCOMPARE(dialogs.size(), size_t(2));
        QCOMPARE(dialogs[0].name, std::string("sg__rename"));
        QCOMPARE(dialogs[1].name, std::string("sg__workspace"));
        for (const opened_dialog &d : dialogs) {
            QCOMPARE(d.instance, std::string());
            QCOMPARE(d.args, std::string("b"));
            QVERIFY(!d.flag);
            QCOMPARE(d.owner, static_cast<QWidget *>(gui_sem_view_by_handle(dev)));
        }
        // Show grid: checked while shown; the command flips it, no signal.
        QAction *grid = f->action(SEM_CMD_SHOW_GRID);
        QVERIFY(grid->isCheckable() && grid->isChecked());
        f->Command(SEM_CMD_SHOW_GRID);
        QCOMPARE(dev->sem.grid_hidden, uint8_t(1));
        QVERIFY(!grid->isChecked());
        f->Command(SEM_CMD_SHOW_GRID);
        QCOMPARE(dev->sem.grid_hidden, uint8_t(0));
        QVERIFY(sem_qt_ring().empty());
        // The details pane comes back when closed.
        f->propertyDock()->close();
        QVERIFY(f->propertyDock()->isHidden());
        f->Command(SEM_CMD_PROPERTY_SHEET);
        QVERIFY(!f->propertyDock()->isHidden());
        QCOMPARE(f->dockWidgetArea(f->propertyDock()), Qt::RightDockWidgetArea);
    }

    void recentDiagramsReopenThroughSembuilder()
    {
        gui_create_recent_lists();
        CKrRecentFileList *list = gui_recent_list(GUI_RECENT_SEM);
        QVERIFY(list);
        list->SetEntries({QStringLiteral("/d/a.krsem"), QStringLiteral("/d/b \"q\".krsem"),
                          QStringLiteral("/d/$x.krsem")});
        gui_write_recent_lists();
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        QMenu *recent = f->findChild<QMenu *>(QStringLiteral("FILE_RECENT_FILES"));
        QVERIFY(recent);
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 3);
        QCOMPARE(recent->actions()[1]->data().toInt(), SEM_CMD_RECENT + 1);
        // The entry's command is queued with the path quoted whole (the file
        // need not exist), and the entry moves to the top. The entries are
        // clicked in the shown window's File menu.
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        // The list is made again as it opens: its entries are picked by place.
        const QStringList to_recent{ui_caption(ui_menu_path(f->menuBar(), recent->menuAction()).first()),
                                    ui_caption(recent->menuAction())};
        QVERIFY(ui_click_menu_path(f->menuBar(), to_recent + QStringList{"#2"}));
        QCOMPARE(sem_qt_ring(), std::string("sembuilder `\"/d/b \"q\".krsem\"'\r"));
        QCOMPARE(list->entries().front(), QStringLiteral("/d/b \"q\".krsem"));
        // A path no command can carry whole leaves the list unopened.
        QVERIFY(ui_click_menu_path(f->menuBar(), to_recent + QStringList{"#3"}));
        QVERIFY(sem_qt_ring().empty());
        QVERIFY(boxed.contains("/d/$x.krsem"));
        QCOMPARE(list->entries().size(), 2);
        gui_destroy_recent_lists();
    }

    void estimatesAndStandardizedFollowTheModel()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        QAction *show = f->action(33341), *std_ = f->action(33297);
        // No estimates: disabled, and sent anyway nothing goes.
        QVERIFY(!show->isEnabled());
        f->Command(33341);
        f->Command(33297);
        QVERIFY(sem_qt_ring().empty());
        dev->sem.estimates = 1;
        f->UpdateCommands();
        QVERIFY(show->isEnabled() && !show->isChecked());
        f->Command(33341);
        QCOMPARE(sem_qt_ring(), signal_of("HideEst", "0", ""));
        dev->sem.estimates = 2;
        f->UpdateCommands();
        QVERIFY(show->isChecked());
        f->Command(33341);
        QCOMPARE(sem_qt_ring(), signal_of("HideEst", "1", ""));
        // Standardized: checked while set, the command asks the other way.
        dev->sem.stdized = 1;
        f->UpdateCommands();
        QVERIFY(std_->isEnabled() && std_->isChecked());
        f->Command(33297);
        QCOMPARE(sem_qt_ring(), signal_of("Stdized", "0", ""));
        dev->sem.stdized = 0;
        f->Command(33297);
        QCOMPARE(sem_qt_ring(), signal_of("Stdized", "1", ""));
        // A generalized model: disabled and unchecked even with estimates.
        dev->sem.stdized = 1;
        dev->sem.estmode = 1;
        f->UpdateCommands();
        QVERIFY(!std_->isEnabled());
        QVERIFY(!std_->isChecked());
    }

    void helpGoesToTheViewerAndTheManual()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        f->Command(33348);
        f->Command(33353);
        QCOMPARE(topics, std::vector<int>({177, 188}));
        // The manual: docs/sem.pdf of the installation, at its named
        // destination; missing, nothing is opened and the Results say so.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const std::string saved = sysdirs.korva;
        sysdirs.korva = root.path().toStdString();
        f->Command(33352);
        QVERIFY(urls.empty());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("docs")));
        QFile pdf(root.path() + "/docs/sem.pdf");
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
        pdf.close();
        f->Command(33352);
        sysdirs.korva = saved;
        QCOMPARE(urls.size(), size_t(1));
        QVERIFY(urls[0].isLocalFile());
        QCOMPARE(QFileInfo(urls[0].toLocalFile()).canonicalFilePath(), QFileInfo(pdf).canonicalFilePath());
        QCOMPARE(urls[0].fragment(), QStringLiteral("nameddest=semBuilder"));
        // The help commands need no diagram.
        sem_qt_close_all();
        auto *empty = new SemBuilderFrame;
        empty->UpdateCommands();
        QVERIFY(empty->action(33348)->isEnabled());
        empty->Command(33348);
        QCOMPARE(topics.size(), size_t(3));
        delete empty;
    }

    void openSendsEachChosenFileInOrder()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        // Cancelled: nothing.
        f->Command(SEM_CMD_OPEN);
        QCOMPARE(requests.size(), size_t(1));
        QVERIFY(requests[0].multiple && requests[0].must_exist && !requests[0].save);
        QCOMPARE(requests[0].filters.size(), size_t(2));
        QVERIFY(QString::fromStdString(requests[0].filters[0]).endsWith("(*.krsem)"));
        QCOMPARE(requests[0].filter_index, 0);
        QVERIFY(sem_qt_ring().empty());
        // Three files: three "Open" signals, no builder name, in order; a
        // name with a double quote goes whole inside the compound quotes.
        chosen = {"/d/one.krsem", "/d/two \"x\".krsem", "/d/three.krsem"};
        chosen_filter = 2;
        f->Command(SEM_CMD_OPEN);
        QCOMPARE(sem_qt_ring(), signal_of("Open", "/d/one.krsem", "", "") +
                                    signal_of("Open", "/d/two \"x\".krsem", "", "") +
                                    signal_of("Open", "/d/three.krsem", "", ""));
        // The filter in use is offered first the next time.
        chosen = {"/d/$HOME/a.krsem", "/d/ok.krsem"};
        f->Command(SEM_CMD_OPEN);
        QCOMPARE(requests.back().filter_index, 2);
        // A path no command can carry whole is refused with a box; the
        // others still open.
        QVERIFY(boxed.contains("/d/$HOME/a.krsem"));
        QCOMPARE(sem_qt_ring(), signal_of("Open", "/d/ok.krsem", "", ""));
    }

    void estimationItemsByMode()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        const int linear[] = {33269, 33316, 33319, 33326, 33329, 33330, 33331, 33332, 33335};
        const int generalized[] = {33400, 33401, 33403};
        const int always[] = {33268, 33340, 33320, 33321, 33322, 33323, 33324, 33402, 33336, 33337, 33338, 33339};
        for (int mode : {0, 1}) {
            dev->sem.estmode = mode;
            f->UpdateCommands();
            for (int id : linear) QVERIFY2(f->action(id)->isEnabled() == (mode == 0), QByteArray::number(id));
            for (int id : generalized) QVERIFY2(f->action(id)->isEnabled() == (mode == 1), QByteArray::number(id));
            for (int id : always) QVERIFY2(f->action(id)->isEnabled(), QByteArray::number(id));
        }
        // Every item sits in the Estimation menu's pop-ups.
        QMenu *tests = f->findChild<QMenu *>(QStringLiteral("SEMBUILDER_ESTIMATION_TESTCIS_M"));
        QVERIFY(tests);
        QVERIFY(tests->actions().contains(f->action(33269)));
        QVERIFY(f->findChild<QMenu *>(QStringLiteral("SEMBUILDER_ESTIMATION_OTHER_M"))->actions().contains(
            f->action(33403)));
        // Without a canvas the mode-bound items are disabled.
        sem_qt_close_all();
        auto *empty = new SemBuilderFrame;
        empty->UpdateCommands();
        QVERIFY(!empty->action(33269)->isEnabled());
        QVERIFY(!empty->action(33400)->isEnabled());
        empty->Command(33320);
        empty->Command(33268);
        QVERIFY(dialogs.empty());
        QVERIFY(sem_qt_ring().empty());
        delete empty;
    }

    void estimationDialogsAndSettings()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        struct Case {
            int id;
            const char *name, *instance, *args;
            bool flag;
        } cases[] = {
            {33269, "sem_estat", "sem_estat_mindices", "-mindices-", false},
            {33329, "sem_estat", "sem_estat_ic", "-ic-", false},
            {33332, "sem_p", "sem_p_xb", "-xb-", true},
            {33401, "gsem_p", "gsem_p_eta", "-eta-", true},
            {33403, "gsem_estat", "gsem_estat_eform", "-eform-", false},
            {33320, "lrtest", "", "b", false},
            {33324, "nlcom", "", "b", false},
        };
        for (const Case &c : cases) {
            dialogs.clear();
            f->Command(c.id);
            QCOMPARE(dialogs.size(), size_t(1));
            QCOMPARE(dialogs[0].name, std::string(c.name));
            QCOMPARE(dialogs[0].instance, std::string(c.instance));
            QCOMPARE(dialogs[0].args, std::string(c.args));
            QCOMPARE(dialogs[0].flag, c.flag);
            QCOMPARE(dialogs[0].owner, static_cast<QWidget *>(gui_sem_view_by_handle(dev)));
        }
        f->Command(SEM_CMD_ESTIMATE);
        f->Command(SEM_CMD_CLEAR_ESTIMATES);
        f->Command(33280);
        f->Command(33302);
        f->Command(33388);
        f->Command(33351);
        QCOMPARE(sem_qt_ring(), signal_of("Estimate", "", "") + signal_of("ClearEst", "", "") +
                                    signal_of("LaunchDlg", "variables_prop latent", "") +
                                    signal_of("LaunchDlg", "connections_prop errpath", "") +
                                    signal_of("LaunchDlg", "area_prop area", "") + signal_of("ClearPrefs", "", ""));
        QVERIFY(f->findChild<QMenu *>(QStringLiteral("SEMBUILDER_SETTINGS_CONNECTIONS_M"))->actions().contains(
            f->action(33302)));
    }

    void groupBoxSendsTheChosenIndex()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        QComboBox *box = f->groupBox();
        QVERIFY(box);
        // A model without groups leaves it disabled.
        dev->sem.group = -1;
        f->UpdateCommands();
        QVERIFY(!box->isEnabled());
        box->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        dev->sem.group = 0;
        f->UpdateCommands();
        QVERIFY(box->isEnabled());
        sem_qt_ring();
        // The third entry picked: "GroupID" with "2".
        box->setCurrentIndex(2);
        emit box->activated(2);
        QCOMPARE(sem_qt_ring(), signal_of("GroupID", "2", "group selected"));
    }

    void detailsPaneKeepsCollapsedCategoriesUntilReset()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        SemPropertyPane *pane = sem_property_pane_of(f);
        QVERIFY(pane);
        QTreeWidget *grid = pane->grid();
        auto fill = [] {
            QCOMPARE(cmd_exec_builtin_string("_sedi propsheet_add b \"Variable\" \"Name\" \"x1\" \"The variable\""), 0);
            QCOMPARE(cmd_exec_builtin_string("_sedi propsheet_add b \"Variable\" \"Label\" \"\" \"Its label\""), 0);
            QCOMPARE(cmd_exec_builtin_string("_sedi propsheet_add b \"Estimates\" \"Mean\" \"2.5\" \"\""), 0);
        };
        fill();
        // Two items of one category under it, in the order of the calls.
        QCOMPARE(grid->topLevelItemCount(), 2);
        QTreeWidgetItem *var = grid->topLevelItem(0);
        QCOMPARE(var->text(0), QStringLiteral("Variable"));
        QCOMPARE(var->childCount(), 2);
        QCOMPARE(var->child(0)->text(0), QStringLiteral("Name"));
        QCOMPARE(var->child(0)->text(1), QStringLiteral("x1"));
        QCOMPARE(var->child(1)->text(0), QStringLiteral("Label"));
        QVERIFY(var->isExpanded());
        // Read-only; the description shows in the help area.
        QVERIFY(!(var->child(0)->flags() & Qt::ItemIsEditable));
        grid->setCurrentItem(var->child(0));
        QCOMPARE(pane->helpArea()->text(), QStringLiteral("The variable"));
        // The user collapses "Variable"; a refresh keeps it collapsed.
        grid->collapseItem(var);
        QCOMPARE(pane->expandedState(QStringLiteral("Variable")), 0);
        QCOMPARE(cmd_exec_builtin_string("_sedi propsheet_clear b"), 0);
        QCOMPARE(grid->topLevelItemCount(), 0);
        QVERIFY(pane->helpArea()->text().isEmpty());
        fill();
        QCOMPARE(grid->topLevelItemCount(), 2);
        QVERIFY(!grid->topLevelItem(0)->isExpanded());
        QVERIFY(grid->topLevelItem(1)->isExpanded());
        // A reset forgets it: expanded again.
        QCOMPARE(cmd_exec_builtin_string("_sedi propsheet_reset b"), 0);
        QCOMPARE(pane->expandedState(QStringLiteral("Variable")), -1);
        fill();
        QVERIFY(grid->topLevelItem(0)->isExpanded());
    }

    void textLineBreaksBecomeByte26AndBack()
    {
        const std::string sub(1, '\x1a');
        struct Case {
            const char *shown;
            std::string model;
        } cases[] = {
            {"two\nlines", "two" + sub + "lines"},      {"two\r\nlines", "two" + sub + "lines"},
            {"two\rlines", "two" + sub + "lines"},      {"a\n\r\nb\r", "a" + sub + sub + "b" + sub},
            {"no break", "no break"},                   {"", ""},
        };
        for (const Case &c : cases) QCOMPARE(sem_text_to_model(QString::fromLatin1(c.shown)), c.model);
        QCOMPARE(sem_text_from_model("two" + sub + "lines"), QStringLiteral("two\nlines"));
        // Longer texts are cut at 32000 characters.
        QCOMPARE(sem_text_to_model(QString(SEM_TEXT_MAX + 5, QChar('x'))).size(), size_t(SEM_TEXT_MAX));
    }

    void textDialogAddsAndModifiesThroughTheModel()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        // Byte 26, the model's line break, goes into the line as the
        // reference that gives it back.
        const std::string sub = "`=char(26)'";
        // Answers the dialog the bridge opens: a text typed, then OK.
        static QString typed;
        static QString found;
        auto answer = [] {
            QTimer::singleShot(0, [] {
                auto *d = qobject_cast<SemTextDialog *>(QApplication::activeModalWidget());
                if (!d) return;
                found = d->edit()->toPlainText() + "|" + d->windowTitle();
                d->edit()->setPlainText(typed);
                ui_press_shown(d->okButton());
            });
        };
        // Add: the position and the text in double quotes; a double quote
        // of the text goes as it is.
        typed = QStringLiteral("say \"hi\"\nthere");
        answer();
        semgui_text_dialog(dev, 0, 10, 20);
        QCOMPARE(found, "|" + SemBuilderFrame::Text("ui_ex", "SEM_TITLE_ADD_TEXT"));
        std::string queued = sem_qt_ring();
        QCOMPARE(queued, signal_of("AddText", "10 20 \"say \"hi\"" + sub + "there\"", "add text") +
                             signal_of("UpdateDlg", "text", ""));
        // The line reaches the model as one line with byte 26 in it.
        const std::string line = queued.substr(1, queued.find('\r') - 1);
        QCOMPARE(cmd_exec_expanded(line.c_str(), 0, 0), 0);
        kv_outcome o = kv_test_run(
            "sg__global.calls[rows(sg__global.calls)] == \"b|AddText|10 20 \" + char(34) + \"say \" + char(34) + "
            "\"hi\" + char(34) + char(26) + \"there\" + char(34) + \"|add text\"");
        QCOMPARE(o.rc, 0);
        QCOMPARE(QString::fromStdString(o.shown).trimmed(), QStringLiteral("1"));
        // Add with nothing typed: an empty quoted text.
        typed.clear();
        answer();
        semgui_text_dialog(dev, 0, 3, 4);
        QCOMPARE(sem_qt_ring(), signal_of("AddText", "3 4 \"\"", "add text") + signal_of("UpdateDlg", "text", ""));
        // Modify: the settings' text comes in as lines and goes back with
        // byte 26, through the bridge's showdialog.
        const char *settings[] = {
            "_cls .__SEMG = .null.new",
            "_cls .__SEMG.Declare dbsettings = .null.new",
            "_cls .__SEMG.dbsettings.Declare string text = \"\"",
            "global T__SEM = \"first\" + char(26) + \"second\"",
            "_cls .__SEMG.dbsettings.text = \"$T__SEM\"",
        };
        for (const char *c : settings) QVERIFY2(cmd_exec_expanded(c, 0, 0) == 0, c);
        typed = QStringLiteral("first\nsecond\nthird");
        answer();
        QCOMPARE(cmd_exec_builtin_string("_sedi showdialog b sg__textedit"), 0);
        QCOMPARE(found, "first\nsecond|" + SemBuilderFrame::Text("ui_ex", "SEM_TITLE_MODIFY_TEXT"));
        QCOMPARE(sem_qt_ring(), signal_of("SetTextSelected", "first" + sub + "second" + sub + "third", "modify text") +
                                    signal_of("UpdateDlg", "text", ""));
    }

    void stopBoxIsOwnedByTheBuilderWindow()
    {
        gr_device *dev = sem_qt_diagram();
        SemBuilderFrame *f = frame_of(dev);
        QVERIFY(f);
        static void *owner = nullptr;
        static std::string text;
        static int kind = -1;
        auto *saved = app_link.message_box;
        app_link.message_box = [](int k, void *o, const char *t) {
            kind = k;
            owner = o;
            text = t ? t : "";
            return 1;
        };
        // The rest of the bridge's line is read as window stopbox reads it.
        const int rc = cmd_exec_builtin_string("_sedi stopbox b stop \"cannot fit\" \"try again\"");
        app_link.message_box = saved;
        QCOMPARE(rc, 1);
        QCOMPARE(kind, 0);
        QCOMPARE(owner, static_cast<void *>(f));
        QVERIFY2(text.find("cannot fit") != std::string::npos && text.find("try again") != std::string::npos,
                 text.c_str());
    }

    void textDialogKeepsARefusedText()
    {
        gr_device *dev = sem_qt_diagram();
        QVERIFY(frame_of(dev));
        // Unbalanced compound quotes would end the signal's argument: the
        // sender refuses them, the dialog stays open with the text, and
        // Cancel then sends nothing.
        SemTextDialog dlg(dev, true, 0, 0);
        dlg.edit()->setPlainText(QStringLiteral("a \"' b"));
        dlg.show();
        ui_press_shown(dlg.okButton());
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.edit()->toPlainText(), QStringLiteral("a \"' b"));
        QVERIFY(sem_qt_ring().empty());
        ui_press_shown(dlg.cancelButton());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(sem_qt_ring().empty());
    }
};

QTEST_MAIN(SemMenuTest)
#include "sem_menu_test.moc"
