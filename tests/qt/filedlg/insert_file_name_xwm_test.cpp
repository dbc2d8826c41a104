// File > Filename..., chosen with the X pointer under a window manager while
// a line is being typed in the Command window: the chosen file's name goes
// into the Command window at the caret, quoted as the command line takes it
// (between compound quotes, by the rule for paths), and nothing
// goes to the session behind the user's back; Return then runs the line the
// user sees, which opens the dataset.
#include <QtTest>

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *folder = nullptr;

// The name typed into the file chooser's name field and entered.
void choose(QWidget *w, const QString &path)
{
    auto *d = qobject_cast<QFileDialog *>(w);
    QLineEdit *field = d ? d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!field) {
        w->close();
        return;
    }
    for (int i = 0; i < 5; ++i) {
        ui_type_into(field, path);
        if (ui_file_name_enter(d, field))
            break;
    }
}

}  // namespace

class InsertFileNameXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        folder = new QTemporaryDir;
        QCOMPARE(qt_run("set obs 3"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
        QCOMPARE(qt_run(QStringLiteral("save \"%1\", replace").arg(folder->filePath("base.dta")).toStdString()), 0);
        QVERIFY(QFile::copy(folder->filePath("base.dta"), folder->filePath("my data.dta")));
        QVERIFY(QFile::copy(folder->filePath("base.dta"), folder->filePath("ap'x.dta")));
    }
    void cleanupTestCase() { delete folder; }
    void nameGoesIntoTheLine_data();
    void nameGoesIntoTheLine();
};

void InsertFileNameXwmTest::nameGoesIntoTheLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");   // FOLDER stands for the folder
    QTest::newRow("plain") << "base.dta" << "`\"FOLDER/base.dta\"'";
    QTest::newRow("blank") << "my data.dta" << "`\"FOLDER/my data.dta\"'";
    QTest::newRow("apostrophe") << "ap'x.dta" << "`\"FOLDER/ap'x.dta\"'";
}

void InsertFileNameXwmTest::nameGoesIntoTheLine()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    quoted.replace(QStringLiteral("FOLDER"), folder->path());
    QCOMPARE(qt_run("clear"), 0);
    CCmdEdit *cmd = gui_command_window();
    QVERIFY(cmd);
    QVERIFY(ui_x_click(cmd->viewport(), QPoint(20, 8)));
    QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    QVERIFY(ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), QStringLiteral("use")}));
    QTRY_COMPARE(cmd->text(), QStringLiteral("use"));
    const QString expected = QStringLiteral("use ") + quoted + QStringLiteral(" ");
    const desktop_effect e = desktop_observe(
        [&] { QVERIFY(ui_x_click_menu_path(frame->menuBar(), {"File", "Filename..."})); },
        [&](QWidget *w) { choose(w, folder->filePath(name)); },
        [&](const desktop_effect &seen) { return !seen.command.isEmpty(); });
    // (The effect shows the Command window's text in double quotes.)
    QCOMPARE(e.command, QStringLiteral("\"%1\"").arg(expected));
    QCOMPARE(QString::fromStdString(e.keys), QString());
    // The line the user sees is the line that runs.
    const int32_t before = desktop_results_total();
    QVERIFY(ui_x_click(cmd->viewport(), QPoint(cmd->viewport()->width() - 10, 8)));
    QVERIFY(ui_x_keys({QStringLiteral("End"), QStringLiteral("Return")}));
    QVERIFY(QTest::qWaitFor(
        [&] {
            qt_run_queued_lines();
            return desktop_results_after(before).join('\n').contains(QStringLiteral(". ") + expected.trimmed());
        },
        20000));
    QCOMPARE(qt_run("assert _N == 3"), 0);
}

QTEST_MAIN(InsertFileNameXwmTest)
#include "insert_file_name_xwm_test.moc"
