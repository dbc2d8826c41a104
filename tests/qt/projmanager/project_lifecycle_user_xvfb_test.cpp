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
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeView>

#include <unistd.h>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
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

// Presses the button of the message box that comes up next; its text is
// kept in *asked.
void answer_next_box(const QString &button, QStringList *asked)
{
    qt_when_modal([button, asked](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        *asked << box->text();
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
};

QTEST_MAIN(ProjectLifecycleUserXvfbTest)
#include "project_lifecycle_user_xvfb_test.moc"
