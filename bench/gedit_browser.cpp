// The graph editor's object browser filled as a graph describes itself:
// 10,000 append requests (100 groups of 100 objects, each request a display
// path and an object reference) against a hand loop that inserts the same
// items into a QTreeWidget (each group item made once, each object item
// under it). The browser looks every component up among its parent's
// children before inserting, as each request must; the ratio should stay
// at or below 3. Run it offscreen (QT_QPA_PLATFORM=offscreen).
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QTreeWidget>

#include "bench/bench_util.h"
#include "ui/graph/gedit_browser.h"

namespace {

constexpr int GROUPS = 100;
constexpr int PER_GROUP = 100;

struct request {
    QString path, object;
};

std::vector<request> requests()
{
    std::vector<request> out;
    out.reserve(GROUPS * PER_GROUP);
    for (int g = 0; g < GROUPS; ++g)
        for (int i = 0; i < PER_GROUP; ++i) {
            const QString obj = QString("G.plotregion%1.plot%2").arg(g + 1).arg(i + 1);
            out.push_back({obj, obj});
        }
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::vector<request> reqs = requests();

    GraphBrowser browser(nullptr);
    const double t_browser = best_time(5, [&] {
        browser.ResetRoot("G");
        for (const request &r : reqs)
            browser.AppendObject(r.object, r.path, 0, 0);
    });

    QTreeWidget tree;
    const double t_hand = best_time(5, [&] {
        tree.clear();
        auto *root = new QTreeWidgetItem(QStringList{"G"});
        tree.addTopLevelItem(root);
        for (int g = 0; g < GROUPS; ++g) {
            auto *group = new QTreeWidgetItem(root, QStringList{QString("plotregion%1").arg(g + 1)});
            for (int i = 0; i < PER_GROUP; ++i) {
                auto *item = new QTreeWidgetItem(group, QStringList{QString("plot%1").arg(i + 1)});
                item->setData(0, Qt::UserRole, reqs[(size_t)(g * PER_GROUP + i)].object);
            }
        }
    });
    print_ratio("10,000 browser append requests", t_browser, t_hand, "hand-built tree");
    std::printf("items in the browser: %d groups, %d under the first\n", browser.topLevelItem(0)->childCount(),
                browser.topLevelItem(0)->child(0)->childCount());
    return 0;
}
