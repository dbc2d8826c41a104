// A list box whose contents name a LIST of 150 entries, refilled by its
// repopulate member program 1,000 times through the dialog command (the
// list rebuilt from its definition, the window emptied and refilled, the
// value selected again), against filling the same widget 1,000 times from a
// plain std::vector in a Qt loop.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/programs/cls/cls_ref.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/dialog_registry.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QListWidget>

namespace {

// Writes a small dialog definition to a temporary folder, shows that dialog through the command
// interpreter, and then times two ways of refilling the one list widget it finds there. Setup runs
// in a fixed order: the Qt application, the interpreter's buffers, the data system, the search
// path, the dialog host, and only then the first command. Both timed loops work on the same widget
// and end with the same rows and selection, so each round starts from the same state.
constexpr int ENTRIES = 150;
constexpr int REFILLS = 1000;

std::string entry(int k) { return "Entry number " + std::to_string(k); }

// The list box refers to the LIST by the name big, and the rows come from entry(), which also
// supplies the plain loop's strings.
std::string definition()
{
    std::string t = "VERSION 14.0\nPOSITION . . 300 300\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n"
                    "  LISTBOX l 10 10 200 250, contents(big)\nEND\nLIST big\nBEGIN\n";
    for (int k = 0; k < ENTRIES; ++k)
        t += "  " + entry(k) + "\n";
    return t + "END\n";
}

}  // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_print_load();
    areas_register();
    if (mac_capacity_ensure())
        return 1;
    // Static because interp keeps a bare pointer into this buffer.
    static std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    if (dsa_system_init())
        return 1;
    char tmpl[] = "/tmp/korva_bench_lstXXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::string dir = tmpl;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // dialog is shown.
    std::ofstream(dir + "/lb.dlg") << definition();
    adopath_init();
    sysdirs.macro_ready = true;
    mac_store("S_ADO", (dir + ";BASE").c_str());
    dialog_host_install();
    if (int rc = cmd_exec_builtin_string("_dialog show lb")) {
        std::printf("_dialog show lb: r(%d)\n", rc);
        return 1;
    }
    QApplication::processEvents();
    // The cast gives null for anything but a list widget, which the next check catches along with
    // a wrong row count.
    auto *list = qobject_cast<QListWidget *>(
        dialog_widget(dlg_member_window(cls_follow_quiet(cls_find_simple("lb_dlg.main.l")), "cwnd")));
    if (!list || list->count() != ENTRIES) {
        std::printf("the list box was not filled\n");
        return 1;
    }
    // Built ahead so that formatting the strings stays out of the timed loop.
    std::vector<std::string> plain_entries;
    for (int k = 0; k < ENTRIES; ++k)
        plain_entries.push_back(entry(k));

    // Each keeps its fastest round; 1e30 lets the first round replace it.
    double ours = 1e30, plain = 1e30;
    for (int round = 0; round < 3; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < REFILLS; ++i)
            if (int rc = cmd_exec_builtin_string(".lb_dlg.main.l.repopulate")) {
                std::printf("repopulate: r(%d)\n", rc);
                return 1;
            }
        ours = std::min(ours, seconds_since(t0));
        // Checked outside the timed span, and before the plain loop overwrites the rows that
        // repopulate left.
        if (list->count() != ENTRIES || list->currentRow() != 0) {
            std::printf("repopulate left %d items, row %d\n", list->count(), list->currentRow());
            return 1;
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < REFILLS; ++i) {
            list->clear();
            for (const std::string &e : plain_entries)
                list->addItem(QString::fromUtf8(e.c_str()));
            list->setCurrentRow(0);
        }
        plain = std::min(plain, seconds_since(t1));
    }
    cmd_exec_builtin_string("_dialog discard");
    std::system(("rm -rf '" + dir + "'").c_str());
    std::printf("a list box of %d entries refilled %d times\n", ENTRIES, REFILLS);
    print_ratio("repopulate from its LIST", ours, plain, "plain std::vector fill");
    return 0;
}
