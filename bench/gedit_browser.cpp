// The graph editor's object browser filled as a graph describes itself:
// 10,000 `_gedi browser append` requests (100 groups of 100 objects, each a
// display path, an object reference that the bridge resolves in the class
// system, and the two flags) run through the command dispatcher into the
// browser of a graph frame in edit mode, against a hand loop that inserts
// the same items into a QTreeWidget (each group item made once, each object
// item under it). The ratio should stay at or below 3. Run it offscreen:
// QT_QPA_PLATFORM=offscreen build/bench_gedit_browser.
// The kernel's headers first: Qt defines "slots" as a word of its own.
#include "bench/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QTreeWidget>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/settings/set_cmd.h"
#include "ui/graph/gedit_browser.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_render.h"

namespace {

constexpr int GROUPS = 100;
constexpr int PER_GROUP = 100;

int run(const std::string &line) { return cmd_exec_builtin_string(line.c_str()); }

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!bench_store_start(1)) return 1;
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    set_shared.graphics = 1;
    graph_render_install();
    graph_frame_install();
    for (const char *l : {"gdi init 6 4 255 255 255", "gdi line 100 100 20000 20000", "gdi end"})
        if (run(l) != 0) return 1;
    app.processEvents();
    gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
    if (!dev || !dev->win_view) return 1;
    std::snprintf(dev->name, sizeof dev->name, "G");
    for (const char *l : {".G = .null.new", ".G.Declare double plot = 0", "._Gr_Global = .null.new",
                          "._Gr_Global.Declare string current_graph = \"G\""})
        if (run(l) != 0) return 1;
    GraphFrame *frame = GraphFrame::frames().front();
    frame->m_bEditing = 1;
    frame->SetEditMode(1, 0);
    GraphBrowser *browser = frame->browser();
    if (!browser) return 1;

    std::vector<std::string> lines;
    lines.reserve(GROUPS * PER_GROUP);
    for (int g = 0; g < GROUPS; ++g)
        for (int i = 0; i < PER_GROUP; ++i) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "_gedi browser append G.plotregion%d.plot%d .G.plot 0 0", g + 1, i + 1);
            lines.push_back(buf);
        }
    int failed = 0;
    auto requests = [&] {
        browser->ResetRoot("G");
        for (const std::string &l : lines)
            failed += run(l) != 0;
    };
    QTreeWidget tree;
    auto hand = [&] {
        tree.clear();
        auto *root = new QTreeWidgetItem(QStringList{"G"});
        tree.addTopLevelItem(root);
        for (int g = 0; g < GROUPS; ++g) {
            auto *group = new QTreeWidgetItem(root, QStringList{QString("plotregion%1").arg(g + 1)});
            for (int i = 0; i < PER_GROUP; ++i) {
                auto *item = new QTreeWidgetItem(group, QStringList{QString("plot%1").arg(i + 1)});
                item->setData(0, Qt::UserRole, QStringLiteral(".G.plot"));
            }
        }
    };
    // Rounds of the two alternate, so that a busy spell of the machine
    // falls on both; each side's best round is compared.
    double t_requests = 1e30, t_hand = 1e30;
    for (int round = 0; round < 9; ++round) {
        t_requests = std::min(t_requests, best_time(1, requests));
        t_hand = std::min(t_hand, best_time(1, hand));
    }
    print_ratio("10,000 _gedi browser append", t_requests, t_hand, "hand-built tree");
    QTreeWidgetItem *root = browser->topLevelItem(0);
    std::printf("failed requests: %d; browser: %d groups, %d items in the first\n", failed,
                root ? root->childCount() : 0, root && root->childCount() ? root->child(0)->childCount() : 0);
    frame->m_bEditing = 0;
    delete frame;
    app.processEvents();
    return 0;
}
