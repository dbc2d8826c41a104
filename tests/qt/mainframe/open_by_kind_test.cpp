// Opening a file by its kind on the offscreen platform: the kind a name
// ends in, the command each kind submits, the question about changed data
// with its Save dialog, a full keyboard ring, the kinds that do nothing, and
// the submitted lines run by the kernel (a dataset named a$b.dta opens
// itself, a graph file is shown by graph use, sembuilder finds no builder
// window in a terminal run and gives 198).
#include <QtTest>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/mainframe/main_drops.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_windows.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// The message box: its texts, its buttons, and the button clicked by label.
QString box_text;
QStringList box_buttons;
QString box_click;
int boxes = 0;
void answer_box(QMessageBox *box)
{
    ++boxes;
    box_text = box->text() + QLatin1Char('\n') + box->informativeText();
    box_buttons.clear();
    for (QAbstractButton *b : box->buttons())
        box_buttons << b->text();
    for (QAbstractButton *b : box->buttons())
        if (b->text() == box_click) {
            ui_press_shown(b);
            return;
        }
    box->reject();
}

// The Save dialog's stand-in.
int dialogs = 0;
file_dialog_answer save_reply;
void choose(const file_dialog_request &, file_dialog_answer *a)
{
    ++dialogs;
    *a = save_reply;
}

// What was submitted, as do-file lines.
QString lines(const std::string &keys)
{
    QString out = QString::fromStdString(keys);
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// Runs a do-file with korva in batch mode in dir; the log's text.
QString run_korva(const QString &dir, const QString &text)
{
    QFile f(dir + "/job.do");
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(text.toUtf8());
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(KORVA_BUILD_DIR "/korva", {"-e", "job.do"});
    p.waitForFinished(120000);
    QFile log(dir + "/job.log");
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(log.readAll());
}

}  // namespace

class OpenByKindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(8192) == 0);
        gui_msgbox_hooks.run = answer_box;
        file_dialog_hooks.choose = choose;
    }
    void init()
    {
        qt_keys_drained();
        box_text.clear();
        box_click.clear();
        boxes = dialogs = 0;
        data_changed_count() = 0;
        save_reply = file_dialog_answer{};
    }

    void kindOfAName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("capital dataset") << QByteArray("DATA.DTA") << 2;
        QTest::newRow("mixed-case help") << QByteArray("Help.KRHLP") << 4;
        QTest::newRow("backup of a dataset") << QByteArray("file.dta.bak") << 0;
        QTest::newRow("bare word") << QByteArray("dta") << 0;
        QTest::newRow("nothing but the extension") << QByteArray(".do") << 1;
        QTest::newRow("calendar") << QByteArray("/h/x.KrBcal") << 1;
        QTest::newRow("class") << QByteArray("a.class") << 1;
        QTest::newRow("graph") << QByteArray("g.gph") << 3;
        QTest::newRow("old help") << QByteArray("h.hlp") << 4;
        QTest::newRow("kmcl") << QByteArray("out.kmcl") << 4;
        QTest::newRow("diagram") << QByteArray("p.krsem") << 5;
        QTest::newRow("project") << QByteArray("p.krpr") << 6;
        QTest::newRow("text") << QByteArray("notes.txt") << 0;
        QTest::newRow("non-ASCII stays") << QByteArray("\xc3\x84.DTA") << 2;
        // Only the first 5,286 bytes are read: the real ending is not seen.
        QTest::newRow("long name judged by its start")
            << (QByteArray(FILE_KIND_NAME_MAX - 4, 'x') + ".dta" + QByteArray(".txt")) << 2;
        QTest::newRow("long name's ending unseen") << (QByteArray(FILE_KIND_NAME_MAX, 'x') + ".dta") << 0;
        QTest::newRow("exactly the limit") << (QByteArray(FILE_KIND_NAME_MAX - 4, 'x') + ".gph") << 3;
    }
    void kindOfAName()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, kind);
        QCOMPARE(gui_file_kinds(name.constData()), kind);
    }

    void commandsOfTheKinds()
    {
        struct row {
            const char *path;
            int kind;
            bool result;
            std::string keys;
        };
        const row rows[] = {
            {"/d/auto.dta", 2, true, "use \"/d/auto.dta\"\r"},
            {"/d/fig.gph", 3, true, "graph use `\"/d/fig.gph\"'\r"},
            {"/d/m.krsem", 5, true, "sembuilder `\"/d/m.krsem\"'\r"},
            // Compound quotes around a double quote, and no macro
            // reference left to expand; graph use and sembuilder read the
            // line again and take the path rule's compound quotes.
            {"/d/say \"hi\".dta", 2, true, "use `\"/d/say \"hi\".dta\"'\r"},
            {"/d/a$b.dta", 2, true, "use \"/d/a\\$b.dta\"\r"},
            {"/d/a\\`b'.dta", 2, true, "use \"/d/a`=char(92)'\\`b'.dta\"\r"},
            {"/d/say \"hi\".gph", 3, true, "graph use `\"/d/say \"hi\".gph\"'\r"},
            // A kind the caller did not know, or one past the table.
            {"/d/notes.txt", 0, false, ""},
            {"/d/x.dta", 7, false, ""},
            // A project that cannot be read opens no editor.
            {"/nonexistent/folder/p.krpr", 6, false, ""},
        };
        for (const row &r : rows) {
            QCOMPARE(gui_open_file_by_kind(r.path, r.kind, nullptr), r.result);
            QCOMPARE(qt_keys_drained(), r.keys);
        }
        QCOMPARE(boxes, 0);   // unchanged data: no question
        // A name a command line cannot carry whole (a closing compound
        // quote would end the string and the rest would be read as options;
        // a line end would become a blank) sends nothing and says why.
        const char *refused[] = {"/d/a\"' , clear\"'.dta", "/d/two\nlines.gph", "/d/cr\r.krsem", "/d/a$b.gph",
                                 "/d/a`b'.krsem"};
        const int kinds[] = {2, 3, 5, 3, 5};
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!gui_open_file_by_kind(refused[i], kinds[i], nullptr));
            QCOMPARE(qt_keys_drained(), std::string());
            QCOMPARE(boxes, i + 1);
        }
    }

    void changedDataQuestion()
    {
        QTemporaryDir dir;
        const std::string kept = dir.filePath("kept.dta").toStdString();
        struct row {
            const char *button;
            bool dialog_ok;
            bool result;
            int dialogs;
            std::string keys;
        };
        const row rows[] = {
            {"Don't Save", false, true, 0, "use \"/d/auto.dta\", clear\r"},
            {"Cancel", false, false, 0, ""},
            {"", false, false, 0, ""},   // closed without a button
            // Save, then the Save dialog cancelled: nothing at all.
            {"Save", false, false, 1, ""},
            // Save, then a file chosen: the save runs first, the use
            // after it without clear.
            {"Save", true, true, 1, "save `\"" + kept + "\"'\ruse \"/d/auto.dta\"\r"},
        };
        for (const row &r : rows) {
            init();
            data_changed_count() = 3;
            box_click = QString::fromUtf8(r.button);
            save_reply.accepted = r.dialog_ok;
            save_reply.path = kept;
            QCOMPARE(gui_open_file_by_kind("/d/auto.dta", 2, nullptr), r.result);
            QCOMPARE(boxes, 1);
            QCOMPARE(dialogs, r.dialogs);
            QCOMPARE(qt_keys_drained(), r.keys);
            QVERIFY2(box_text.startsWith(QString::fromStdString(
                         gui_msgbox_text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_SAVE_1"))),
                     qPrintable(box_text));
            QVERIFY(box_text.endsWith(QString::fromStdString(gui_msgbox_text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_SAVE_2"))));
            QCOMPARE(box_buttons, (QStringList{"Save", "Don't Save", "Cancel"}));
        }
        data_changed_count() = 0;
    }

    void fullRingQueuesNothing()
    {
        // Room for the command's text but not for its carriage return: the
        // line goes in whole or not at all, with one beep, so that no cut
        // line joins the next one typed.
        const std::string command = "graph use `\"/d/fig.gph\"'";
        const int64_t filler = kbd_ring_free() - (int64_t)command.size();
        QVERIFY(filler > 0);
        kbd_push_text(std::string((size_t)filler, 'x').c_str());
        QCOMPARE(kbd_ring_free(), (int64_t)command.size());
        const int32_t beeps = kbd_ring.beeps;
        QVERIFY(gui_open_file_by_kind("/d/fig.gph", 3, nullptr));
        QCOMPARE(kbd_ring.beeps, beeps + 1);
        const std::string keys = qt_keys_drained();
        QCOMPARE(keys.size(), (size_t)filler);
        QCOMPARE(keys, std::string((size_t)filler, 'x'));
    }

    void viewerKindReusesTheViewer()
    {
        CMainFrame *f = main_frame_create();
        QVERIFY(f);
        viewer_install();
        QTemporaryDir dir;
        for (const char *name : {"one.log", "two.kmcl"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("a line\n");
        }
        QVERIFY(gui_open_file_by_kind(dir.filePath("one.log").toUtf8().constData(), 4, nullptr));
        QTRY_COMPARE(main_viewer_windows().size(), size_t(1));
        QWidget *first = main_viewer_windows().front();
        // The second file goes to the Viewer that is open; nothing is typed.
        QVERIFY(gui_open_file_by_kind(dir.filePath("two.kmcl").toUtf8().constData(), 4, nullptr));
        QTRY_VERIFY(QString::fromStdString(main_viewer_caption(first)).contains("two.kmcl"));
        QCOMPARE(main_viewer_windows().size(), size_t(1));
        QCOMPARE(qt_keys_drained(), std::string());
        main_frame_destroy();
    }

    void submittedLinesRun()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string folder = dir.path().toStdString();
        // A dataset whose name holds a dollar sign, and the one the name
        // would turn into if $b were expanded; a graph file; a diagram.
        QVERIFY(gui_open_file_by_kind((folder + "/a$b.dta").c_str(), 2, nullptr));
        const std::string use = qt_keys_drained();
        QVERIFY(gui_open_file_by_kind((folder + "/fig.gph").c_str(), 3, nullptr));
        const std::string graph = qt_keys_drained();
        QVERIFY(gui_open_file_by_kind((folder + "/m.krsem").c_str(), 5, nullptr));
        const std::string sem = qt_keys_drained();
        const QString log = run_korva(dir.path(), QStringLiteral(
            "global b zzz\n"
            "set obs 3\ngen x = _n\nsave \"a\\$b.dta\"\n"
            "set obs 5\nsave \"azzz.dta\"\nclear\n"
            "%1di \"N=\" _N \" fn=\" c(filename)\n"
            "graph7 x x\ngraph save \"fig.gph\", replace\n"
            "%2di \"graph rc=\" _rc\n"
            "capture noisily %3di \"sem rc=\" _rc\n").arg(lines(use), lines(graph), lines(sem)));
        QVERIFY2(log.contains(QStringLiteral("N=3 fn=%1").arg(dir.filePath("a$b.dta"))), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("graph rc=0")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("sem rc=198")), qPrintable(log));
    }
};

QTEST_MAIN(OpenByKindTest)

#include "open_by_kind_test.moc"
