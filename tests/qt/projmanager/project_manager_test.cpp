// The project manager pane over the Java project model: a project file in
// the model's XML opens unchanged; create, open, save and close with the
// save question; files added by dialog and by drop; rows moved by a drop;
// three rows selected upwards removed; renaming (case only, an extension
// question, a name whose only dot comes first, the project, a hidden
// result under the filter, an open editor that follows); relinking; the
// commands project items open with, run end to end for a graph; the
// context menu's entries; the properties pane. Skipped without a Java
// runtime.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "kernel/winhost/window/kernel_main.h"
#include "kernel/interp/core/cmd_quote.h"
#include "ui/services/gui_services.h"
#include "kernel/java/jvm.h"
#include "kernel/java/proj_model.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_properties.h"
#include "ui/projmanager/project_registry.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/projmanager/project_settings_link.h"
#include "ui/projmanager/project_tree.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The boxes asked, and the buttons (by text) the test presses in turn;
// with none queued the box is left (as if closed).
std::vector<QString> boxes;
std::deque<QString> presses;

void answer_box(QMessageBox *box)
{
    boxes.push_back(box->text() + "|" + box->informativeText());
    if (presses.empty())
        return;
    const QString want = presses.front();
    presses.pop_front();
    for (QAbstractButton *b : box->buttons())
        if (b->text().remove('&') == want) {
            ui_press_shown(b);
            return;
        }
}

// What the file dialog answers next.
std::vector<std::string> chosen;
int chosen_filter = 1;
file_dialog_request last_request;

void choose(const file_dialog_request &req, file_dialog_answer *ans)
{
    last_request = req;
    ans->accepted = !chosen.empty();
    if (!ans->accepted)
        return;
    ans->path = chosen.front();
    ans->paths = chosen;
    ans->filter_index = chosen_filter;
}

// The editor views the frame would have, and what they were told.
QWidget *fake_view = nullptr;
QString view_file;
QString view_told;

QString read_all(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

}  // namespace

class ProjectManagerTest : public QObject {
    Q_OBJECT
    QString dir;
    CKrProjectManager *pane = nullptr;
    CProjPropertiesPane *props = nullptr;

    // The names of the rows shown, with two blanks per level.
    QStringList Rows()
    {
        QStringList out;
        const int n = pane->record()->rowCount();
        for (int r = 0; r < n; ++r) {
            const int level = java_projects_getNodeLevel(pane->project->id, r);
            out << QString(2 * level, ' ') + QString::fromStdString(pane->project->GetNodeName(r));
        }
        return out;
    }
    void Select(const std::vector<int> &rows)
    {
        QItemSelectionModel *s = pane->tree()->selectionModel();
        s->clearSelection();
        for (int r : rows)
            s->select(pane->record()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The pane on screen, so that clicks land where a user's do.
    void Shown()
    {
        if (!pane->isVisible()) {
            pane->show();
            QVERIFY(QTest::qWaitForWindowExposed(pane));
        }
    }
    // Where a user clicks a row: on its name, clear of the group's button.
    QPoint RowPoint(int row)
    {
        const QRect r = pane->tree()->visualRect(pane->record()->index(row, 0));
        return QPoint(r.left() + 4 * PROJ_TREE_INDENT + 30, r.center().y());
    }
    // A click in the tree's blank part below the rows, which clears the
    // selection (so that the next click on a row selects it afresh rather
    // than starting its rename).
    void ClickBlank()
    {
        Shown();
        QWidget *vp = pane->tree()->viewport();
        const QPoint blank(10, vp->height() - 4);
        QVERIFY(!pane->tree()->indexAt(blank).isValid());
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, blank);
    }
    // Selects the rows as a user does: a click on the first, Ctrl+click on
    // each of the others.
    void ClickSelect(const std::vector<int> &rows)
    {
        ClickBlank();
        QWidget *vp = pane->tree()->viewport();
        for (size_t i = 0; i < rows.size(); ++i) {
            QVERIFY(rows[i] >= 0);
            QTest::mouseClick(vp, Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier, RowPoint(rows[i]));
        }
        std::vector<int> want = rows, got = pane->SelectedRows();
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, want);
    }
    // A double click on the row, as a user opens its item.
    void DoubleClickRow(int row)
    {
        ClickBlank();
        QVERIFY(row >= 0);
        QWidget *vp = pane->tree()->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, RowPoint(row));
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, RowPoint(row));
    }
    // A right click on the first selected row (through the window, where
    // the context menu is asked for) and a click on the menu's item of
    // the command; false when the item was not clicked.
    bool ChooseFromContextMenu(int id)
    {
        Shown();
        const std::vector<int> sel = pane->SelectedRows();
        if (sel.empty())
            return false;
        QWidget *vp = pane->tree()->viewport();
        QWindow *win = pane->window()->windowHandle();
        const QPoint at = win->mapFromGlobal(vp->mapToGlobal(RowPoint(sel.front())));
        bool clicked = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll.stop();
            for (QAction *a : menu->actions())
                if (a->data().toInt() == id && a->isEnabled()) {
                    const QRect g = menu->actionGeometry(a);
                    QTest::mouseMove(menu, g.center());
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, g.center());
                    clicked = true;
                }
            if (menu->isVisible())
                menu->close();
        });
        poll.start();
        QTest::mousePress(win, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(win, Qt::RightButton, Qt::NoModifier, at);
        for (int i = 0; i < 1000 && poll.isActive(); ++i)
            QTest::qWait(20);
        poll.stop();
        return clicked;
    }
    // A click on the group row's expand button, as a user opens or
    // closes a group.
    void ClickExpand(int row)
    {
        Shown();
        QVERIFY(row >= 0);
        const proj_row_metrics m = pane->record()->Metrics(row, 0);
        QVERIFY(m.flags & 1);
        const QRect cell = pane->tree()->visualRect(pane->record()->index(row, 0));
        QTest::mouseClick(pane->tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          CKrProjectDelegate::ButtonRect(cell, m.level).center());
    }
    // Removes the selected rows through the context menu's Remove.
    void RemoveByMenu() { QVERIFY(ChooseFromContextMenu(PROJ_CMD_REMOVE)); }
    int RowOf(const QString &name)
    {
        const int n = pane->record()->rowCount();
        for (int r = 0; r < n; ++r)
            if (QString::fromStdString(pane->project->GetNodeName(r)) == name)
                return r;
        return -1;
    }
    void Touch(const QString &name, const QByteArray &text = "x\n") { write(dir + "/" + name, text); }
    // A fresh pane on a new project holding group "code" with analysis.do,
    // .profile and readme, and group "data" with auto.dta.
    void Fresh()
    {
        delete pane;
        pane = new CKrProjectManager;
        pane->propertiesPane = props;
        pane->resize(400, 500);
        QFile::remove(dir + "/study.krpr");
        QCOMPARE(pane->NewProject(dir + "/study.krpr"), 0);
        Select({0});
        pane->AddNewGroup();
        // The new group's name is edited in place at once.
        QLineEdit *editor = pane->tree()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), gui_text_ui_ex("PROJMAN_LBL_NEW_GROUP"));
        QCOMPARE(pane->tree()->currentIndex().row(), 1);
        QVERIFY(pane->RenameSelectedNode("code"));
        for (const char *f : {"analysis.do", ".profile", "readme"}) {
            Touch(f);
            Select({RowOf("code")});
            pane->AddFile(dir + "/" + f);
        }
        Select({0});
        pane->AddNewGroup();
        pane->RenameSelectedNode("data");
        Touch("auto.dta");
        Select({RowOf("data")});
        pane->AddFile(dir + "/auto.dta");
        boxes.clear();
    }

