// A project as a user keeps it, in the program as korva-gui sets itself up,
// on a real X server: a project file from someone else, whose files carry
// names with a space, a dollar sign, a backquote, quotes and line ends, is
// opened with the projmanager command and each do-file is run by its
// row's context menu (Execute), which runs that very file; a group added
// from the context menu and named in place, a file removed, the project
// closed with its question answered by each button, and what Save wrote
// read back. Skipped without a Java runtime.
#include <QtTest>

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>
#include <QTreeView>

#include <unistd.h>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/projmanager/project_handle.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_tree.h"
#include "ui/shell/gui_ui_helpers.h"

#pragma push_macro("slots")
#undef slots
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/java/jvm.h"
#pragma pop_macro("slots")

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The do-file editor whose pane holds the project of the path, if any.
CDoEditor *editor_of(const QString &path)
{
    for (CDoEditor *d : CDoEditor::Frames())
        if (d->projectPane() && d->projectPane()->project &&
            QString::fromStdString(d->projectPane()->project->path) == path)
            return d;
    return nullptr;
}

// Opens the project as a user types it in the Command window.
CDoEditor *open_project(const QString &path)
{
    std::string quoted;
    if (cmd_quote_text(path.toStdString(), quoted) != 0)
        return nullptr;
    qt_keys_drained();
    qt_run_typed("projmanager " + quoted);
    CDoEditor *d = editor_of(path);
    if (d) {
        d->activateWindow();
        for (int i = 0; i < 1000 && !d->isActiveWindow(); ++i)
            QTest::qWait(20);
    }
    return d;
}

QStringList rows(CKrProjectManager *p)
{
    QStringList out;
    for (int r = 0; p && p->project && r < p->record()->rowCount(); ++r)
        out << QString::fromStdString(p->project->GetNodeName(r));
    return out;
}

QPoint row_point(CKrProjectManager *p, int row)
{
    const QRect r = p->tree()->visualRect(p->record()->index(row, 0));
    return QPoint(r.left() + 4 * PROJ_TREE_INDENT + 30, r.center().y());
}

void click_row(CKrProjectManager *p, int row)
{
    QWidget *vp = p->tree()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(10, vp->height() - 4));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, row_point(p, row));
}

// The row clicked, then its context menu's item chosen.
bool choose(CKrProjectManager *p, int row, const QString &caption)
{
    click_row(p, row);
    return ui_context_menu_choose(p->tree()->viewport(), row_point(p, row), caption);
}

QString menu_caption(const char *key) { return gui_text_menu(key).remove(QLatin1Char('&')); }

// Presses the button of the message box that comes up next; its text and
// its detail, a line apart, are kept in *asked.
void answer_next_box(const QString &button, QStringList *asked)
{
    qt_when_modal([button, asked](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        *asked << box->text() + QLatin1Char('\n') + box->informativeText();
        for (QAbstractButton *b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == button) {
                ui_press_shown(b);
                return;
            }
        box->close();
    });
}

// A file name as an attribute of the project file.
QByteArray xml_attr(const QByteArray &name)
{
    QByteArray out;
    for (char c : name) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

// Notes and closes every box that comes up while it lives.
struct BoxCloser {
    QStringList seen;
    QTimer timer;
    BoxCloser()
    {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                seen << (box ? box->text() : w->windowTitle());
                w->close();
            }
        });
        timer.start();
    }
};

}  // namespace

class ProjectLifecycleUserXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        char b[5286];
        if (access(jvm_dll_path(b, sizeof b), R_OK) != 0)
            QSKIP("no Java runtime");
        work = new QTemporaryDir;
        QVERIFY(work->isValid());
        QVERIFY((frame = desktop_start_shown(false)));
    }
    void cleanupTestCase() { delete work; }

    // A stranger's project: every do-file of it, whatever its name, runs
    // from its row's Execute, and only that file runs; no name is taken
    // as a command or a macro.
    void executeRunsTheNamedFile_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("plain.do");
        QTest::newRow("space and dollar") << QByteArray("a b$.do");
        QTest::newRow("a global's name") << QByteArray("$HOME x.do");
        QTest::newRow("backquote") << QByteArray("t`ick'.do");
        QTest::newRow("double quote") << QByteArray("say \"hi\".do");
        QTest::newRow("closing compound quote") << QByteArray("end\"'.do");
        QTest::newRow("backslashes") << QByteArray("back\\\\slash\\.do");
        QTest::newRow("line feed") << QByteArray("two\nlines.do");
        QTest::newRow("carriage return") << QByteArray("cr\r; display 6.do");
    }
    void executeRunsTheNamedFile()
    {
        QFETCH(QByteArray, name);
        const QString dir = work->path() + "/run";
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + "/" + QString::fromUtf8(name);
        const QByteArray tag = "ran " + QByteArray::number(qHash(name) % 100000);
        write_file(file, "display \"" + tag + "\"\n");
        const QString proj = dir + "/p" + QString::number(qHash(name) % 100000) + ".krpr";
        write_file(proj, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                         "<korvaproject name=\"strange `$x' &quot;\" version=\"1\">\n"
                         "    <file name=\"" + xml_attr(name) + "\" path=\"" + xml_attr(name) +
                             "\" relative=\"1\"/>\n"
                         "</korvaproject>\n");
        CDoEditor *ed = open_project(proj);
        QVERIFY(ed);
        CKrProjectManager *p = ed->projectPane();
        QTRY_COMPARE(rows(p).size(), 2);
        QCOMPARE(QString::fromStdString(p->project->GetNodePath(1, 1)), file);

        // Any box that comes up is noted and closed.
        QStringList boxes;
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [&boxes] {
            if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                boxes << (box ? box->text() : w->windowTitle());
                w->close();
            }
        });
        closer.start();
        const int32_t before = desktop_results_total();
        QVERIFY(choose(p, 1, menu_caption("PROJECT_EXECUTE_DO")));
        qt_run_queued_lines();
        QCOMPARE(boxes, QStringList());
        const QStringList out = desktop_results_after(before);
        QVERIFY2(out.contains(QString::fromUtf8(tag)), qPrintable(out.join('\n')));
        for (const QString &l : out)
            QVERIFY2(!l.startsWith(QLatin1String("r(")) && l != QLatin1String("6"), qPrintable(out.join('\n')));
        closer.stop();
        QVERIFY(p->CloseProject(true) == 1);
        ed->close();
    }
    // Project files from someone else: malformed ones, groups nested past
    // the bound, or names holding quotes, macro marks and line ends, open
    // or are refused without a crash, and nothing in them runs.
    void strangersProjectFiles_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("shown");  // the rows; empty when refused
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        QTest::newRow("cut short") << head + "<korvaproject name=\"p\" version=\"1\"><group name=\"g\""
                                   << QStringList();
        QTest::newRow("not a project") << QByteArray("display 7\n") << QStringList();
        QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe<<\"", 8) << QStringList();
        QByteArray deep = head + "<korvaproject name=\"p\" version=\"1\">";
        for (int i = 0; i < 300; ++i)
            deep += "<group collapsed=\"1\" name=\"g\">";
        for (int i = 0; i < 300; ++i)
            deep += "</group>";
        QTest::newRow("groups 300 deep") << deep + "</korvaproject>\n" << QStringList();
        QTest::newRow("hostile names")
            << head + "<korvaproject name=\"p `display 8' $HOME\" version=\"1\">"
                      "<group collapsed=\"0\" name=\"g&quot;';display 9&#10;display 10\">"
                      "<file name=\"f `x'&#13;&#10;.do\" path=\"f `x'&#13;&#10;.do\" relative=\"1\"/>"
                      "</group></korvaproject>\n"
            << QStringList{"p `display 8' $HOME", "g\"';display 9\ndisplay 10", "f `x'\r\n.do"};
    }
    void strangersProjectFiles()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, shown);
        const QString dir = work->path() + "/strange";
        QVERIFY(QDir().mkpath(dir));
        const QString proj = dir + "/s" + QString::number(qHash(body) % 100000) + ".krpr";
        write_file(proj, body);
        BoxCloser boxes;
        const int32_t before = desktop_results_total();
        CDoEditor *ed = open_project(proj);
        qt_run_queued_lines();
        const QStringList out = desktop_results_after(before);
        for (const QString &l : out)
            QVERIFY2(l != "7" && l != "8" && l != "9" && l != "10", qPrintable(out.join('\n')));
        if (shown.isEmpty()) {
            QVERIFY(!ed);
            // The refusal is said in one box (the reason goes to the Results).
            QCOMPARE(boxes.seen.size(), 1);
            return;
        }
        QVERIFY(ed);
        CKrProjectManager *p = ed->projectPane();
        QTRY_COMPARE(rows(p), shown);
        QCOMPARE(QString::fromStdString(p->project->GetNodePath(2, 1)), dir + "/" + shown[2]);
        // Saved after an edit and opened again, every name comes back as
        // it was.
        QVERIFY(choose(p, 0, gui_text_menu("PROJECT_ADD_NEW_GROUP_TO_FMT").remove(QLatin1Char('&'))
                                 .replace(QLatin1String("{0}"), shown[0])));
        QLineEdit *in_place = nullptr;
        QTRY_VERIFY((in_place = p->tree()->viewport()->findChild<QLineEdit *>()) && in_place->isVisible());
        QTest::keyClick(in_place, Qt::Key_Return);
        QTRY_COMPARE(rows(p).size(), shown.size() + 1);
        QVERIFY(ui_click_menu_path(ed->menuBar(), {menu_caption("FILE"), menu_caption("FILE_SAVE_PROJECT")}));
        QVERIFY(ui_click_menu_path(ed->menuBar(), {menu_caption("FILE"), menu_caption("FILE_CLOSE_PROJECT")}));
        QTRY_VERIFY(!p->project);
        ed->close();
        ed = open_project(proj);
        QVERIFY(ed);
        p = ed->projectPane();
        QTRY_COMPARE(rows(p), shown + QStringList{gui_text_ui_ex("PROJMAN_LBL_NEW_GROUP")});
        QCOMPARE(QString::fromStdString(p->project->GetNodePath(2, 1)), dir + "/" + shown[2]);
        QCOMPARE(boxes.seen, QStringList());
        p->CloseProject(true);
        ed->close();
    }

    // The tree edited from its context menu, and the close question
    // answered with each of its buttons: Cancel keeps the project, Don't
    // Save leaves the file as it was, Save writes what the tree shows and
    // it reads back so.
    void editCloseAndReadBack()
    {
        const QString dir = work->path() + "/edit";
        QVERIFY(QDir().mkpath(dir));
        write_file(dir + "/one.do", "display 1\n");
        write_file(dir + "/two.do", "display 2\n");
        const QString proj = dir + "/work.krpr";
        const QByteArray original = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                    "<korvaproject name=\"work\" version=\"1\">\n"
                                    "    <file name=\"one.do\" path=\"one.do\" relative=\"1\"/>\n"
                                    "    <file name=\"two.do\" path=\"two.do\" relative=\"1\"/>\n"
                                    "</korvaproject>\n";
        write_file(proj, original);
        const QString project_name = QStringLiteral("work");
        const QString add_group = gui_text_menu("PROJECT_ADD_NEW_GROUP_TO_FMT").remove(QLatin1Char('&'))
                                      .replace(QLatin1String("{0}"), project_name);

        for (const QString &answer : {QString("Cancel"), QString("Don't Save"), QString("Save")}) {
            CDoEditor *ed = open_project(proj);
            QVERIFY(ed);
            CKrProjectManager *p = ed->projectPane();
            QTRY_COMPARE(rows(p), (QStringList{"work", "one.do", "two.do"}));
            // A new group under the project, named as it comes up.
            QVERIFY(choose(p, 0, add_group));
            QLineEdit *in_place = nullptr;
            QTRY_VERIFY((in_place = p->tree()->viewport()->findChild<QLineEdit *>()) && in_place->isVisible());
            QTest::keyClick(in_place, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(in_place, QStringLiteral("mine \"$x'"));
            QTest::keyClick(in_place, Qt::Key_Return);
            QTRY_VERIFY(rows(p).contains(QStringLiteral("mine \"$x'")));
            // two.do removed, after its question is answered Yes.
            QStringList asked;
            answer_next_box(QStringLiteral("Yes"), &asked);
            QVERIFY(choose(p, (int)rows(p).indexOf("two.do"), menu_caption("PROJECT_REMOVE_FROM_PROJECT")));
            QTRY_COMPARE(asked.size(), 1);
            QCOMPARE(asked.front(),
                     gui_text_ui_ex("PROJMAN_MSGBOX_CONFIRM_REMOVE_SELECTED_ITEMS_FMT").replace("{0}", "1") + "\n");
            QTRY_VERIFY(!rows(p).contains(QStringLiteral("two.do")));
            QVERIFY(QFile::exists(dir + "/two.do"));
            const QStringList edited = rows(p);
            if (answer == QLatin1String("Save"))
                qt_keep_picture(ed, QStringLiteral("project_lifecycle_edited.png"));

            asked.clear();
            answer_next_box(answer, &asked);
            QVERIFY(choose(p, 0, menu_caption("FILE_CLOSE_PROJECT")));
            QTRY_COMPARE(asked.size(), 1);
            QCOMPARE(asked.front(), gui_text_ui_ex("DOEDIT_PROJECT_MSGBOX_PROJECT_MODIFIED_SAVE") + "\n" +
                                        gui_text_ui_ex("MSGBOX_CONFIRM_SAVE_CHANGES_FMT").replace("{0}", proj));
            if (answer == QLatin1String("Cancel")) {
                QVERIFY(p->project);
                QCOMPARE(rows(p), edited);
                QCOMPARE(read_file(proj), original);
                // Closed unasked for the next round.
                QVERIFY(p->CloseProject(true) == 1);
            } else {
                QTRY_VERIFY(!p->project);
                QCOMPARE(rows(p), QStringList());
            }
            if (answer != QLatin1String("Save"))
                QCOMPARE(read_file(proj), original);
            ed->close();
            if (answer == QLatin1String("Save")) {
                ed = open_project(proj);
                QVERIFY(ed);
                QTRY_COMPARE(rows(ed->projectPane()), edited);
                ed->projectPane()->CloseProject(true);
                ed->close();
            }
        }
    }
    // The frame's menus: Project > Execute runs the selected do-file,
    // Project > Add New Group adds under the project row, File > Save
    // Project writes it, and File > Close Project then asks nothing.
    void frameMenus()
    {
        const QString dir = work->path() + "/menus";
        QVERIFY(QDir().mkpath(dir));
        write_file(dir + "/m $y.do", "display \"menu ran\"\n");
        const QString proj = dir + "/menus.krpr";
        write_file(proj, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                         "<korvaproject name=\"menus\" version=\"1\">\n"
                         "    <file name=\"m $y.do\" path=\"m $y.do\" relative=\"1\"/>\n"
                         "</korvaproject>\n");
        CDoEditor *ed = open_project(proj);
        QVERIFY(ed);
        CKrProjectManager *p = ed->projectPane();
        QTRY_COMPARE(rows(p), (QStringList{"menus", "m $y.do"}));
        const QString project_menu = menu_caption("PROJECT");
        const QString file_menu = menu_caption("FILE");

        BoxCloser boxes;
        click_row(p, 1);
        const int32_t before = desktop_results_total();
        QVERIFY(ui_click_menu_path(ed->menuBar(), {project_menu, menu_caption("PROJECT_EXECUTE_DO")}));
        qt_run_queued_lines();
        QVERIFY(desktop_results_after(before).contains(QStringLiteral("menu ran")));

        click_row(p, 0);
        QVERIFY(ui_click_menu_path(ed->menuBar(), {project_menu, menu_caption("PROJECT_ADD_NEW_GROUP")}));
        QLineEdit *in_place = nullptr;
        QTRY_VERIFY((in_place = p->tree()->viewport()->findChild<QLineEdit *>()) && in_place->isVisible());
        QTest::keyClick(in_place, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(in_place, QStringLiteral("from menu"));
        QTest::keyClick(in_place, Qt::Key_Return);
        QTRY_VERIFY(rows(p).contains(QStringLiteral("from menu")));
        QVERIFY(ui_click_menu_path(ed->menuBar(), {file_menu, menu_caption("FILE_SAVE_PROJECT")}));
        QTRY_VERIFY(read_file(proj).contains("name=\"from menu\""));
        QVERIFY(ui_click_menu_path(ed->menuBar(), {file_menu, menu_caption("FILE_CLOSE_PROJECT")}));
        QTRY_VERIFY(!p->project);
        QCOMPARE(boxes.seen, QStringList());
        ed->close();
    }
    // File > New > Project and File > Open > Project, each through the
    // file dialog with a name typed into it: the new project is written
    // at once and shows its row; a file added by Project > Add Existing
    // Files and saved; closed without a question, it opens again from the
    // dialog holding the file.
    void newAndOpenThroughTheDialog()
    {
        const QString dir = work->path() + "/new $z";
        QVERIFY(QDir().mkpath(dir));
        const QString proj = dir + "/fresh `p'.krpr";
        qt_run_typed("doedit");
        CDoEditor *ed = nullptr;
        for (CDoEditor *d : CDoEditor::Frames())
            if (d->isVisible() && d->projectPane() && !d->projectPane()->project)
                ed = d;
        QVERIFY(ed);
        ed->activateWindow();
        QTRY_VERIFY(ed->isActiveWindow());
        const auto type_name = [](const QString &path) {
            return [path](QWidget *w) {
                auto *dlg = qobject_cast<QFileDialog *>(w);
                auto *name = dlg ? dlg->findChild<QLineEdit *>("fileNameEdit") : nullptr;
                if (!name) {
                    w->close();
                    return;
                }
                // Typed again when the chooser has not taken it (a loaded
                // machine can let the chooser reset its field as it reads
                // the folder it opened in).
                QElapsedTimer clock;
                clock.start();
                while (dlg->isVisible() && clock.elapsed() < 60000) {
                    ui_type_into(name, path);
                    // The field keeps the name a moment before Return.
                    if (QTest::qWaitFor([name, path] { return name->text() != path; }, 300))
                        continue;
                    if (ui_file_name_enter(dlg, name))
                        break;
                }
            };
        };
        const QString file_menu = menu_caption("FILE");
        // The chooser before has gone: the watcher answers the next one.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        qt_when_modal(type_name(proj));
        QVERIFY(ui_click_menu_path(ed->menuBar(), {file_menu, menu_caption("FILE_NEW_M"), menu_caption("FILE_NEW_PROJECT")}));
        CKrProjectManager *p = ed->projectPane();
        QTRY_VERIFY(p->project);
        QTRY_COMPARE(rows(p), (QStringList{"fresh `p'"}));
        QVERIFY(QFile::exists(proj));
        // A file added by Project > Add Existing Files, typed into its dialog.
        const QString added = dir + "/added $x.do";
        write_file(added, "display 3\n");
        click_row(p, 0);
        // The chooser before has gone: the watcher answers the next one.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        qt_when_modal(type_name(added));
        QVERIFY(ui_click_menu_path(ed->menuBar(), {menu_caption("PROJECT"), menu_caption("PROJECT_ADD_EXISTING_FILES")}));
        QTRY_COMPARE(rows(p), (QStringList{"fresh `p'", "added $x.do"}));
        QVERIFY(ui_click_menu_path(ed->menuBar(), {file_menu, menu_caption("FILE_SAVE_PROJECT")}));
        {
            BoxCloser boxes;
            QVERIFY(ui_click_menu_path(ed->menuBar(), {file_menu, menu_caption("FILE_CLOSE_PROJECT")}));
            QTRY_VERIFY(!p->project);
            QCOMPARE(boxes.seen, QStringList());
        }
        // The chooser before has gone: the watcher answers the next one.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        qt_when_modal(type_name(proj));
        QVERIFY(ui_click_menu_path(ed->menuBar(), {file_menu, menu_caption("FILE_OPEN_M"), menu_caption("FILE_OPEN_PROJECT")}));
        QTRY_VERIFY(p->project);
        QTRY_COMPARE(rows(p), (QStringList{"fresh `p'", "added $x.do"}));
        QCOMPARE(QString::fromStdString(p->project->path), proj);
        QCOMPARE(QString::fromStdString(p->project->GetNodePath(1, 1)), added);
        p->CloseProject(true);
        ed->close();
    }
    // A file renamed in the tree tells the editor that shows that very file,
    // and no other: an open file whose name differs from it only in letter
    // case is another file here, and keeps its own name (saving it then
    // would have written over the renamed file).
    void renameTellsOnlyTheEditorOfThatFile()
    {
        const QString dir = work->path() + "/case";
        QVERIFY(QDir().mkpath(dir));
        write_file(dir + "/analysis.do", "display 1\n");
        write_file(dir + "/Analysis.do", "display 2\n");
        const QString proj = dir + "/case.krpr";
        write_file(proj, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                         "<korvaproject name=\"case\" version=\"1\">\n"
                         "    <file name=\"analysis.do\" path=\"analysis.do\" relative=\"1\"/>\n"
                         "    <file name=\"Analysis.do\" path=\"Analysis.do\" relative=\"1\"/>\n"
                         "</korvaproject>\n");
        CDoEditor *ed = open_project(proj);
        QVERIFY(ed);
        CKrProjectManager *p = ed->projectPane();
        QTRY_COMPARE(rows(p).size(), 3);
        // Analysis.do opened by a double click on its row.
        const int other = (int)rows(p).indexOf(QStringLiteral("Analysis.do"));
        QVERIFY(other > 0);
        click_row(p, other);
        QTest::mouseDClick(p->tree()->viewport(), Qt::LeftButton, Qt::NoModifier, row_point(p, other));
        QTRY_VERIFY(ed->ActiveDocument() && ed->ActiveDocument()->PathName() == dir + "/Analysis.do");
        // analysis.do renamed in place: F2 on its row, the new name, Return.
        click_row(p, (int)rows(p).indexOf(QStringLiteral("analysis.do")));
        QTest::keyClick(p->tree(), Qt::Key_F2);
        QLineEdit *in_place = nullptr;
        QTRY_VERIFY((in_place = p->tree()->viewport()->findChild<QLineEdit *>()) && in_place->isVisible());
        QTest::keyClick(in_place, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(in_place, QStringLiteral("report.do"));
        QTest::keyClick(in_place, Qt::Key_Return);
        QTRY_VERIFY(rows(p).contains(QStringLiteral("report.do")));
        QCOMPARE(read_file(dir + "/report.do"), QByteArray("display 1\n"));
        QCOMPARE(ed->ChildCount(), 1);
        QCOMPARE(ed->Child(0)->Document()->PathName(), dir + "/Analysis.do");
        QCOMPARE(ed->Child(0)->Document()->Title(), QStringLiteral("Analysis.do"));
        p->CloseProject(true);
        ed->close();
    }
    // Files from outside dropped on the tree below its rows are not added
    // to the project: the frame opens them, as files dropped elsewhere on
    // it.
    void filesDroppedBelowTheRowsOpen()
    {
        const QString dir = work->path() + "/below";
        QVERIFY(QDir().mkpath(dir));
        write_file(dir + "/in.do", "display 1\n");
        write_file(dir + "/dropped $x.do", "display 2\n");
        const QString proj = dir + "/below.krpr";
        write_file(proj, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                         "<korvaproject name=\"below\" version=\"1\">\n"
                         "    <file name=\"in.do\" path=\"in.do\" relative=\"1\"/>\n"
                         "</korvaproject>\n");
        CDoEditor *ed = open_project(proj);
        QVERIFY(ed);
        CKrProjectManager *p = ed->projectPane();
        QTRY_COMPARE(rows(p), (QStringList{"below", "in.do"}));
        QWidget *vp = p->tree()->viewport();
        const QRect last = p->tree()->visualRect(p->record()->index(1, 0));
        const QPoint below(last.left() + 20, last.bottom() + 40);
        QVERIFY(below.y() < vp->height());
        QVERIFY(!p->tree()->indexAt(below).isValid());
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(dir + "/dropped $x.do")});
        QDragEnterEvent enter(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        QDragMoveEvent move(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QDropEvent drop(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &drop);
        QTRY_VERIFY(ed->ActiveDocument() && ed->ActiveDocument()->PathName() == dir + "/dropped $x.do");
        QCOMPARE(rows(p), (QStringList{"below", "in.do"}));
        p->CloseProject(true);
        ed->close();
    }
};

QTEST_MAIN(ProjectLifecycleUserXvfbTest)
#include "project_lifecycle_user_xvfb_test.moc"
