// Project items renamed as a user renames them, in the program as
// korva-gui sets itself up, on a real X server: a project opened with the
// projmanager command, a do-file of it opened in the do-file editor by a
// double click on its row, then renamed in place in the tree (a click on the
// selected row, the new name, Return) and in the Name field of the properties pane; the file on
// disk, the tree, the editor's tab and the questions asked; and the search
// box typed into in its filter and search modes, chosen from the pane's
// options button. Skipped without a Java runtime.
#include <QtTest>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <unistd.h>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/projmanager/project_handle.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_properties.h"
#include "ui/projmanager/project_tree.h"

#pragma push_macro("slots")
#undef slots
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/java/jvm.h"
#pragma pop_macro("slots")

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;
CDoEditor *editor = nullptr;

// The bytes as the whole of the file (a failure to open it fails the test).
void write_file(const QString &path, const QByteArray &bytes) { qt_write_file(path, bytes); }

CKrProjectManager *pane() { return editor ? editor->projectPane() : nullptr; }

QStringList rows()
{
    QStringList out;
    CKrProjectManager *p = pane();
    for (int r = 0; p && p->project && r < p->record()->rowCount(); ++r)
        out << QString::fromStdString(p->project->GetNodeName(r));
    return out;
}

int row_of(const QString &name) { return (int)rows().indexOf(name); }

QPoint row_point(int row)
{
    const QRect r = pane()->tree()->visualRect(pane()->record()->index(row, 0));
    return QPoint(r.left() + 4 * PROJ_TREE_INDENT + 30, r.center().y());
}

// A click on the row's name, the tree holding the focus.
void click_row(int row)
{
    QWidget *vp = pane()->tree()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(10, vp->height() - 4));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, row_point(row));
}

// The tabs of the editor, by title.
QStringList tabs()
{
    QStringList out;
    for (int i = 0; i < editor->ChildCount(); ++i)
        out << editor->Child(i)->Document()->Title();
    return out;
}

// Presses the button of the message box that comes up next; the box's
// text is kept.
QStringList *asked = nullptr;
void answer_next_box(const QString &button)
{
    qt_when_modal([button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        if (asked)
            *asked << box->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == button) {
                ui_press_shown(b);
                return;
            }
        box->close();
    });
}

}  // namespace

class ProjectPaneUserXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        char b[5286];
        if (access(jvm_dll_path(b, sizeof b), R_OK) != 0)
            QSKIP("no Java runtime");
        QVERIFY(doedit_session_start(work, frame));
        const QString dir = work->path();
        write_file(dir + "/analysis.do", "display 1\n");
        write_file(dir + "/readme", "notes\n");
        write_file(dir + "/study.krpr",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                   "<korvaproject name=\"study\" version=\"1\">\n"
                   "    <group collapsed=\"0\" name=\"code\">\n"
                   "        <file name=\"analysis.do\" path=\"analysis.do\" relative=\"1\"/>\n"
                   "        <file name=\"readme\" path=\"readme\" relative=\"1\"/>\n"
                   "    </group>\n"
                   "</korvaproject>\n");
        std::string quoted;
        QCOMPARE(cmd_quote_text((dir + "/study.krpr").toStdString(), quoted), 0);
        qt_keys_drained();
        qt_run_typed("projmanager " + quoted);
        for (CDoEditor *d : CDoEditor::Frames())
            if (d->isVisible() && d->projectPane() && d->projectPane()->project)
                editor = d;
        QVERIFY(editor);
        editor->activateWindow();
        QTRY_VERIFY(editor->isActiveWindow());
        QTRY_COMPARE(rows(), (QStringList{"study", "code", "analysis.do", "readme"}));
    }
    void cleanupTestCase()
    {
        if (editor)
            qt_keep_picture(editor, QStringLiteral("project_pane_user.png"));
        delete work;
    }

    // Double click: the do-file opens in this editor; renamed in place,
    // the file on disk, the tree and the editor's tab follow.
    void inPlaceRenameReachesTheOpenEditor()
    {
        const QString dir = work->path();
        const int r = row_of(QStringLiteral("analysis.do"));
        QVERIFY(r >= 0);
        click_row(r);
        QTest::mouseDClick(pane()->tree()->viewport(), Qt::LeftButton, Qt::NoModifier, row_point(r));
        QTRY_VERIFY(editor->ActiveDocument() && editor->ActiveDocument()->PathName() == dir + "/analysis.do");
        const int before = editor->ChildCount();

        // A click on the selected row, after a user's pause (not a double
        // click), edits its name in place.
        click_row(row_of(QStringLiteral("analysis.do")));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(pane()->tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          row_point(row_of(QStringLiteral("analysis.do"))));
        QLineEdit *in_place = nullptr;
        QTRY_VERIFY((in_place = pane()->tree()->viewport()->findChild<QLineEdit *>()) && in_place->isVisible());
        QCOMPARE(in_place->text(), QStringLiteral("analysis.do"));
        QTest::keyClick(in_place, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(in_place, QStringLiteral("main.do"));
        QTest::keyClick(in_place, Qt::Key_Return);
        QTRY_VERIFY(row_of(QStringLiteral("main.do")) >= 0);
        QVERIFY(QFile::exists(dir + "/main.do"));
        QVERIFY(!QFile::exists(dir + "/analysis.do"));
        QCOMPARE(pane()->SelectedRows(), std::vector<int>({row_of(QStringLiteral("main.do"))}));
        QCOMPARE(editor->ChildCount(), before);
        QTRY_VERIFY(tabs().contains(QStringLiteral("main.do")));
        QCOMPARE(editor->ActiveDocument()->PathName(), dir + "/main.do");
        // The properties pane shows the node's new name.
        QTRY_COMPARE(editor->propertiesPane()->nameEdit()->text(), QStringLiteral("main.do"));
    }

    // The Name field of the properties pane: a case-only change does
    // nothing; a changed extension is asked about, No keeps the name, Yes
    // renames; a name without an extension before gets one unasked.
    void nameFieldRenames_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press");  // the button of the question asked, "" none
        QTest::addColumn<QString>("now");    // the row's name and the file's afterwards
        QTest::newRow("letter case only") << "main.do" << "Main.do" << "" << "main.do";
        QTest::newRow("extension, No") << "main.do" << "main.txt" << "No" << "main.do";
        QTest::newRow("extension, Yes") << "main.do" << "main.txt" << "Yes" << "main.txt";
        QTest::newRow("no extension before") << "readme" << "readme.md" << "" << "readme.md";
    }
    void nameFieldRenames()
    {
        QFETCH(QString, from);
        QFETCH(QString, typed);
        QFETCH(QString, press);
        QFETCH(QString, now);
        const QString dir = work->path();
        QVERIFY(row_of(from) >= 0);
        click_row(row_of(from));
        QLineEdit *name = editor->propertiesPane()->nameEdit();
        QTRY_COMPARE(name->text(), from);
        QStringList questions;
        asked = &questions;
        if (!press.isEmpty())
            answer_next_box(press);
        QTest::mouseDClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
        if (!press.isEmpty())
            QTRY_COMPARE(questions.size(), 1);
        QTRY_VERIFY(row_of(now) >= 0);
        QVERIFY(QFile::exists(dir + "/" + now));
        if (now != from)
            QVERIFY(!QFile::exists(dir + "/" + from));
        QTRY_COMPARE(name->text(), now);
        QCOMPARE(questions.size(), press.isEmpty() ? 0 : 1);
        asked = nullptr;
        // The do-file's tab follows its file.
        if (from == QLatin1String("main.do"))
            QTRY_VERIFY(tabs().contains(now));
    }

    // Escape in the Name field gives up the typed name: the field shows the
    // node's name again, and leaving the field afterwards (a click on
    // another row) renames nothing.
    void nameFieldEscapeKeepsTheName()
    {
        const QString dir = work->path();
        const int r = row_of(QStringLiteral("readme.md"));
        QVERIFY(r >= 0);
        click_row(r);
        QLineEdit *name = editor->propertiesPane()->nameEdit();
        QTRY_COMPARE(name->text(), QStringLiteral("readme.md"));
        QStringList questions;
        asked = &questions;
        QTest::mouseDClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("given up.md"));
        QTest::keyClick(name, Qt::Key_Escape);
        QCOMPARE(name->text(), QStringLiteral("readme.md"));
        click_row(row_of(QStringLiteral("code")));
        QTRY_COMPARE(name->text(), QStringLiteral("code"));
        QCOMPARE(rows(), (QStringList{"study", "code", "main.txt", "readme.md"}));
        QVERIFY(QFile::exists(dir + "/readme.md"));
        QVERIFY(!QFile::exists(dir + "/given up.md"));
        QCOMPARE(questions, QStringList());
        asked = nullptr;
    }

    // F6 from the tree moves the focus to the properties pane, where the
    // keys reach its grid: Down moves from Name to Type.
    void nextPaneKeyReachesThePropertyGrid()
    {
        // Clicked through the frame's window, as the window system delivers
        // a click: the tree takes the focus.
        editor->activateWindow();
        QTRY_VERIFY(editor->isActiveWindow());
        QWidget *vp = pane()->tree()->viewport();
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          vp->mapTo(editor, row_point(row_of(QStringLiteral("readme.md")))));
        QTRY_VERIFY(pane()->tree()->hasFocus());
        CProjPropertiesPane *props = editor->propertiesPane();
        props->grid()->setCurrentItem(props->nameItem);
        QTest::keyClick(pane()->tree(), Qt::Key_F6);
        QTRY_VERIFY(props->grid()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(props->grid()->currentItem(), props->typeItem);
        // F6 again leaves the pane for the next stop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_VERIFY(!props->isAncestorOf(QApplication::focusWidget()));
    }

    // A click on a row of the tree (Ctrl+click for a second one) shows the
    // rows in the properties pane (after the renames above).
    void propertiesFollowTheClickedRows_data()
    {
        QTest::addColumn<QStringList>("clicked");
        QTest::addColumn<QString>("shown");  // name | type | location (editable: "*") | relative | full
        const QString doc = gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_DOC");
        const QString rel = gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_REL");
        QTest::newRow("a file") << QStringList{"readme.md"}
                                 << "readme.md | " + doc + " | " + rel + "* | readme.md | <dir>/readme.md";
        QTest::newRow("the group") << QStringList{"code"}
                                   << "code | " + gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_GROUP") + " |  |  | ";
        QTest::newRow("the project") << QStringList{"study"}
                                     << "study | " + gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_PROJ") +
                                            " |  |  | <dir>/study.krpr";
        QTest::newRow("two files") << QStringList{"readme.md", "main.txt"} << " |  | " + rel + "* |  | ";
        QTest::newRow("a file and the group") << QStringList{"readme.md", "code"} << " |  | " + rel + "* |  | ";
    }
    void propertiesFollowTheClickedRows()
    {
        QFETCH(QStringList, clicked);
        QFETCH(QString, shown);
        CProjPropertiesPane *props = editor->propertiesPane();
        QWidget *vp = pane()->tree()->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(10, vp->height() - 4));
        for (int i = 0; i < clicked.size(); ++i) {
            QVERIFY(row_of(clicked[i]) >= 0);
            QTest::mouseClick(vp, Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier,
                              row_point(row_of(clicked[i])));
        }
        QCOMPARE((int)pane()->SelectedRows().size(), clicked.size());
        const QString got = QStringList{props->Value(props->nameItem), props->Value(props->typeItem),
                                        props->Value(props->locationItem) +
                                            (props->LocationEditable() ? QStringLiteral("*") : QString()),
                                        props->Value(props->relPathItem), props->Value(props->fullPathItem)}
                                .join(QStringLiteral(" | "));
        QCOMPARE(got, QString(shown).replace(QStringLiteral("<dir>"), work->path()));
    }

    // The search box: in filter mode each typed letter filters the tree;
    // chosen from the options button, search mode leaves the tree alone
    // while typing, Return selects the next match (wrapping), Shift+Return
    // the one before.
    void searchBoxFiltersAndSearches()
    {
        QLineEdit *box = pane()->searchEdit();
        QCOMPARE(rows(), (QStringList{"study", "code", "main.txt", "readme.md"}));
        QCOMPARE(box->placeholderText(), gui_text_ui_core("PROJECTM_LBL_FILTER_HINT"));
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, QStringLiteral("re"));
        QCOMPARE(rows(), (QStringList{"study", "code", "readme.md"}));
        QTest::keyClicks(box, QStringLiteral("x"));
        QCOMPARE(rows(), (QStringList{"study"}));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(rows(), (QStringList{"study", "code", "readme.md"}));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(rows(), (QStringList{"study", "code", "main.txt", "readme.md"}));

        auto *options = pane()->findChild<QToolButton *>(QStringLiteral("button40200"));
        QVERIFY(options);
        const auto item = [](int id) {
            return [id](QMenu *m) -> QAction * {
                for (QAction *a : m->actions())
                    if (a->data().toInt() == id)
                        return a;
                return nullptr;
            };
        };
        QVERIFY(ui_click_button_menu_item(options, item(PROJ_CMD_SEARCH)));
        QTRY_COMPARE(box->placeholderText(), gui_text_ui_core("PROJECTM_LBL_SEARCH_HINT"));
        click_row(row_of(QStringLiteral("readme.md")));
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, QStringLiteral("ma"));
        QCOMPARE(rows(), (QStringList{"study", "code", "main.txt", "readme.md"}));
        QCOMPARE(pane()->SelectedRows(), std::vector<int>({row_of(QStringLiteral("readme.md"))}));
        // Forward from readme.md: nothing below, so from the top.
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE(pane()->SelectedRows(), std::vector<int>({row_of(QStringLiteral("main.txt"))}));
        // The focus stays in the box (the window's focus child; the
        // server has no window manager to make the window active).
        QCOMPARE(editor->focusWidget(), box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("d"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE(pane()->SelectedRows(), std::vector<int>({row_of(QStringLiteral("readme.md"))}));
        QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE(pane()->SelectedRows(), std::vector<int>({row_of(QStringLiteral("code"))}));
        // Back to filter mode, the box emptied.
        QVERIFY(ui_click_button_menu_item(options, item(PROJ_CMD_FILTER)));
        QTRY_COMPARE(box->placeholderText(), gui_text_ui_core("PROJECTM_LBL_FILTER_HINT"));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(rows(), (QStringList{"study", "code", "main.txt", "readme.md"}));
    }

    // A new name typed or pasted into the tree's editor (F2 on the selected
    // row) or into the properties pane's Name field and confirmed with
    // Return: a name that cannot be one (empty, only blanks, a line end, a
    // carriage return, a tab, a slash) is refused with a message, as is the
    // name of another file of the folder; the row and its file keep their
    // name. A fine name renames both, unasked.
    void namesRefusedWithAMessage_data()
    {
        QTest::addColumn<QString>("route");  // "F2" or "Name field"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");  // "bad name", "taken" or "" (renamed)
        for (const char *route : {"F2", "Name field"}) {
            const auto row = [route](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(route), QLatin1String(what))))
                       << QString::fromLatin1(route);
            };
            row("empty") << "" << "bad name";
            row("only blanks") << "   " << "bad name";
            row("a line end") << "notes\n.md" << "bad name";
            row("a carriage return") << "notes\r.md" << "bad name";
            row("a tab") << "notes\t.md" << "bad name";
            row("a slash") << "sub/notes.md" << "bad name";
            row("another file's name") << "other.md" << "taken";
            // Renamed, and back by the other route.
            row("a fine name") << (route[0] == 'F' ? "notes.md" : "readme.md") << "";
        }
    }
    void namesRefusedWithAMessage()
    {
        QFETCH(QString, route);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        static QString current = QStringLiteral("readme.md");
        const QString dir = work->path();
        write_file(dir + "/other.md", "another file\n");
        QVERIFY(row_of(current) >= 0);
        editor->activateWindow();
        QTRY_VERIFY(editor->isActiveWindow());
        click_row(row_of(current));
        QLineEdit *name = editor->propertiesPane()->nameEdit();
        QTRY_COMPARE(name->text(), current);
        QLineEdit *typed_into = name;
        if (route == QLatin1String("F2")) {
            QTRY_VERIFY(pane()->tree()->hasFocus());
            QTest::keyClick(pane()->tree(), Qt::Key_F2);
            const auto shown_editor = [] {
                for (QLineEdit *e : pane()->tree()->viewport()->findChildren<QLineEdit *>())
                    if (e->isVisible())
                        return e;
                return (QLineEdit *)nullptr;
            };
            QTRY_VERIFY((typed_into = shown_editor()));
        } else {
            QTest::mouseDClick(name, Qt::LeftButton);
        }
        QCOMPARE(typed_into->text(), current);
        QStringList questions;
        asked = &questions;
        if (!told.isEmpty())
            answer_next_box(QStringLiteral("OK"));
        QTest::keyClick(typed_into, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(typed_into, Qt::Key_Delete);
        // Pasted, as a name holding a line end or a tab comes in.
        if (!typed.isEmpty()) {
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(typed_into, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(typed_into->text(), typed);
        QTest::keyClick(typed_into, Qt::Key_Return);
        const QString now = told.isEmpty() ? typed : current;
        if (told == QLatin1String("bad name"))
            QTRY_COMPARE(questions, QStringList{QString::fromStdString(gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_PROJECT_RENAME_BAD_NAME"))});
        else if (told == QLatin1String("taken"))
            QTRY_VERIFY2(questions.size() == 1 && questions[0].contains(typed), qPrintable(questions.join('|')));
        QTRY_VERIFY(row_of(now) >= 0);
        QTRY_COMPARE(name->text(), now);
        asked = nullptr;
        QCOMPARE(questions.size(), told.isEmpty() ? 0 : 1);
        QCOMPARE(rows(), (QStringList{"study", "code", "main.txt", now}));
        QVERIFY(QFile::exists(dir + "/" + now));
        if (now != current)
            QVERIFY(!QFile::exists(dir + "/" + current));
        QCOMPARE(qt_read_file(dir + "/other.md"), QByteArray("another file\n"));
        QVERIFY(!QFileInfo::exists(dir + "/sub"));
        const QStringList on_disk = QDir(dir).entryList(QDir::Files);
        QCOMPARE(on_disk.filter(QStringLiteral("notes")), now.startsWith(QLatin1String("notes")) ? QStringList{now} : QStringList{});
        current = now;
    }
};

QTEST_MAIN(ProjectPaneUserXvfbTest)
#include "project_pane_user_xvfb_test.moc"
