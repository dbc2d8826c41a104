// The Data Editor's Tools menu shows the state of the grid, in a running
// session under a window manager: Hide All Value Labels carries a check
// mark while the labels are hidden, Hide Selected Variables and Show Only
// Selected Variables are offered only for whole columns, and Unfilter Data
// only while something is filtered. The columns are selected by clicking
// their headers with the X pointer, the commands chosen from the menus
// with it, and each menu read as the user sees it and closed with Escape.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "ui/dataeditor/grid_colmap.h"
#include "tests/qt/user_input.h"

#include <QMenuBar>
#include <QtTest>

using namespace de_session;

namespace {

struct item_state {
    QStringList path;   // "menu" keys: the top menu, submenus, the item
    bool enabled;
    int checked;        // 1 or 0; -1 when the item carries no mark
};

QStringList captions(const QStringList &keys)
{
    QStringList out;
    for (const QString &k : keys) out << menu_caption(k.toLatin1().constData());
    return out;
}

// Opens the menus down to the item's own with the X pointer and reads the
// item: 1 enabled, 0 greyed, and its check mark; -1 when it was not seen.
int read_item(const QStringList &keys, int *checked)
{
    CDataEditor *e = editor();
    QStringList c = captions(keys);
    const QString item = c.takeLast();
    if (!e || !ui_x_click_menu_path(e->MenuBar(), c)) return -1;
    auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *a = m ? ui_menu_entry(m->actions(), item) : nullptr;
    const int state = a ? (a->isEnabled() ? 1 : 0) : -1;
    *checked = a && a->isCheckable() ? (a->isChecked() ? 1 : 0) : -1;
    for (int i = 0; i < c.size(); ++i) ui_x_keys({"Escape"});
    QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000);
    ui_close_menus();
    return state;
}

// A user's act before the menus are read.
using act = std::function<bool()>;

act click_header(int col)
{
    return [col] {
        DataGrid *g = grid();
        const QRect r = g ? cell_rect(g, col, 0) : QRect();
        return r.isValid() && ui_x_click(grid_window(g), r.center()) && g->sel->cb.kind(g->sel) == GSEL_COLUMNS;
    };
}

act choose(const QStringList &keys)
{
    return [keys] {
        CDataEditor *e = editor();
        return e && ui_x_click_menu_path(e->MenuBar(), captions(keys));
    };
}

const QStringList HIDE_LABELS = {"TOOLS", "TOOLS_VALUE_LABELS_M", "TOOLS_HIDE_VALUELABELS"};
const QStringList HIDE_SELECTED = {"TOOLS", "TOOLS_HIDE_SELECTED_VARS"};
const QStringList SHOW_ONLY = {"TOOLS", "TOOLS_SHOW_ONLY_SELECTED_VARS"};
const QStringList UNFILTER = {"TOOLS", "TOOLS_UNFILTER_DATA"};

struct menu_case {
    const char *name;
    std::vector<act> acts;
    std::vector<item_state> items;
};

std::vector<menu_case> cases()
{
    return {
        {"the current cell only",
         {},
         {{HIDE_LABELS, true, 0}, {HIDE_SELECTED, false, -1}, {SHOW_ONLY, false, -1}, {UNFILTER, false, -1}}},
        {"a whole column",
         {click_header(1)},
         {{HIDE_SELECTED, true, -1}, {SHOW_ONLY, true, -1}, {UNFILTER, false, -1}}},
        {"a column hidden",
         {click_header(1), choose(HIDE_SELECTED)},
         {{HIDE_SELECTED, false, -1}, {UNFILTER, true, -1}}},
        {"the value labels hidden", {choose(HIDE_LABELS)}, {{HIDE_LABELS, true, 1}}},
    };
}

}  // namespace

class DeToolsMenuStatesXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanup() { close_editor(); }
    void itemsShowTheGrid_data()
    {
        QTest::addColumn<int>("row");
        const std::vector<menu_case> all = cases();
        for (size_t i = 0; i < all.size(); ++i) QTest::newRow(all[i].name) << (int)i;
    }
    void itemsShowTheGrid()
    {
        QFETCH(int, row);
        const menu_case c = cases()[(size_t)row];
        std::vector<step> s;
        for (const char *l : {"clear", "set obs 3", "generate x = _n", "generate y = 2*_n", "label define yn 2 two",
                              "label values y yn", "edit"})
            s.push_back({at_prompt, [this, l] { return command(main_, QString::fromLatin1(l)); }, l});
        s.push_back(editor_opened());
        for (size_t i = 0; i < c.acts.size(); ++i) s.push_back({at_prompt, c.acts[i], "act " + std::to_string(i + 1)});
        QStringList wrong;
        s.push_back({at_prompt,
                     [&] {
                         for (const item_state &i : c.items) {
                             int checked = -1;
                             const int got = read_item(i.path, &checked);
                             if (got != (i.enabled ? 1 : 0) || checked != i.checked)
                                 wrong << QStringLiteral("%1: enabled %2, mark %3").arg(i.path.join('>')).arg(got).arg(checked);
                         }
                         return true;
                     },
                     "the menus read"});
        std::string failed;
        QVERIFY2(run(s, &failed), failed.c_str());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(DeToolsMenuStatesXwmTest)
#include "de_tools_menu_states_xwm_test.moc"
