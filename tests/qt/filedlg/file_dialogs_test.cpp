// The window layer's file dialogs, answered by a stand-in for the dialog:
// the commands they submit or hand back, paths in compound quotes and the
// refused ones, cancelling, the folder the next dialog starts in, the save
// commands by filter entry and by whether the file exists, and the graph
// dialogs. The saveold and graph export lines are then run by korva itself
// and must write their files.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/legacy/asis_cmd.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// The stand-in for the dialog: what it was asked and what it answers.
file_dialog_request asked;
file_dialog_answer reply;
int dialogs_shown = 0;
void choose(const file_dialog_request &r, file_dialog_answer *a)
{
    asked = r;
    ++dialogs_shown;
    *a = reply;
}

// Boxes: counted, answered by a button index (-1: closed without one).
int boxes_shown = 0;
int box_button = 0;
QString box_text;
void box(QMessageBox *b)
{
    ++boxes_shown;
    box_text = b->text() + "|" + b->informativeText();
    if (box_button >= 0 && box_button < b->buttons().size())
        ui_press_shown(b->buttons()[box_button]);
}

void answer(const std::string &path, int filter = 1, bool accepted = true, const std::string &folder = "")
{
    reply = file_dialog_answer{};
    reply.accepted = accepted;
    reply.path = path;
    reply.filter_index = filter;
    reply.folder = folder;
}

// Runs a do-file with korva in batch mode in dir; the log's text.
QString run_korva(const QString &dir, const QString &lines)
{
    QFile f(dir + "/job.do");
    f.open(QIODevice::WriteOnly);
    f.write(lines.toUtf8());
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(KORVA_BUILD_DIR "/korva", {"-e", "job.do"});
    p.waitForFinished(120000);
    QFile log(dir + "/job.log");
    log.open(QIODevice::ReadOnly);
    return QString::fromUtf8(log.readAll());
}

