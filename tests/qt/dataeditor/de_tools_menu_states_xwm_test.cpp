// The Data Editor's Tools menu and tool bar show the state of the grid, in
// a running session under a window manager: Hide All Value Labels carries a
// check mark while the labels are hidden, Hide Selected Variables and Show
// Only Selected Variables are offered only for whole columns, Unfilter Data
// only while something is filtered, and of the tool bar's Edit and Browse
// buttons the one of the editor's mode shows pressed. The columns are
// selected by clicking their headers with the X pointer, the commands
// chosen from the menus and the bar with it, and each menu read as the user
// sees it and closed with Escape.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/services/command_ids.h"
#include "tests/qt/user_input.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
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

// The tool bar's button of a command as the screen shows it: 1 pressed,
// 0 not, -1 when it is not on the bar.
int pressed(int id)
{
    CDataEditor *e = editor();
    QToolBar *bar = e ? e->StandardBar() : nullptr;
    for (QAction *a : bar ? bar->actions() : QList<QAction *>())
        if (a->data().toInt() == id)
            if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a))) return b->isChecked() ? 1 : 0;
    return -1;
}

act click_button(int id)
{
    return [id] {
        CDataEditor *e = editor();
        QToolBar *bar = e ? e->StandardBar() : nullptr;
        for (QAction *a : bar ? bar->actions() : QList<QAction *>())
            if (a->data().toInt() == id)
                if (QWidget *b = bar->widgetForAction(a)) return ui_x_click(b, b->rect().center());
        return false;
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
    void modeButtonsShowTheMode_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<int>("click");   // a button clicked first, or 0
        QTest::addColumn<int>("edit");    // the Edit button pressed
        QTest::newRow("opened by edit") << "edit" << 0 << 1;
        QTest::newRow("opened by browse") << "browse" << 0 << 0;
        QTest::newRow("the Browse button clicked in edit mode") << "edit" << (int)CMD_DE_BROWSE_MODE_ON << 0;
        QTest::newRow("the Edit button clicked again in edit mode") << "edit" << (int)CMD_DE_EDIT_MODE_ON << 1;
    }
    void modeButtonsShowTheMode()
    {
        QFETCH(QString, open);
        QFETCH(int, click);
        QFETCH(int, edit);
        std::vector<step> s;
        for (const QString &l : {QStringLiteral("clear"), QStringLiteral("set obs 2"), QStringLiteral("generate x = _n"), open})
            s.push_back({at_prompt, [this, l] { return command(main_, l); }, l.toStdString()});
        s.push_back(editor_opened());
        if (click) s.push_back({at_prompt, click_button(click), "the button clicked"});
        s.push_back({at_prompt,
                     [edit] {
                         CDataEditor *e = editor();
                         return e && e->Mode() == edit && pressed(CMD_DE_EDIT_MODE_ON) == edit &&
                                pressed(CMD_DE_BROWSE_MODE_ON) == 1 - edit;
                     },
                     "the button of the mode pressed, the other not"});
        std::string failed;
        const bool ok = run(s, &failed);
        qt_keep_picture(editor(), QStringLiteral("de_mode_buttons.png"));
        QVERIFY2(ok, (failed + ": Edit " + std::to_string(pressed(CMD_DE_EDIT_MODE_ON)) + ", Browse " +
                      std::to_string(pressed(CMD_DE_BROWSE_MODE_ON)))
                         .c_str());
    }
};

QTEST_MAIN(DeToolsMenuStatesXwmTest)
#include "de_tools_menu_states_xwm_test.moc"
