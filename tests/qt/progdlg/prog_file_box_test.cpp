// The file boxes of window fopen and fsave in the desktop: what the box is
// asked (title, the filter's pairs as name filters, the default extension,
// the macro's value as the first name, whether the file must exist), the
// chosen path in the macro, a cancelled box dropping it with 601, and the
// box's own folder kept apart from the other file dialogs' one.
#include <QtTest>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/qt/qt_test_util.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/progdlg/prog_dialog.h"

namespace {

file_dialog_request asked;
file_dialog_answer answer;
std::string start_folder;

void choose(const file_dialog_request &req, file_dialog_answer *ans)
{
    asked = req;
    start_folder = dialog_folder;
    *ans = answer;
}

std::string macro(const char *name)
{
    const char *v = mac_value(name);
    return v ? v : "";
}

int run(const char *line) { return cmd_exec_builtin_string(line); }

}  // namespace

class ProgFileBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(qt_kernel_start());
        prog_dialog_install();
        file_dialog_hooks.choose = choose;
    }
    void cleanupTestCase() { file_dialog_hooks.choose = nullptr; }

    void openAndSave()
    {
        dialog_folder = "/others";
        mac_store("f", "old.do");
        answer = {};
        answer.accepted = true;
        answer.path = "/work/\xc3\xa9t\xc3\xa9/new.do";
        answer.folder = "/work/\xc3\xa9t\xc3\xa9";
        QCOMPARE(run("window fopen f \"Open a do-file\" \"Do-files (*.do)|*.do|Programs|*.ado;*.do\" do"), 0);
        QCOMPARE(asked.title, std::string("Open a do-file"));
        QCOMPARE(asked.save, false);
        QVERIFY(asked.must_exist);
        QCOMPARE(asked.default_ext, std::string("do"));
        QCOMPARE(asked.initial_name, std::string("old.do"));
        QCOMPARE(asked.filters.size(), size_t(2));
        QCOMPARE(asked.filters[0], std::string("Do-files (*.do)"));
        QCOMPARE(asked.filters[1], std::string("Programs (*.ado *.do)"));
        QCOMPARE(start_folder, std::string("/others"));
        QCOMPARE(macro("f"), answer.path);
        QCOMPARE(dialog_folder, std::string("/others"));   // the other dialogs' folder stays

        // The next box starts where this one ended; a save box need not
        // find its file.
        answer.path = "/work/out.dta";
        answer.folder = "/work";
        QCOMPARE(run("window fsave f \"Save\" \"Data|*.dta\""), 0);
        QCOMPARE(start_folder, std::string("/work/\xc3\xa9t\xc3\xa9"));
        QCOMPARE(asked.save, true);
        QVERIFY(!asked.must_exist);
        QCOMPARE(macro("f"), std::string("/work/out.dta"));

        // Cancelled: the macro is dropped and the code is 601.
        answer = {};
        answer.folder = "/elsewhere";
        QCOMPARE(run("window fopen f \"Open\" \"All|*.*\""), 601);
        QVERIFY(mac_value("f") == nullptr);
        QCOMPARE(dialog_folder, std::string("/others"));
    }
};

QTEST_MAIN(ProgFileBoxTest)
#include "prog_file_box_test.moc"