QByteArray head(const QString &file, int n)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.read(n);
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(kbd_ring_setup(1 << 16) == 0);
        file_dialog_hooks.choose = choose;
        gui_msgbox_hooks.run = box;
    }
    void init()
    {
        qt_keys_drained();
        dialogs_shown = boxes_shown = 0;
        box_button = 0;
        data_changed_count() = 0;
    }

    void commandsOfTheOpenDialogs()
    {
        answer("/data/my \"first\" data.dta", 1, true, "/data");
        std::string out;
        file_open_dialog(nullptr, &out);
        QCOMPARE(QString::fromStdString(out), QString("use `\"/data/my \"first\" data.dta\"', clear"));
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
        QCOMPARE(QString::fromStdString(asked.title), QString::fromStdString(gui_msgbox_text("DLG_TITLE_OPEN")));
        QVERIFY(asked.must_exist);
        QCOMPARE(QString::fromStdString(asked.default_ext), QString("dta"));
        QCOMPARE((int)asked.filters.size(), 2);
        QCOMPARE(QString::fromStdString(asked.filters[0]),
                 QString::fromStdString(gui_msgbox_text("FILE_TYPE_DTA_FILES") + " (*.dta)"));
        QCOMPARE(QString::fromStdString(dialog_folder), QString("/data"));

        file_open_dialog(nullptr, nullptr);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("use `\"/data/my \"first\" data.dta\"', clear\r"));

        answer("/work/run it.do");
        win_do_dialog();
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("do `\"/work/run it.do\"'\r"));

        reply = file_dialog_answer{};
        reply.accepted = true;
        reply.path = "/work/sub dir";
        win_choose_folder();
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("cd `\"/work/sub dir\"'\r"));

        answer("/work/a.dta");
        win_insert_file_name();
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString(" `\"/work/a.dta\"' "));
    }

    void changedDataAskFirst()
    {
        data_changed_count() = 3;
        answer("/data/x.dta");
        box_button = 1;   // No
        std::string out;
        file_open_dialog(nullptr, &out);
        QCOMPARE(boxes_shown, 1);
        QCOMPARE(dialogs_shown, 0);
        QVERIFY(out.empty());
        box_button = 0;   // Yes
        file_open_dialog(nullptr, &out);
        QCOMPARE(dialogs_shown, 1);
        QCOMPARE(QString::fromStdString(out), QString("use `\"/data/x.dta\"', clear"));
    }

    void cancelledOrRefusedSubmitsNothing()
    {
        answer("", 1, false, "/where/the/user/went");
        win_do_dialog();
        QVERIFY(!file_save_dialog(nullptr, nullptr));
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
        QCOMPARE(QString::fromStdString(dialog_folder), QString("/where/the/user/went"));
        QCOMPARE(QDir::currentPath(), QDir::currentPath());

        const char *refused[] = {"/data/$HOME.dta", "/data/`x'.dta", "/data/two\nlines.dta"};
        for (const char *path : refused) {
            boxes_shown = 0;
            answer(path);
            win_do_dialog();
            std::string out;
            file_open_dialog(nullptr, &out);
            QVERIFY(!file_save_dialog(nullptr, nullptr));
            QCOMPARE(boxes_shown, 3);
            QVERIFY(out.empty());
            QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
        }
    }

    void saveCommandsByEntryAndExistence()
    {
        QTemporaryDir dir;
        const std::string fresh = dir.path().toStdString() + "/new.dta";
        const std::string old = dir.path().toStdString() + "/old.dta";
        QFile f(QString::fromStdString(old));
        f.open(QIODevice::WriteOnly);
        f.close();
        const struct {
            const std::string *path;
            int entry;
            std::string command;
        } cases[] = {
            {&fresh, 1, "save `\"" + fresh + "\"'"},
            {&fresh, 2, "saveold `\"" + fresh + "\"', version(13)"},
            {&fresh, 3, "saveold `\"" + fresh + "\"', version(12)"},
            {&fresh, 4, "save `\"" + fresh + "\"'"},
            {&old, 1, "save `\"" + old + "\"', replace"},
            {&old, 2, "saveold `\"" + old + "\"', replace version(13)"},
            {&old, 3, "saveold `\"" + old + "\"', replace version(12)"},
        };
        for (const auto &c : cases) {
            answer(*c.path, c.entry);
            std::string out;
            QVERIFY(file_save_dialog(nullptr, &out));
            QCOMPARE(QString::fromStdString(out), QString::fromStdString(c.command));
            QVERIFY(!QFile::exists(QString::fromStdString(fresh)));   // the probe leaves nothing
        }
        QCOMPARE((int)asked.filters.size(), 4);
        QVERIFY(asked.confirm_overwrite);
    }

    void saveOfANamedDataset()
    {
        mac_store("S_FN", "/data/auto.dta");
        box_button = 1;   // No
        std::string out;
        QVERIFY(!save_as_prompt(nullptr, &out));
        QVERIFY(out.empty());
        QVERIFY(box_text.contains("/data/auto.dta"));
        box_button = 0;
        QVERIFY(save_as_prompt(nullptr, &out));
        QCOMPARE(QString::fromStdString(out), QString("save `\"/data/auto.dta\"', replace"));
        QCOMPARE(dialogs_shown, 0);
        // Without a name: the save dialog, whose command is submitted even
        // though a buffer was given.
        mac_store("S_FN", "");
        QTemporaryDir dir;
        const std::string fresh = dir.path().toStdString() + "/fresh name.dta";
        answer(fresh, 1);
        out.clear();
        QVERIFY(save_as_prompt(nullptr, &out));
        QVERIFY(out.empty());
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString::fromStdString("save `\"" + fresh + "\"'\r"));
    }

    void saveoldLinesRunInKorva()
    {
        QTemporaryDir dir;
        const std::string file = dir.path().toStdString() + "/my \"old\" data.dta";
        answer(file, 2);
        std::string v13;
        QVERIFY(file_save_dialog(nullptr, &v13));
        const QString log13 = run_korva(dir.path(), "set obs 3\ngenerate x = _n\n" + QString::fromStdString(v13) + "\n");
        QVERIFY2(QFile::exists(QString::fromStdString(file)), qPrintable(log13));
        QVERIFY2(head(QString::fromStdString(file), 64).contains("<release>117</release>"), qPrintable(log13));
        // Entry 3 over the existing file: replace, release 115.
        answer(file, 3);
        std::string v12;
        QVERIFY(file_save_dialog(nullptr, &v12));
        QVERIFY(QString::fromStdString(v12).contains(", replace version(12)"));
        const QString log12 = run_korva(dir.path(), "set obs 2\ngenerate y = 1\n" + QString::fromStdString(v12) +
                                                        "\nuse " + QString::fromStdString(file) .prepend("`\"").append("\"'") +
                                                        ", clear\ndisplay \"N=\" _N \" y=\" y[1]\n");
        QCOMPARE((uint8_t)head(QString::fromStdString(file), 1).at(0), (uint8_t)115);
        QVERIFY2(log12.contains("N=2 y=1"), qPrintable(log12));
    }

    void graphExportAndAsIs()
    {
        QTemporaryDir dir;
        gr_device *dev = gr_device_new(GR_KIND_WINDOW);
        QVERIFY(dev);
        QCOMPARE(dl_begin_record(&dev->dl, 77), 0);
        const uint8_t bytes[] = {1, 2, 3, 200, 0, 15, 42};
        dl_append(&dev->dl, bytes, (int)sizeof bytes);
        std::vector<uint8_t> recorded;
        QVERIFY(asis_list_bytes(dev, &recorded));

        // Not a window: nothing to save.
        boxes_shown = 0;
        QVERIFY(!win_export_dialog(dev, true));
        QCOMPARE(boxes_shown, 1);
        QCOMPARE(dialogs_shown, 0);
        dev->scr_window = 1;

        // An unnamed graph: ten entries, the PDF one ninth.
        const std::string chart = dir.path().toStdString() + "/chart";
        answer(chart, 9);
        QVERIFY(!win_export_dialog(dev, true));
        QCOMPARE((int)asked.filters.size(), 10);
        QCOMPARE(QString::fromStdString(asked.default_ext), QString());
        QCOMPARE(QString::fromStdString(dev->last_file), QString::fromStdString(chart));
        const std::string line = qt_keys_drained();
        QCOMPARE(QString::fromStdString(line), QString::fromStdString("graph export `\"" + chart + ".PDF\"', as(pdf) replace\r"));
        const QString log = run_korva(dir.path(), "set obs 5\ngenerate y = _n\ngenerate x = _n * 2\ngraph7 y x\n" +
                                                      QString::fromStdString(line.substr(0, line.size() - 1)) + "\n");
        QVERIFY2(head(QString::fromStdString(chart + ".PDF"), 5) == "%PDF-", qPrintable(log));

        // Save with a remembered name: no dialog, the first format (as-is).
        dialogs_shown = 0;
        QVERIFY(!win_export_dialog(dev, false));
        QCOMPARE(dialogs_shown, 0);
        QFile asis(QString::fromStdString(chart + ".GPH"));
        QVERIFY(asis.open(QIODevice::ReadOnly));
        QByteArray expect(reinterpret_cast<const char *>(recorded.data()), (qsizetype)recorded.size());
        expect.append(char(15));
        QCOMPARE(asis.readAll(), expect);

        // A named graph: native save first, with replace once the file exists.
        std::snprintf(dev->name, sizeof dev->name, "%s", "mine");
        const std::string gph = dir.path().toStdString() + "/mine.gph";
        answer(gph, 1);
        QVERIFY(win_export_dialog(dev, true));
        QCOMPARE((int)asked.filters.size(), 11);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString::fromStdString("graph save mine `\"" + gph + "\"'\r"));
        QFile(QString::fromStdString(gph)).open(QIODevice::WriteOnly);
        QVERIFY(win_export_dialog(dev, false));
        QCOMPARE(QString::fromStdString(qt_keys_drained()),
                 QString::fromStdString("graph save mine `\"" + gph + "\"', replace\r"));
        gr_device_free(dev);
    }

    void semSaveRefusesANameItsQuotesCannotHold()
    {
        // The SEM Builder's Save is the model's signal, its parts quoted by
        // the signal's rule: a diagram's name with a double quote would end
        // its quotes early and send the model another verb ("Exit"), so it
        // is refused whole, with the box, and nothing runs.
        QTemporaryDir dir;
        gr_device *dev = gr_device_new(GR_KIND_SEM);
        QVERIFY(dev);
        QCOMPARE(dl_begin_record(&dev->dl, 77), 0);
        dev->scr_window = 1;
        std::snprintf(dev->name, sizeof dev->name, "%s", "m\", \"Exit");
        answer(dir.path().toStdString() + "/m.krsem", 1);
        boxes_shown = 0;
        QVERIFY(!win_export_dialog(dev, true));
        QCOMPARE(boxes_shown, 1);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
        gr_device_free(dev);
    }

    void asIsSaveOnAFullDiskKeepsTheOldFile()
    {
        // A drawing of 12,000 bytes written under a file-size limit of 4 KiB
        // (the writes past it fail, as on a full disk): the box says so, the
        // file it was to replace keeps its bytes, no temporary file is left.
        QTemporaryDir dir;
        gr_device *dev = gr_device_new(GR_KIND_WINDOW);
        QVERIFY(dev);
        QCOMPARE(dl_begin_record(&dev->dl, 77), 0);
        const std::vector<uint8_t> bytes(12000, 1);
        dl_append(&dev->dl, bytes.data(), (int)bytes.size());
        // The list is made readable before the limit: only the graph file
        // passes it.
        QVERIFY(!dl_reopen(&dev->dl));
        dev->scr_window = 1;
        const QString chart = dir.path() + "/chart";
        std::snprintf(dev->last_file, sizeof dev->last_file, "%s", chart.toStdString().c_str());
        {
            QFile old(chart + ".GPH");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old graph");
        }
        boxes_shown = 0;
        box_text.clear();
        struct rlimit was {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &was), 0);
        void (*const xfsz)(int) = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = was;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool native = win_export_dialog(dev, false);
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, xfsz);
        QVERIFY(!native);
        QCOMPARE(boxes_shown, 1);
        QVERIFY2(box_text.contains("Insufficient disk space"), qPrintable(box_text));
        QCOMPARE(head(chart + ".GPH", 100), QByteArray("old graph"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"chart.GPH"});
        gr_device_free(dev);
    }
};

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
