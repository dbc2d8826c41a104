// Five names typed at once into a chooser's File name box are all taken,
// also those the chooser's filter hides from its list, under a window
// manager, every key sent through the X server: the project's Project >
// Add Existing Files adds all five rows (d1.dta and t.dox under the
// do-file filter among them), and the do-file editor's Edit > Insert
// File... inserts all five files. Skipped without a Java runtime.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <unistd.h>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/projmanager/project_handle.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_tree.h"
#include "ui/shell/gui_ui_helpers.h"

#pragma push_macro("slots")
#undef slots
#include "kernel/java/jvm.h"
#pragma pop_macro("slots")

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;
CDoEditor *editor = nullptr;

const char *const NAMES[] = {"a.do", "b.do", "c.do", "d1.dta", "t.dox"};

QString menu_caption(const char *key) { return gui_text_menu(key).remove(QLatin1Char('&')); }

QStringList rows(CKrProjectManager *p)
{
    QStringList out;
    for (int r = 0; p && p->project && r < p->record()->rowCount(); ++r)
        out << QString::fromStdString(p->project->GetNodeName(r));
    return out;
}

// The chooser answered as a user answers it: the folder typed into the
// File name box and Return, which goes there; then the five names typed
// between quotes and Return. Whether it took them.
bool type_names(QWidget *m, const QString &dir)
{
    auto *dlg = qobject_cast<QFileDialog *>(m);
    QLineEdit *field = dlg ? dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!field || !QTest::qWaitForWindowActive(m, 20000))
        return false;
    const auto type = [&](const QString &text) {
        if (!ui_x_click(field, field->rect().center()) || !ui_x_keys({"ctrl+a", "BackSpace"}))
            return false;
        if (!ui_xdotool({"type", "--delay", "10", text}))
            return false;
        // The name completer's list, when it came up, closed first: Return
        // would only complete the name.
        QCompleter *c = field->completer();
        if (c && c->popup() && c->popup()->isVisible() && !ui_x_keys({"Escape"}))
            return false;
        return QTest::qWaitFor([&] { return field->text() == text; }, 5000) && ui_x_keys({"Return"});
    };
    for (int tries = 0; tries < 5 && dlg->directory().canonicalPath() != dir; ++tries)
        if (type(dir + "/"))
            (void)QTest::qWaitFor([&] { return dlg->directory().canonicalPath() == dir; }, 5000);
    if (dlg->directory().canonicalPath() != dir)
        return false;
    QStringList quoted;
    for (const char *n : NAMES)
        quoted << QLatin1Char('"') + QString::fromLatin1(n) + QLatin1Char('"');
    for (int tries = 0; tries < 5 && dlg->isVisible(); ++tries)
        if (type(quoted.join(QLatin1Char(' '))))
            (void)QTest::qWaitFor([&] { return !dlg->isVisible() || QApplication::activeModalWidget() != dlg; }, 5000);
    return !dlg->isVisible();
}

}  // namespace

class ChooserTypedNamesXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        char b[5286];
        if (access(jvm_dll_path(b, sizeof b), R_OK) != 0)
            QSKIP("no Java runtime");
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        work = new QTemporaryDir;
        QVERIFY(work->isValid());
        for (const char *n : NAMES)
            qt_write_file(work->filePath(QString::fromLatin1(n)), QByteArray("* file ") + n + "\n");
        QVERIFY((frame = desktop_start_shown()));
        qt_run_typed("doedit");
        QTRY_VERIFY_WITH_TIMEOUT(!CDoEditor::Frames().empty() && CDoEditor::Frames().back()->isVisible(), 20000);
        editor = CDoEditor::Frames().back();
        QVERIFY(editor->projectPane());
    }
    void cleanupTestCase()
    {
        if (editor && editor->projectPane() && editor->projectPane()->project)
            editor->projectPane()->CloseProject(true);
        delete work;
        work = nullptr;
    }
    void allTypedNamesAreTaken_data();
    void allTypedNamesAreTaken();
};

void ChooserTypedNamesXwmTest::allTypedNamesAreTaken_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("project, Project > Add Existing Files") << "project";
    QTest::newRow("do-file editor, Edit > Insert File...") << "insert";
}

void ChooserTypedNamesXwmTest::allTypedNamesAreTaken()
{
    QFETCH(QString, route);
    const QString dir = QDir(work->path()).canonicalPath();
    QVERIFY(ui_xdotool({"windowactivate", "--sync", QString::number(editor->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(editor->isActiveWindow(), 20000);
    CKrProjectManager *p = editor->projectPane();
    DoEditView *view = editor->ActiveView();
    QVERIFY(view);
    QStringList menu;
    if (route == QLatin1String("project")) {
        if (!p->project)
            QCOMPARE(p->NewProject(dir + "/study.krpr"), 0);
        editor->ShowProjectPane();
        p->RefreshTree();
        QTRY_VERIFY_WITH_TIMEOUT(p->tree()->isVisible(), 20000);
        QTRY_COMPARE(rows(p), QStringList{"study"});
        // The project's row clicked, as the menu's item asks for a group.
        const QRect r = p->tree()->visualRect(p->record()->index(0, 0));
        QVERIFY(ui_x_click(p->tree()->viewport(), QPoint(r.left() + 4 * PROJ_TREE_INDENT + 30, r.center().y())));
        QTRY_VERIFY(!p->SelectedRows().empty());
        menu = QStringList{menu_caption("PROJECT"), menu_caption("PROJECT_ADD_EXISTING_FILES")};
    } else {
        view->setText(QString());
        QVERIFY(ui_x_click(view->viewport(), QPoint(40, 10)));
        QTRY_VERIFY(view->hasFocus());
        menu = QStringList{QStringLiteral("Edit"), QStringLiteral("Insert File...")};
    }
    bool typed = false;
    qt_when_modal([&](QWidget *m) {
        typed = type_names(m, dir);
        if (!typed) {
            qt_keep_screen(m, QStringLiteral("typed_names_%1_failed.png").arg(route));
            m->close();
        }
    });
    QVERIFY(ui_x_click_menu_path(editor->menuBar(), menu));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 60000);
    QVERIFY(typed);
    qt_keep_screen(editor, QStringLiteral("typed_names_%1.png").arg(route));
    if (route == QLatin1String("project")) {
        QTRY_COMPARE(rows(p), (QStringList{"study", "a.do", "b.do", "c.do", "d1.dta", "t.dox"}));
    } else {
        const QString text = view->text();
        for (const char *n : NAMES)
            QVERIFY2(text.contains(QStringLiteral("* file ") + QString::fromLatin1(n)), qPrintable(text));
    }
}

QTEST_MAIN(ChooserTypedNamesXwmTest)
#include "chooser_typed_names_xwm_test.moc"
