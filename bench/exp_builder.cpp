// The expression builder's Variables category with 120,000 variables: the
// category selected in an open builder on the desktop (the names listed
// from the dataset, put into the item list, the first one selected and
// described), against filling the same list widget from a plain
// std::vector of the names.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/dialogs/expbuilder/exp_builder.h"
#include "kernel/dialogs/expbuilder/exp_categories.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/dialog_registry.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

constexpr int VARIABLES = 120000;
constexpr int ROUNDS = 5;

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_print_load();
    // The store holds nvars - 3 variables.
    if (!bench_wide_store(VARIABLES + 3))
        return 1;
    adopath_init();
    sysdirs.macro_ready = true;
    mac_store("S_ADO", "BASE");
    dialog_host_install();

    double ours = 1e30, plain = 1e30;
    size_t listed = 0;
    auto *target = new QPlainTextEdit;
    const dlg_window t = (dlg_window)(uintptr_t)dialog_register(target, nullptr, 0, 1, DLG_CHILD_EDIT);
    QTimer::singleShot(0, [&] {
        auto *list = QApplication::activeModalWidget()->findChild<QListWidget *>("items");
        for (int round = 0; round < ROUNDS; ++round) {
            exp_category_selected(&exp_state, 0);   // an empty category first
            const auto t0 = std::chrono::steady_clock::now();
            exp_tree_selection_changed(&exp_state, 38);
            QApplication::processEvents();
            ours = std::min(ours, seconds_since(t0));
            listed = (size_t)list->count();

            std::vector<std::string> names;
            exp_list_variables(&names);
            list->clear();
            const auto t1 = std::chrono::steady_clock::now();
            {
                // The same widget filled from the vector in a plain loop.
                const QSignalBlocker quiet(list);
                list->setUpdatesEnabled(false);
                list->clear();
                QStringList texts;
                texts.reserve((qsizetype)names.size());
                for (const std::string &s : names)
                    texts.push_back(QString::fromUtf8(s.data(), (qsizetype)s.size()));
                list->addItems(texts);
                list->setCurrentRow(0);
                list->setUpdatesEnabled(true);
            }
            QApplication::processEvents();
            plain = std::min(plain, seconds_since(t1));
        }
        exp_builder_close(&exp_state);
    });
    if (!exp_dialog(nullptr, t)) {
        std::printf("the builder did not open\n");
        return 1;
    }
    delete target;
    std::printf("%d variables, %zu listed\n", VARIABLES, listed);
    print_ratio("Variables category selected", ours, plain, "plain vector fill");
    std::printf("limit: listed within 0.200 s: %s\n", ours <= 0.2 ? "yes" : "NO");
    std::fflush(stdout);
    return listed == (size_t)VARIABLES ? 0 : 1;
}