private slots:
    void initTestCase()
    {
        char b[5286];
        if (access(jvm_dll_path(b, sizeof b), R_OK) != 0)
            QSKIP("no Java runtime");
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "project_manager_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        JNIEnv *env = nullptr;
        QCOMPARE(jvm_attach(&env), 0);
        char tmpl[] = "/tmp/korva_projXXXXXX";
        QVERIFY(mkdtemp(tmpl));
        dir = QString::fromLatin1(tmpl);
        gui_msgbox_hooks.run = answer_box;
        file_dialog_hooks.choose = choose;
        props = new CProjPropertiesPane;
        proj_frame_hooks.find_view = [](QWidget *, const QString &path) -> QWidget * {
            return path == view_file ? fake_view : nullptr;
        };
        proj_frame_hooks.view_set_path = [](QWidget *view, const QString &path) {
            if (view == fake_view)
                view_told = path;
        };
    }
    void cleanupTestCase()
    {
        delete pane;
        delete props;
        gui_msgbox_hooks.run = nullptr;
        file_dialog_hooks.choose = nullptr;
        if (!dir.isEmpty())
            std::system(("rm -rf '" + dir.toStdString() + "'").c_str());
    }
    void init()
    {
        boxes.clear();
        presses.clear();
        chosen.clear();
        qt_keys_drained();
    }

    // A project file as the model's earlier version wrote it opens as it
    // was: its kinds and rows, a collapsed group's files hidden; saved
    // again it keeps its elements.
    void OldProjectFileOpensUnchanged()
    {
        const QString file = dir + "/old.krpr";
        write(file, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                    "<korvaproject name=\"Old\" version=\"1\">\n"
                    "    <group collapsed=\"0\" name=\"Do-files\">\n"
                    "        <file name=\"clean\" path=\"do/clean.do\" relative=\"1\"/>\n"
                    "        <file name=\"model\" path=\"/abs/model.do\" relative=\"0\"/>\n"
                    "    </group>\n"
                    "    <group collapsed=\"1\" name=\"Data\">\n"
                    "        <file name=\"auto\" path=\"auto.dta\" relative=\"1\"/>\n"
                    "    </group>\n"
                    "</korvaproject>\n");
        delete pane;
        pane = new CKrProjectManager;
        QCOMPARE(pane->LoadProject(file), 0);
        QCOMPARE(Rows(), QStringList({"Old", "  Do-files", "    clean", "    model", "  Data"}));
        const int id = pane->project->id;
        QCOMPARE(java_projects_getNodeType(id, 0), PROJ_NODE_PROJECT);
        QCOMPARE(java_projects_getNodeType(id, 1), PROJ_NODE_GROUP);
        QCOMPARE(java_projects_getNodeType(id, 2), PROJ_NODE_FILE);
        QCOMPARE(pane->project->GetNodePath(2, 1), (dir + "/do/clean.do").toStdString());
        QCOMPARE(pane->project->GetNodePath(2, 0), std::string("do/clean.do"));
        QCOMPARE(pane->project->path, file.toStdString());
        QCOMPARE(java_projects_isDirty(id), 0);
        QCOMPARE(pane->CanSaveProject(), 0);
        // Expanding the collapsed group shows its file.
        ClickExpand(4);
        QCOMPARE(Rows().last(), QString("    auto"));
        pane->SaveProjectCommand();
        const QString saved = read_all(file);
        QVERIFY(saved.contains("<korvaproject name=\"Old\" version=\"1\">"));
        QVERIFY(saved.contains("<file name=\"clean\" path=\"do/clean.do\" relative=\"1\"/>"));
        QVERIFY(saved.contains("<file name=\"model\" path=\"/abs/model.do\" relative=\"0\"/>"));
        // Only the temporary file's rename wrote it: none is left behind.
        QCOMPARE(QDir(dir).entryList({".korvaproj*"}, QDir::Hidden | QDir::Files), QStringList());
        QCOMPARE(pane->CloseProject(false), 1);
        QCOMPARE(boxes.size(), size_t(0));
        // A pane that goes closes its project in the model without asking.
        QCOMPARE(pane->LoadProject(file), 0);
        const int held = pane->project->id;
        pane->project->AddNewGroup(0, "unsaved");
        delete pane;
        pane = nullptr;
        QCOMPARE(java_projects_isInUse(held), 0);
        QCOMPARE(boxes.size(), size_t(0));
        QVERIFY(!read_all(file).contains("unsaved"));
    }

    // The rows' tree lines: the mask says which connectors go on.
    void TreeLinesFollowTheModel()
    {
        Fresh();
        QCOMPARE(Rows(), QStringList({"study", "  code", "    .profile", "    analysis.do", "    readme", "  data",
                                       "    auto.dta"}));
        CKrProjectRecord *rec = pane->record();
        struct { int row, level, mask, flags, icon; } table[] = {
            {0, 0, 0, 1 | 2, 10},   // dirty project: the marked icon
            {1, 1, 1, 1, 2},        // code: a sibling follows, so depth 0 goes on
            {2, 2, 3, 0, 3},
            {4, 2, 1, 2, 3},        // readme: last in code
            {5, 1, 0, 1 | 2, 2},    // data: the last group
            {6, 2, 0, 2, 5},        // auto.dta: a dataset's icon
        };
        for (const auto &t : table) {
            const proj_row_metrics m = rec->Metrics(t.row, 0);
            QCOMPARE(m.level, t.level);
            QCOMPARE(m.line_mask, t.mask);
            QCOMPARE(m.flags, t.flags);
            QCOMPARE(m.icon, t.icon);
        }
        // A file that cannot be read is drawn red.
        QVERIFY(!rec->Metrics(3, 0).missing);
        QFile::remove(dir + "/analysis.do");
        QVERIFY(rec->Metrics(3, 0).missing);
        Touch("analysis.do");
        // A named pipe is not a file to open: drawn red, never opened (an
        // open would wait for a writer).
        QCOMPARE(::mkfifo((dir + "/pipe.do").toUtf8().constData(), 0600), 0);
        Select({RowOf("code")});
        pane->AddFile(dir + "/pipe.do");
        QVERIFY(pane->record()->Metrics(RowOf("pipe.do"), 0).missing);
        static int opened_pipe = 0;
        proj_frame_hooks.open_or_activate = [](QWidget *, const QString &) { ++opened_pipe; };
        DoubleClickRow(RowOf("pipe.do"));
        QCOMPARE(opened_pipe, 0);
        // The same double click on a readable file opens it.
        DoubleClickRow(RowOf("analysis.do"));
        QCOMPARE(opened_pipe, 1);
        // A double click of the middle button opens nothing.
        QTest::mouseDClick(pane->tree()->viewport(), Qt::MiddleButton, Qt::NoModifier, RowPoint(RowOf("analysis.do")));
        QCOMPARE(opened_pipe, 1);
        proj_frame_hooks.open_or_activate = nullptr;
        ClickSelect({RowOf("pipe.do")});
        presses = {"Yes"};
        RemoveByMenu();
        rec = pane->record();
        // Without a project the record's rows read "caption - Row n".
        CKrProjectRecord empty(nullptr, 2);
        QCOMPARE(empty.Metrics(1, 0).text, QString(" - Row 2"));
        QCOMPARE(empty.rowCount(), 2);
        // Collapsing code hides its three files.
        ClickExpand(1);
        QCOMPARE(Rows(), QStringList({"study", "  code", "  data", "    auto.dta"}));
        QCOMPARE(rec == pane->record(), false);
        QCOMPARE(pane->record()->Metrics(1, 0).icon, 1);
        ClickExpand(1);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane));
        qt_keep_picture(pane, "projmanager_tree.png");
        pane->hide();
    }

    // A stranger's project with groups nested past the model's line masks
    // (which answer a failure past 30 levels): every connector of such a
    // row is drawn, at every depth, as the tree shows it on screen.
    void DeepRowsDrawEveryConnector()
    {
        const QString file = dir + "/deep.krpr";
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                         "<korvaproject name=\"deep\" version=\"1\">\n";
        const int depth = 40;
        for (int k = 0; k < depth; ++k)
            xml += "<group collapsed=\"0\" name=\"g" + QByteArray::number(k) + "\">";
        xml += "<file name=\"end.do\" path=\"end.do\" relative=\"1\"/>";
        for (int k = 0; k < depth; ++k)
            xml += "</group>";
        xml += "\n</korvaproject>\n";
        write(file, xml);
        delete pane;
        pane = new CKrProjectManager;
        pane->propertiesPane = props;
        QCOMPARE(pane->LoadProject(file), 0);
        QCOMPARE(pane->record()->rowCount(), depth + 2);
        pane->resize(1200, (depth + 4) * 20);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane));
        QWidget *vp = pane->tree()->viewport();
        const QImage shot = vp->grab().toImage();
        const QColor base = pane->tree()->palette().color(QPalette::Base);
        // The connector at depth d crosses the row: some pixel of its
        // column within the row is not the background.
        const auto drawn = [&](int row, int d) {
            const QRect cell = pane->tree()->visualRect(pane->record()->index(row, 0));
            const int x = cell.left() + d * PROJ_TREE_INDENT + PROJ_TREE_INDENT / 2;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (shot.pixelColor(x, y) != base)
                    return true;
            return false;
        };
        // Row r is at level r; past level 30 the mask is a failure, and
        // then every connector is drawn.
        for (const int row : {31, 33, 36, depth + 1})
            for (int d = 0; d < row; ++d)
                QVERIFY2(drawn(row, d), qPrintable(QStringLiteral("row %1, depth %2").arg(row).arg(d)));
        pane->hide();
        QVERIFY(pane->CloseProject(true));
    }

    void CreateSaveAndCloseWithTheQuestion()
    {
        Fresh();
        const QString file = dir + "/study.krpr";
        const int id = pane->project->id;
        QCOMPARE(java_projects_isNew(id), 1);
        QCOMPARE(pane->CanSaveProject(), 1);
        // Cancel keeps the project open and unsaved.
        presses = {"Cancel"};
        QCOMPARE(pane->CloseProject(false), 0);
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].contains(gui_text_ui_ex("DOEDIT_PROJECT_MSGBOX_PROJECT_MODIFIED_SAVE")));
        QVERIFY(boxes[0].contains(file));
        QVERIFY(pane->project);
        QVERIFY(!read_all(file).contains("analysis.do"));
        // Save writes it, and the project closes.
        presses = {"Save"};
        QCOMPARE(pane->CloseProject(false), 1);
        QVERIFY(!pane->project);
        QCOMPARE(pane->record()->rowCount(), 0);
        QVERIFY(read_all(file).contains("analysis.do"));
        // Opened again it holds what was saved; a change closed with
        // Don't Save is lost.
        QCOMPARE(pane->LoadProject(file), 0);
        QCOMPARE(pane->LoadProject(dir + "/old.krpr"), 0);   // one is held: nothing happens
        QCOMPARE(QString::fromStdString(pane->project->path), file);
        QCOMPARE(Rows().size(), 7);
        ClickSelect({RowOf("readme")});
        presses = {"Yes"};
        RemoveByMenu();
        QCOMPARE(Rows().size(), 6);
        presses = {"Don't Save"};
        QCOMPARE(pane->CloseProject(false), 1);
        QVERIFY(read_all(file).contains("readme"));
        // Forced: no question.
        QCOMPARE(pane->LoadProject(file), 0);
        ClickSelect({RowOf("readme")});
        presses = {"Yes"};
        RemoveByMenu();
        boxes.clear();
        QCOMPARE(pane->CloseProject(true), 1);
        QCOMPARE(boxes.size(), size_t(0));
        // A file that is no project: no project, no message.
        write(dir + "/bad.krpr", "<other/>");
        QCOMPARE(pane->LoadProject(dir + "/bad.krpr"), -1);
        QVERIFY(!pane->project);
        QCOMPARE(pane->LoadProjectWithBase("study.krpr", dir + "/"), 0);
        QCOMPARE(QString::fromStdString(pane->project->path), file);
        QCOMPARE(pane->CloseProject(true), 1);
    }

    void SavedProjectsTakeTheUmask()
    {
        // A new project file gets the mode the umask leaves of 0666, as the
        // files of save and log using do; a project saved again keeps its.
        const struct {
            mode_t mask;
            QFile::Permissions want;
        } cases[] = {
            {022, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther},
            {027, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
        };
        const QFile::Permissions mine = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        for (const auto &c : cases) {
            const mode_t saved = ::umask(c.mask);
            Fresh();
            const QString file = dir + "/study.krpr";
            presses = {"Save"};
            QCOMPARE(pane->CloseProject(false), 1);
            ::umask(saved);
            QVERIFY(read_all(file).contains("analysis.do"));
            QCOMPARE(QFile(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), c.want);
        }
        const QString file = dir + "/study.krpr";
        QVERIFY(QFile::setPermissions(file, mine));
        QCOMPARE(pane->LoadProject(file), 0);
        ClickSelect({RowOf("readme")});
        presses = {"Yes"};
        RemoveByMenu();
        presses = {"Save"};
        QCOMPARE(pane->CloseProject(false), 1);
        QVERIFY(!read_all(file).contains("readme"));
        QCOMPARE(QFile(file).permissions(), mine);
    }

    void AddFilesByDialogAndDrop()
    {
        Fresh();
        Touch("b.do");
        Touch("a.do");
        Select({RowOf("analysis.do")});   // a file: its group takes them
        chosen = {(dir + "/b.do").toStdString(), (dir + "/a.do").toStdString(),
                  (dir + "/analysis.do").toStdString()};
        chosen_filter = 3;
        pane->AddExistingFiles();
        QCOMPARE(last_request.filters.size(), size_t(5));
        QVERIFY(last_request.multiple);
        QCOMPARE(pane->addFilterIndex, 3);
        QCOMPARE(Rows(), QStringList({"study", "  code", "    .profile", "    a.do", "    analysis.do", "    b.do",
                                       "    readme", "  data", "    auto.dta"}));
        // The files added and the one already there are selected.
        std::vector<int> sel = pane->SelectedRows();
        std::sort(sel.begin(), sel.end());
        QCOMPARE(sel, std::vector<int>({3, 4, 5}));
        // Cancelled: nothing added, the dialog opens on the last filter.
        chosen.clear();
        Select({1});
        pane->AddExistingFiles();
        QCOMPARE(last_request.filter_index, 3);
        QCOMPARE(Rows().size(), 9);
        // Files dropped from outside on a row of data.
        Touch("c.gph");
        QVERIFY(pane->DropFiles(RowOf("auto.dta"), {dir + "/c.gph", QStringLiteral("noslash")}));
        QCOMPARE(Rows().mid(7), QStringList({"  data", "    auto.dta", "    c.gph"}));
        QCOMPARE(pane->record()->Metrics(RowOf("c.gph"), 0).icon, 4);
        // Rows dragged carry the rows' numbers (the drag itself, with the
        // pointer, is project_drag_xwm_test's).
        Select({RowOf("a.do"), RowOf("b.do")});
        auto *mime = pane->record()->mimeData(pane->tree()->selectionModel()->selectedRows(0));
        QVERIFY(mime->hasFormat(PROJ_MIME_ROWS));
        QCOMPARE(mime->data(PROJ_MIME_ROWS), QByteArray::number(RowOf("a.do")) + " " + QByteArray::number(RowOf("b.do")) + " ");
        delete mime;
        // Dropped on the view: files from outside are added to the row's
        // group; rows that come from no drag of this tree move nothing.
        Touch("d.do");
        pane->resize(400, 600);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane));
        const QRect codeRect = pane->tree()->visualRect(pane->record()->index(RowOf("analysis.do"), 0));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(dir + "/d.do")});
        QDragEnterEvent enter(codeRect.center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->tree()->viewport(), &enter);
        QDragMoveEvent move(codeRect.center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->tree()->viewport(), &move);
        QDropEvent fileDrop(codeRect.center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->tree()->viewport(), &fileDrop);
        QCOMPARE(Rows().mid(1, 7), QStringList({"  code", "    .profile", "    a.do", "    analysis.do", "    b.do",
                                                 "    d.do", "    readme"}));
        QMimeData foreign;
        foreign.setData(PROJ_MIME_ROWS, "1 ");
        Select({RowOf("readme")});
        QDropEvent rowDrop(codeRect.center(), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->tree()->viewport(), &rowDrop);
        QCOMPARE(Rows().size(), 11);
        QCOMPARE(RowOf("readme"), 7);
        pane->hide();
    }

    // Three rows selected from the bottom up are the three removed.
    void RemoveThreeRowsSelectedUpwards()
    {
        Fresh();
        const int readme = RowOf("readme"), profile = RowOf(".profile"), autodta = RowOf("auto.dta");
        ClickSelect({autodta, readme, profile});
        QCOMPARE(pane->SelectedRows(), std::vector<int>({autodta, readme, profile}));
        presses = {"Yes"};
        RemoveByMenu();
        QVERIFY(boxes.back().contains("3"));
        QCOMPARE(Rows(), QStringList({"study", "  code", "    analysis.do", "  data"}));
        // No keeps them.
        ClickSelect({RowOf("analysis.do")});
        presses = {"No"};
        RemoveByMenu();
        QCOMPARE(Rows().size(), 4);
        // With a filter text the model removes them in one call.
        pane->searchEdit()->setText("a");
        QCOMPARE(Rows(), QStringList({"study", "  code", "    analysis.do", "  data"}));
        ClickSelect({RowOf("analysis.do"), RowOf("data")});
        presses = {"Yes"};
        RemoveByMenu();
        pane->searchEdit()->clear();
        QCOMPARE(Rows(), QStringList({"study", "  code"}));
    }

    void Rename_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("press");      // the button for the extension question ("" none asked)
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("onDisk");     // the file's name afterwards
        QTest::newRow("case only") << "analysis.do" << "Analysis.do" << "" << 0 << "analysis.do";
        QTest::newRow("extension, No") << "analysis.do" << "analysis.txt" << "No" << 0 << "analysis.do";
        QTest::newRow("extension, Yes") << "analysis.do" << "analysis.txt" << "Yes" << 1 << "analysis.txt";
        QTest::newRow("only dot first") << ".profile" << ".profile2" << "" << 1 << ".profile2";
        QTest::newRow("no extension before") << "readme" << "readme.md" << "" << 1 << "readme.md";
        QTest::newRow("group with a dot") << "code" << "code.b" << "" << 1 << "";
    }
    void Rename()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, press);
        QFETCH(int, result);
        QFETCH(QString, onDisk);
        Fresh();
        Select({RowOf(from)});
        if (!press.isEmpty())
            presses = {press};
        QCOMPARE(pane->RenameSelectedNode(to), result);
        QCOMPARE(boxes.size(), size_t(press.isEmpty() ? 0 : 1));
        if (!press.isEmpty())
            QVERIFY(boxes[0].contains(gui_text_ui_ex("DOEDIT_PROJECT_MSGBOX_PROJECT_CHANGE_EXT_1")));
        QCOMPARE(RowOf(result ? to : from) >= 0, true);
        if (!onDisk.isEmpty()) {
            QVERIFY(QFile::exists(dir + "/" + onDisk));
            if (onDisk != from)
                QVERIFY(!QFile::exists(dir + "/" + from));
            QCOMPARE(QString::fromStdString(pane->project->GetNodePath(RowOf(result ? to : from), 1)),
                     dir + "/" + onDisk);
        }
        // The selection stays on the node.
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf(result ? to : from)}));
    }

    // A renamed group "a.b" to "a.c" is asked about; the project row asks
    // first and saves at once; a taken name is refused with the message.
    void RenameQuestionsAndRefusal()
    {
        Fresh();
        Select({RowOf("code")});
        QVERIFY(pane->RenameSelectedNode("a.b"));
        presses = {"No"};
        QCOMPARE(pane->RenameSelectedNode("a.c"), 0);
        QCOMPARE(boxes.size(), size_t(1));
        // The project: the autosave question, then the file follows.
        boxes.clear();
        Select({0});
        presses = {"Yes"};
        QCOMPARE(pane->RenameSelectedNode("thesis"), 1);
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdString(pane->project->path), dir + "/thesis.krpr");
        QVERIFY(QFile::exists(dir + "/thesis.krpr"));
        QVERIFY(!QFile::exists(dir + "/study.krpr"));
        QCOMPARE(java_projects_isDirty(pane->project->id), 0);
        QFile::rename(dir + "/thesis.krpr", dir + "/study.krpr");
        // Another file has the name: refused, the message names it.
        Touch("taken.do");
        boxes.clear();
        Select({RowOf("analysis.do")});
        QCOMPARE(pane->RenameSelectedNode("taken.do"), 0);
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].contains("taken.do"));
        QVERIFY(QFile::exists(dir + "/analysis.do"));
        // In place in the tree: the record's commit goes to the rename.
        Select({RowOf("readme")});
        QVERIFY(pane->record()->setData(pane->record()->index(RowOf("readme"), 0), "notes", Qt::EditRole));
        QVERIFY(RowOf("notes") >= 0);
        QVERIFY(!pane->record()->setData(pane->record()->index(RowOf("notes"), 0), "", Qt::EditRole));
    }

    // An editor of this frame that shows the file is told its new path,
    // also when the filter then hides the node.
    void OpenEditorFollowsTheRename()
    {
        Fresh();
        QWidget view;
        fake_view = &view;
        view_file = dir + "/analysis.do";
        view_told.clear();
        Select({RowOf("analysis.do")});
        QCOMPARE(pane->RenameSelectedNode("main.do"), 1);
        QCOMPARE(view_told, dir + "/main.do");
        // Filtered so that the new name no longer matches: the not-shown
        // message, the tree rebuilt, still 1, the editor still told.
        pane->searchEdit()->setText("main");
        QCOMPARE(Rows(), QStringList({"study", "  code", "    main.do"}));
        view_file = dir + "/main.do";
        boxes.clear();
        Select({2});
        QCOMPARE(pane->RenameSelectedNode("other.do"), 1);
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].contains(gui_text_ui_ex("DOEDIT_PROJECT_MSGBOX_FILE_RENAME_NOT_SHOWN_FILTER")));
        QCOMPARE(Rows(), QStringList({"study"}));
        QCOMPARE(view_told, dir + "/other.do");
        QVERIFY(QFile::exists(dir + "/other.do"));
        pane->searchEdit()->clear();
        // A file that cannot be read has no editor looked for.
        view_told.clear();
        view_file = dir + "/other.do";
        QFile::remove(dir + "/other.do");
        Select({RowOf("other.do")});
        QCOMPARE(pane->RenameSelectedNode("gone.do"), 1);
        QCOMPARE(view_told, QString());
        fake_view = nullptr;
    }

    void Relink()
    {
        Fresh();
        Touch("new.do");
        Select({RowOf("analysis.do")});
        pane->RelinkSelected(dir + "/new.do");
        QVERIFY(RowOf("new.do") >= 0);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("new.do")}));
        // Onto a file already in the group: the box, nothing changes.
        Select({RowOf("new.do")});
        pane->RelinkSelected(dir + "/readme");
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].contains(dir + "/readme"));
        QVERIFY(RowOf("new.do") >= 0);
        // Through the dialog, on the last filter used.
        Touch("z.do");
        pane->addFilterIndex = 2;
        chosen = {(dir + "/z.do").toStdString()};
        chosen_filter = 8;
        Select({RowOf("new.do")});
        pane->RelinkSelectedFile();
        QCOMPARE(last_request.filter_index, 2);
        QCOMPARE(last_request.filters.size(), size_t(8));
        QCOMPARE(pane->addFilterIndex, 8);
        QVERIFY(RowOf("z.do") >= 0);
        // Filtered so that the relinked node is hidden: the box, rebuilt.
        pane->searchEdit()->setText("z");
        boxes.clear();
        Select({RowOf("z.do")});
        pane->RelinkSelected(dir + "/analysis.do");
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].contains(gui_text_ui_ex("DOEDIT_PROJECT_MSGBOX_RELINK_NOT_SHOWN_FILTER")));
        QCOMPARE(Rows(), QStringList({"study"}));
        pane->searchEdit()->clear();
    }

    void FilterAndSearch()
    {
        Fresh();
        // Filter mode: each change filters.
        pane->searchEdit()->setText("READ");
        QCOMPARE(Rows(), QStringList({"study", "  code", "    readme"}));
        pane->RunCommand(PROJ_CMD_MATCH_CASE);
        QCOMPARE(Rows(), QStringList({"study"}));
        pane->RunCommand(PROJ_CMD_MATCH_CASE);
        pane->RunCommand(PROJ_CMD_STARTS_WITH);
        pane->searchEdit()->setText("do");
        QCOMPARE(Rows(), QStringList({"study"}));
        pane->RunCommand(PROJ_CMD_ENDS_WITH);
        QCOMPARE(Rows(), QStringList({"study", "  code", "    analysis.do"}));
        pane->RunCommand(PROJ_CMD_CONTAINS);
        // Search mode: typing does nothing, Enter finds the next match,
        // wrapping from below the selection.
        pane->RunCommand(PROJ_CMD_SEARCH);
        QCOMPARE(pane->searchEdit()->placeholderText(), gui_text_ui_core("PROJECTM_LBL_SEARCH_HINT"));
        pane->searchEdit()->clear();
        pane->RunCommand(PROJ_CMD_FILTER);
        pane->RunCommand(PROJ_CMD_SEARCH);
        ClickExpand(RowOf("data"));   // auto.dta hidden in a collapsed group
        pane->searchEdit()->setText("a");
        QCOMPARE(Rows().size(), 6);
        Select({RowOf("readme")});
        pane->ApplySearch(pane->searchText, false);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("data")}));
        // auto.dta: found inside the collapsed group, which opens.
        pane->ApplySearch(pane->searchText, false);
        QCOMPARE(Rows().size(), 7);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("auto.dta")}));
        pane->ApplySearch(pane->searchText, false);   // wraps to the top
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("analysis.do")}));
        // Backwards from row 3: nothing above, so from the last row down.
        pane->ApplySearch(pane->searchText, true);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("auto.dta")}));
        pane->ApplySearch(pane->searchText, true);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("data")}));
        // Without a selection a forward search does not wrap: the first.
        pane->tree()->selectionModel()->clearSelection();
        pane->ApplySearch(pane->searchText, false);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("analysis.do")}));
        // Typed: nothing happens until Enter; Shift+Enter goes back.
        pane->searchEdit()->setText("rea");
        Select({RowOf("analysis.do")});
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("analysis.do")}));
        QTest::keyClick(pane->searchEdit(), Qt::Key_Return);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("readme")}));
        QTest::keyClick(pane->searchEdit(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({RowOf("readme")}));   // the only match: wraps to itself
        pane->searchEdit()->setText("a");
        // The options popup shows the current marks.
        QMenu menu;
        pane->FillOptionsMenu(&menu);
        QCOMPARE(menu.actions().size(), 4);   // sub-menu, separator, filter, search
        QVERIFY(!menu.actions()[2]->isChecked());
        QVERIFY(menu.actions()[3]->isChecked());
        pane->RunCommand(PROJ_CMD_FILTER);
        pane->searchEdit()->clear();
    }

    void OpeningCommands_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("handled");
        QTest::newRow("dataset") << "/d/auto.dta" << "use `\"/d/auto.dta\"'" << 1;
        QTest::newRow("capitals") << "/d/AUTO.DTA" << "use `\"/d/AUTO.DTA\"'" << 1;
        QTest::newRow("graph") << "/d/my graph.gph" << "graph use `\"/d/my graph.gph\"'" << 1;
        QTest::newRow("help") << "/d/x.krhlp" << "view `\"/d/x.krhlp\"'" << 1;
        QTest::newRow("path diagram") << "/d/x.krsem" << "sembuilder `\"/d/x.krsem\"'" << 1;
        QTest::newRow("project") << "/d/x.krpr" << "projmanager `\"/d/x.krpr\"'" << 1;
        QTest::newRow("kmcl") << "/d/x.kmcl" << "view `\"/d/x.kmcl\"'" << 1;
        QTest::newRow("quote in name") << "/d/a\"b.dta" << "use `\"/d/a\"b.dta\"'" << 1;
        QTest::newRow("dollar") << "/d/a$b.dta" << "" << 1;
        QTest::newRow("backquote") << "/d/a`b.dta" << "" << 1;
        QTest::newRow("do-file") << "/d/x.do" << "" << 0;
        QTest::newRow("dotted folder") << "/d/my.data/notes" << "" << 0;
    }
    void OpeningCommands()
    {
        QFETCH(QString, path);
        QFETCH(QString, command);
        QFETCH(int, handled);
        QCOMPARE(QString::fromStdString(proj_command_for_path(path)), command);
        QCOMPARE(OpenFileByExtension(path), handled);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), command.isEmpty() ? QString() : command + "\r");
        // Refused: the box says why, and nothing goes to the kernel.
        QCOMPARE(boxes.size(), size_t(handled && command.isEmpty() ? 1 : 0));
    }

    // Opening items: a do-file in the editor, Execute sends do with the
    // path quoted, a graph's line runs to the end.
    void OpenExecuteAndGraphUse()
    {
        Fresh();
        QStringList opened;
        static QStringList *sink;
        sink = &opened;
        proj_frame_hooks.open_or_activate = [](QWidget *, const QString &p) { sink->push_back(p); };
        Touch("a b$.do");
        Select({RowOf("code")});
        pane->AddFile(dir + "/a b$.do");
        Select({RowOf("analysis.do")});
        QCOMPARE(pane->CanExecuteDo(), 1);
        QCOMPARE(pane->ExecuteSelectedDo(), 1);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), "do \"" + dir + "/analysis.do\"\r");
        // A dollar sign in the name is carried as itself, as the editor's
        // own Do carries it.
        Select({RowOf("a b$.do")});
        boxes.clear();
        QCOMPARE(pane->ExecuteSelectedDo(), 1);
        QCOMPARE(boxes.size(), size_t(0));
        QCOMPARE(QString::fromStdString(qt_keys_drained()), "do \"" + dir + "/a b\\$.do\"\r");
        DoubleClickRow(RowOf("a b$.do"));
        QCOMPARE(opened, QStringList({dir + "/a b$.do"}));
        Select({RowOf("readme")});
        QCOMPARE(pane->CanExecuteDo(), 0);
        // Open in the editor skips the project row and groups.
        opened.clear();
        Select({0, RowOf("code"), RowOf("readme"), RowOf("auto.dta")});
        pane->OpenSelectedInEditor();
        QCOMPARE(opened, QStringList({dir + "/readme", dir + "/auto.dta"}));
        proj_frame_hooks.open_or_activate = nullptr;
        // Without the frame's own opener the file goes to the do-file
        // editor's seam, marked as a project's item.
        static std::string seam_path;
        static int seam_flags = -1;
        gui_frame_ops.doedit_open_file = [](const char *p, const char *, int flags) -> QWidget * {
            seam_path = p;
            seam_flags = flags;
            return nullptr;
        };
        DoubleClickRow(RowOf("analysis.do"));
        QCOMPARE(QString::fromStdString(seam_path), dir + "/analysis.do");
        QCOMPARE(seam_flags, GUI_DOEDIT_OPEN_ITEM);
        gui_frame_ops.doedit_open_file = nullptr;
        // A graph saved by the kernel, opened from the project, is shown
        // again by graph use.
        const QString gph = dir + "/my \"first\" graph.gph";
        std::string quoted;
        QCOMPARE(cmd_quote_path(gph.toStdString(), quoted), 0);
        gui_submit_command_text("set obs 5");
        gui_submit_command_text("generate y = _n");
        gui_submit_command_text("graph7 y y");
        gui_submit_command_text("graph save " + quoted);
        qt_run_queued_lines();
        QVERIFY(QFile::exists(gph));
        Select({RowOf("data")});
        pane->AddFile(gph);
        DoubleClickRow(RowOf("my \"first\" graph.gph"));
        const std::string line = qt_keys_drained();
        QCOMPARE(QString::fromStdString(line), "graph use " + QString::fromStdString(quoted) + "\r");
        gui_submit_command_text(line.substr(0, line.size() - 1));
        gui_submit_command_text("graph export " + (dir + "/again.svg").toStdString());
        qt_run_queued_lines();
        QVERIFY(QFile::exists(dir + "/again.svg"));
    }

    void ContextMenu()
    {
        Fresh();
        presses.clear();
        pane->SaveProjectCommand();
        struct { std::vector<int> rows; std::vector<int> enabled; QString addLabel; } table[] = {
            {{}, {PROJ_CMD_EXECUTE_DO == 0 ? 0 : PROJ_CMD_CLOSE_PROJECT}, ""},
            {{0}, {PROJ_CMD_ADD_NEW_GROUP, PROJ_CMD_ADD_NEW_FILE, PROJ_CMD_ADD_EXISTING, PROJ_CMD_ADD_DIRECTORY,
                   PROJ_CMD_OPEN_FOLDER, PROJ_CMD_CLOSE_PROJECT}, "study"},
            {{3}, {PROJ_CMD_OPEN, PROJ_CMD_OPEN_IN_EDITOR, PROJ_CMD_EXECUTE_DO, PROJ_CMD_ADD_NEW_GROUP,
                   PROJ_CMD_GROUP_FROM_SELECTION, PROJ_CMD_ADD_EXISTING, PROJ_CMD_ADD_DIRECTORY, PROJ_CMD_ADD_NEW_FILE,
                   PROJ_CMD_REMOVE, PROJ_CMD_RELINK, PROJ_CMD_OPEN_FOLDER, PROJ_CMD_CLOSE_PROJECT}, "code"},
            {{1}, {PROJ_CMD_ADD_NEW_GROUP, PROJ_CMD_GROUP_FROM_SELECTION, PROJ_CMD_ADD_EXISTING,
                   PROJ_CMD_ADD_DIRECTORY, PROJ_CMD_ADD_NEW_FILE, PROJ_CMD_REMOVE, PROJ_CMD_CLOSE_PROJECT}, "code"},
            {{2, 3}, {PROJ_CMD_GROUP_FROM_SELECTION, PROJ_CMD_REMOVE, PROJ_CMD_CLOSE_PROJECT}, ""},
        };
        for (const auto &t : table) {
            Select(t.rows);
            QMenu *menu = pane->BuildContextMenu();
            std::vector<int> enabled;
            int items = 0;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                ++items;
                if (a->isEnabled())
                    enabled.push_back(a->data().toInt());
                if (a->data().toInt() == PROJ_CMD_ADD_NEW_FILE && !t.addLabel.isEmpty())
                    QCOMPARE(a->text(), gui_format_menu("PROJECT_ADD_NEW_FILE_TO_FMT", "%s",
                                                        t.addLabel.toUtf8().constData()));
            }
            QCOMPARE(items, 13);
            std::vector<int> want = t.enabled;
            std::sort(want.begin(), want.end());
            std::sort(enabled.begin(), enabled.end());
            QCOMPARE(enabled, want);
            delete menu;
        }
        // Unsaved changes enable Save.
        Select({1});
        pane->AddNewGroup();
        QMenu *menu = pane->BuildContextMenu();
        bool save = false;
        for (QAction *a : menu->actions())
            if (a->data().toInt() == PROJ_CMD_SAVE_PROJECT)
                save = a->isEnabled();
        QVERIFY(save);
        delete menu;
        // No project: no menu.
        pane->CloseProject(true);
        QVERIFY(!pane->BuildContextMenu());
    }

    void GroupsAndFolders()
    {
        Fresh();
        // New group from siblings; refused for nodes of two groups.
        Select({RowOf("analysis.do"), RowOf("readme")});
        pane->AddNewGroupFromSelection();
        QCOMPARE(Rows(), QStringList({"study", "  code", "    .profile", "    New Group", "      analysis.do",
                                       "      readme", "  data", "    auto.dta"}));
        Select({RowOf(".profile"), RowOf("auto.dta")});
        boxes.clear();
        pane->AddNewGroupFromSelection();
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].contains("siblings"));
        // A folder with its files, dot names left out by the setting.
        QDir().mkpath(dir + "/src/sub");
        write(dir + "/src/one.do", "1");
        write(dir + "/src/.hidden", "1");
        write(dir + "/src/sub/two.do", "2");
        proj_open_hooks.exclude_dot = [] { return true; };
        // The folder is chosen in the folder browser.
        auto pick = [](const QString &folder) {
            qt_when_modal([folder](QWidget *w) {
                auto *dlg = qobject_cast<QFileDialog *>(w);
                if (!dlg)
                    return;
                dlg->setDirectory(folder);
                static_cast<QDialog *>(dlg)->accept();
            });
        };
        // In filter mode where nothing of the folder matches: the
        // not-shown box, the tree as it was.
        pane->searchEdit()->setText("data");
        Select({RowOf("data")});
        boxes.clear();
        pick(dir + "/src");
        pane->AddDirectory();
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].contains(gui_text_ui_ex("DOEDIT_PROJECT_MSGBOX_ITEM_ADD_NOT_SHOWN_FILTER")));
        pane->searchEdit()->clear();
        QVERIFY(RowOf("src") > 0);
        ClickSelect({RowOf("src")});
        presses = {"Yes"};
        RemoveByMenu();
        QCOMPARE(RowOf("src"), -1);
        Select({RowOf("data")});
        pick(dir + "/src");
        pane->AddDirectory();
        const int r = RowOf("src");
        QVERIFY(r > 0);
        QCOMPARE(pane->SelectedRows(), std::vector<int>({r}));
        QCOMPARE(java_projects_getNodeType(pane->project->id, r), PROJ_NODE_PATH_GROUP);
        // The model's sort asked on the pane's project.
        proj_handle model;
        model.id = pane->project->id;
        QCOMPARE(SortNode(&model, r), -2);
        QCOMPARE(SortNode(&model, RowOf("auto.dta")), -1);
        QCOMPARE(SortNode(&model, RowOf("data")), 0);
        QCOMPARE(QString::fromStdString(pane->project->GetNodeParentPath(RowOf("src"))), dir + "/src");
        ClickExpand(RowOf("sub"));
        QVERIFY(RowOf("two.do") > 0);
        QCOMPARE(RowOf(".hidden"), -1);
        proj_open_hooks.exclude_dot = nullptr;
        // Open containing folder: the file shown, or its folder.
        static QString shown, folder;
        proj_open_hooks.show_file = [](const QString &p) { shown = p; };
        proj_open_hooks.open_folder = [](const QString &p) { folder = p; };
        Select({RowOf("one.do")});
        pane->OpenContainingFolder();
        QCOMPARE(shown, dir + "/src/one.do");
        QFile::remove(dir + "/src/one.do");
        pane->OpenContainingFolder();
        QCOMPARE(folder, dir + "/src");
        proj_open_hooks.show_file = nullptr;
        proj_open_hooks.open_folder = nullptr;
    }

    void AddNewFileCommand()
    {
        Fresh();
        // A file that does not exist is made empty, added and opened.
        static QStringList opened;
        opened.clear();
        proj_frame_hooks.open_or_activate = [](QWidget *, const QString &p) { opened.push_back(p); };
        Select({RowOf("code")});
        chosen = {(dir + "/fresh.do").toStdString()};
        pane->AddNewFile();
        QVERIFY(QFile::exists(dir + "/fresh.do"));
        QVERIFY(RowOf("fresh.do") > 0);
        QCOMPARE(opened, QStringList({dir + "/fresh.do"}));
        // One already in the group (a file of it selected): the box,
        // nothing else.
        Select({RowOf("readme")});
        pane->AddNewFile();
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY(boxes[0].contains(dir + "/fresh.do"));
        // An existing file not in the group: the question; Yes adds it.
        boxes.clear();
        Select({RowOf("data")});
        presses = {"Yes"};
        pane->AddNewFile();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(Rows().mid(RowOf("data")), QStringList({"  data", "    auto.dta", "    fresh.do"}));
        proj_frame_hooks.open_or_activate = nullptr;
    }

    void PropertiesPane()
    {
        Fresh();
        // analysis.do relative, readme absolute.
        java_projects_chgFileNodesPathStatus(pane->project->id, RowOf("analysis.do"), true);
        Select({RowOf("analysis.do")});
        QCOMPARE(props->Value(props->typeItem), gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_DOC"));
        QCOMPARE(props->Value(props->locationItem), gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_REL"));
        QCOMPARE(props->Value(props->relPathItem), QString("analysis.do"));
        QCOMPARE(props->Value(props->fullPathItem), dir + "/analysis.do");
        QVERIFY(props->LocationEditable());
        QCOMPARE(props->locationBox()->count(), 2);
        Select({RowOf("readme")});
        QCOMPARE(props->Value(props->locationItem), gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_ABS"));
        QCOMPARE(props->Value(props->relPathItem), QString());
        Select({RowOf("code")});
        QCOMPARE(props->Value(props->typeItem), gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_GROUP"));
        QVERIFY(!props->LocationEditable());
        QCOMPARE(props->Value(props->fullPathItem), QString());
        Select({0});
        QCOMPARE(props->Value(props->typeItem), gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_PROJ"));
        QCOMPARE(props->Value(props->fullPathItem), dir + "/study.krpr");
        // Mixed: empty but editable; the drop-down offers the two locations
        // after the empty entry that shows the mixed state. The empty entry
        // chosen changes nothing, REL makes both relative.
        Select({RowOf("analysis.do"), RowOf("readme"), RowOf("code")});
        QCOMPARE(props->Value(props->locationItem), QString());
        QVERIFY(props->LocationEditable());
        props->resize(500, 300);
        props->show();
        QVERIFY(QTest::qWaitForWindowExposed(props));
        QComboBox *location = props->locationBox();
        const QString rel = gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_REL");
        const QString abs = gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_ABS");
        QStringList offered;
        for (int i = 0; i < location->count(); ++i)
            offered << location->itemText(i);
        QCOMPARE(offered, QStringList({QString(), rel, abs}));
        QVERIFY(ui_choose_in_combo(location, 0));
        QCOMPARE(java_projects_getNodePathIsRel(pane->project->id, RowOf("readme")), 0);
        QCOMPARE(java_projects_getNodePathIsRel(pane->project->id, RowOf("analysis.do")), 1);
        QVERIFY(ui_choose_in_combo(location, location->findText(rel)));
        QCOMPARE(java_projects_getNodePathIsRel(pane->project->id, RowOf("readme")), 1);
        QCOMPARE(props->Value(props->locationItem), rel);
        // The name typed over the name's field, Enter: the same name in
        // another case renames nothing, another name renames the file.
        Select({RowOf("readme")});
        QVERIFY(ui_type_into(props->nameEdit(), "README"));
        QTest::keyClick(props->nameEdit(), Qt::Key_Return);
        QVERIFY(RowOf("readme") >= 0);
        QVERIFY(QFile::exists(dir + "/readme"));
        QVERIFY(ui_type_into(props->nameEdit(), "notes.txt"));
        QTest::keyClick(props->nameEdit(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return RowOf("notes.txt") >= 0; }, 20000));
        QVERIFY(QFile::exists(dir + "/notes.txt"));
        // A click on the relative path's button opens the relink dialog.
        chosen.clear();
        last_request = {};
        Select({RowOf("notes.txt")});
        QVERIFY(ui_click_button(props->relinkButton()));
        QCOMPARE(last_request.filters.size(), size_t(8));
        props->hide();
        // Without a project a name typed in the pane clears it.
        CProjPropertiesPane lone;
        lone.SetItem(1, nullptr, "x", "y", "z", "w", 1, 1);
        lone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lone));
        QVERIFY(ui_type_into(lone.nameEdit(), "q"));
        QTest::keyClick(lone.nameEdit(), Qt::Key_Return);
        QCOMPARE(lone.Value(lone.nameItem), QString());
    }

    // Before the program exits every project with unsaved changes is asked
    // about through the kernel's hook; a cancel stops the exit.
    void ExitAsksAboutEveryModifiedProject()
    {
        Fresh();
        CKrProjectManager second;
        QCOMPARE(second.NewProject(dir + "/second.krpr"), 0);
        proj_query_save_install();
        QVERIFY(app_link.projects_query_save == proj_query_save_all);
        QCOMPARE(proj_panes().size(), size_t(2));
        // Unchanged projects: nothing asked.
        pane->SaveProjectCommand();
        boxes.clear();
        QCOMPARE(gui_projects_query_save(), 1);
        QCOMPARE(boxes.size(), size_t(0));
        // Both changed: Save for the first, Cancel for the second.
        Select({1});
        pane->AddNewGroup();
        second.project->AddNewGroup(0, "g");
        presses = {"Save", "Cancel"};
        QCOMPARE(gui_projects_query_save(), 0);
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(java_projects_isDirty(pane->project->id), 0);
        QVERIFY(boxes[1].contains(dir + "/second.krpr"));
        presses = {"Don't Save"};
        QCOMPARE(gui_projects_query_save(), 1);
        proj_query_save_remove();
        QVERIFY(app_link.projects_query_save == nullptr);
        second.CloseProject(true);
    }

    // The model's failures come back as codes.
    void BridgeFailures()
    {
        Fresh();
        const int id = pane->project->id;
        QCOMPARE(proj_call_int("noSuchMethod", "(I)I", {proj_int(id)}), PROJ_THREW);
        QCOMPARE(java_projects_isDirty(999), -1);
        QCOMPARE(java_projects_isInUse(999), 0);
        std::vector<int32_t> rows{1, 2};
        QCOMPARE(proj_call_rows("getIndexPath", "(II)[I", {proj_int(id), proj_int(RowOf("readme"))}, &rows), 2);
        QCOMPARE(rows, std::vector<int32_t>({0, 2}));
        std::vector<int32_t> one{7};
        QCOMPARE(proj_call_rows("getIndexPath", "(II)[I", {proj_int(id), proj_int(RowOf("readme"))}, &one), -1);
        QCOMPARE(one, std::vector<int32_t>({7}));
        // A long text is cut to 5286 bytes at a character's start.
        Select({RowOf("code")});
        const QString longName(3000, QChar(0xE9));
        QVERIFY(pane->RenameSelectedNode(longName));
        QCOMPARE(pane->project->GetNodeName(RowOf("code") < 0 ? 1 : 1).size(), size_t(5286));
    }
};

QTEST_MAIN(ProjectManagerTest)
#include "project_manager_test.moc"
