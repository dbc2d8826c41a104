// The Variables Manager's list over 120,000 variables: its refresh after a
// generate and a filter of names and labels, each against a hand loop of
// substring tests over the same names and labels; the refresh with the
// rows grouped by Type; a page scroll painted;
// and the variable-list kind test and compaction of all 120,000 names
// against a hand split of the same text.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/vars/varlist_compact.h"
#include "kernel/interp/core/kernel_settings.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// The hand loop: which names or labels hold the text.
size_t hand_names_labels(const char *needle)
{
    const dsa_mirror &mir = dsa_sys.mirror;
    size_t hits = 0;
    char label[VARLAB_BUF_SIZE];
    for (uint32_t v = 0; v < mir.K; ++v) {
        label[0] = '\0';
        var_label_get_n((int)v + 1, label, (int)sizeof label);
        hits += std::strstr(mir.nam + (size_t)v * DSA_NAME_SLOT, needle) != nullptr ||
                std::strstr(label, needle) != nullptr;
    }
    return hits;
}

// The hand split: the names of a blank-separated list, each looked at.
size_t hand_split(const std::string &list)
{
    std::vector<char> work(list.begin(), list.end());
    work.push_back('\0');
    size_t n = 0, bytes = 0;
    char *save = nullptr;
    for (char *t = strtok_r(work.data(), " ", &save); t; t = strtok_r(nullptr, " ", &save)) {
        ++n;
        bytes += std::strlen(t);
    }
    return n + bytes;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window writes its preferences: into a settings file of its own.
    QTemporaryDir prefs_dir;
    if (!std::getenv("KORVA_PREFS") && prefs_dir.isValid())
        setenv("KORVA_PREFS", (prefs_dir.path() + "/settings").toUtf8().constData(), 1);
    const int nvars = argc > 1 ? std::atoi(argv[1]) : 120000;
    bench_print_load();
    dsa_store *s = bench_wide_store(nvars);   // the three generates below fill it
    if (!s)
        return 1;
    // Every tenth variable has a label.
    for (int k = 1; k <= nvars - 3; k += 10)
        var_label_set(k, ("measure number " + std::to_string(k)).c_str(), nullptr);

    if (gui_varmgr_open() != 0)
        return 1;
    CVariableEditor *w = gui_find_varmgr();
    w->resize(900, 700);
    CVariableEditorView *list = w->View();
    std::printf("%u variables, %d listed\n", dsa_sys.mirror.K, list->Model()->Shown());

    double refresh = 1e30;
    for (int k = 0; k < 3; ++k) {
        timed("generate zz" + std::to_string(k) + " = 1");
        refresh = std::min(refresh, best_time(1, [&] { w->Refresh(); }));
    }
    size_t sink = 0;
    const double hand = best_time(9, [&] { sink += hand_names_labels("v12"); });
    print_ratio("Variables Manager refresh after generate", refresh, hand, "hand substring loop");
    const double filter = best_time(5, [&] {
        list->SetFilter("v12");
        list->SetFilter(QString());
    }) / 2;
    list->SetFilter("v12");
    std::printf("filter \"v12\": %d rows, hand loop %zu\n", list->Model()->Shown(), hand_names_labels("v12"));
    list->SetFilter(QString());
    print_ratio("Variables Manager filter of names and labels", filter, hand, "hand substring loop");

    // The same refresh with the rows grouped by Type (the string types in
    // one group), reported against the same hand loop.
    list->GroupBy(VM_COL_TYPE);
    const double grouped = best_time(3, [&] { w->Refresh(); });
    std::printf("grouped by Type: %d rows\n", list->Model()->Shown());
    print_ratio("Variables Manager refresh grouped by Type", grouped, hand, "hand substring loop");
    // Grouped by Label: some twelve thousand groups of one labelled
    // variable each, and one of the unlabelled.
    list->GroupBy(VM_COL_LABEL);
    const double by_label = best_time(3, [&] { w->Refresh(); });
    std::printf("grouped by Label: %d rows\n", list->Model()->Shown());
    print_ratio("Variables Manager refresh grouped by Label", by_label, hand, "hand substring loop");
    list->GroupBy(-1);

    // A page scroll in the middle of the list, painted.
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QImage img(list->viewport()->size(), QImage::Format_RGB32);
    list->viewport()->render(&img);
    const double page = best_time(9, [&] {
        bar->setValue(bar->value() + bar->pageStep());
        list->viewport()->render(&img);
    });
    std::printf("Variables Manager page scroll painted: %.3f ms, under 16 ms: %s\n", page * 1e3,
                page < 0.016 ? "yes" : "no");

    // The kind test and compaction of every name.
    std::string names;
    for (uint32_t v = 0; v < dsa_sys.mirror.K; ++v) {
        names += dsa_sys.mirror.nam + (size_t)v * DSA_NAME_SLOT;
        names += ' ';
    }
    const double split = best_time(5, [&] { sink += hand_split(names); });
    bool strings = false;
    const double kind = best_time(5, [&] { sink += (size_t)CVarPropDlg::VarlistKind(names, "%9.0g", &strings); });
    print_ratio("VarlistKind of all names", kind, split, "hand split");
    const QString qnames = QString::fromUtf8(names.c_str());
    QString compacted;
    const double compact = best_time(5, [&] {
        compacted = qnames;
        gui_varlist_compact(compacted);
    });
    std::printf("compacted list: %s\n", compacted.left(40).toUtf8().constData());
    std::vector<char> raw(names.size() + 1);
    const double kernel_only = best_time(5, [&] {
        std::memcpy(raw.data(), names.c_str(), names.size() + 1);
        sink += std::strlen(varlist_compact(raw.data()));
    });
    std::printf("the kernel's compaction alone: %.3f ms\n", kernel_only * 1e3);
    print_ratio("Compaction of all names", compact, split, "hand split");
    std::printf("(hits counted by the hand loops: %zu)\n", sink);
    // The window is left open: closing it would write its preferences.
    return 0;
}
