// The preference managers over the settings file: set-qualified and plain
// values with a set active, copies into a set and back, placements (a
// stored value of the wrong length ignored), fonts, column states and
// layouts, reset, the fitting of rectangles to monitors, and the question
// whose "do not show again" answer outlives named sets.
#include <QApplication>
#include <QDockWidget>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/settings_store.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/prefs/pref_manager.h"
#include "tests/qt/user_input.h"

namespace {

// A window kind of the test's own, shaped as the desktop's windows use the
// manager: it loads and saves its placement under "WinPlacement" (defaults
// 100,100 to 700,500), copies the named set's values into its section on
// loading and its layouts and section back into the set on saving, and on
// reset deletes its section and layout and loads again. The tests drive the
// manager through it and read the settings file that results.
class TestPrefManager : public CPrefManager {
public:
    explicit TestPrefManager(const char *s) : CPrefManager(s) {}
    void SetDefaults(gui_placement *p) override
    {
        *p = gui_placement{};
        p->normal = {100, 100, 700, 500};
    }
    void Load() override
    {
        gui_placement d;
        SetDefaults(&d);
        LoadPlacement("WinPlacement", d, &placement);
        CopySetToCurrent();
    }
    void Save() override
    {
        SavePlacement("WinPlacement", placement);
        CopyLayoutsToSet();
        CopySectionToSet();
    }
    void Reset() override
    {
        DeleteSection();
        settings_delete((std::string(LAYOUTS_SECTION) + "\\" + layout_name()).c_str(), nullptr);
        Load();
    }
};

std::string get(const char *key, const char *name)
{
    std::string v;
    return settings_get(key, name, v) == 0 ? v : "(none)";
}

struct active_set {
    explicit active_set(const char *name) { winpref.active_set = name; }
    ~active_set() { winpref.active_set.clear(); }
};

const gui_monitor one_screen[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
const gui_monitor two_screens[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
                                   {{1920, 0, 3840, 1080}, {1920, 30, 3840, 1080}}};
const gui_monitor panel_left[] = {{{0, 0, 1920, 1080}, {64, 0, 1920, 1080}}};

}  // namespace

class PrefManagerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sysdirs.base = KORVA_SOURCE_DIR "/ado/base/"; }
    void init()
    {
        winpref.active_set.clear();
        std::vector<std::string> keys;
        settings_list("", &keys, nullptr);
        for (const std::string &k : keys)
            settings_delete(k.c_str(), nullptr);
        gui_monitors_override(one_screen, 1);
    }
    void cleanup() { gui_monitors_override(nullptr, 0); }

    void qualifyAndWriteWithASetActive()
    {
        TestPrefManager m("Viewer");
        QCOMPARE(QString::fromStdString(m.QualifySection("DataEditor")), QString("DataEditor"));
        QCOMPARE(QString::fromStdString(m.layout_name()), QString("__Viewer"));
        QCOMPARE(QString::fromStdString(m.command_bars_section()), QString("Viewer\\CommandBars"));
        {
            active_set s("Work");
            QCOMPARE(QString::fromStdString(m.QualifySection("Viewer")), QString("Work\\Viewer"));
            QVERIFY(m.WriteInt("Zoom", 120));
            QVERIFY(m.WriteIntRaw("NewWindowAsTab", 1));
            QVERIFY(m.WriteString("Title", "mine"));
            QCOMPARE(m.GetInt("Zoom", 0), 120);
            QCOMPARE(m.GetIntRaw("Zoom", -1), -1);
        }
        QCOMPARE(QString::fromStdString(get("Work\\Viewer", "Zoom")), QString("120"));
        QCOMPARE(QString::fromStdString(get("Viewer", "Zoom")), QString("(none)"));
        QCOMPARE(QString::fromStdString(get("Viewer", "NewWindowAsTab")), QString("1"));
        QCOMPARE(QString::fromStdString(get("Work\\Viewer", "NewWindowAsTab")), QString("(none)"));
        QCOMPARE(m.GetInt("Zoom", 7), 7);
        QCOMPARE(QString::fromStdString(m.GetString("Title", "none")), QString("none"));
        // Not a number: the default.
        settings_set("Viewer", "Zoom", "big");
        QCOMPARE(m.GetInt("Zoom", 9), 9);
        // Past the range of an integer (a hand-edited or damaged file): the
        // default, not the number wrapped around.
        for (const char *v : {"4294967297", "-2147483649", "99999999999999999999"}) {
            settings_set("Viewer", "Zoom", v);
            QCOMPARE(m.GetInt("Zoom", 9), 9);
            QCOMPARE(m.GetIntRaw("Zoom", 8), 8);
        }
        settings_set("Viewer", "Zoom", "-2147483648");
        QCOMPARE(m.GetInt("Zoom", 9), -2147483647 - 1);
    }

    void copiesIntoTheSetAndBack()
    {
        TestPrefManager m("Viewer");
        QMainWindow w;
        w.addDockWidget(Qt::LeftDockWidgetArea, new QDockWidget("pane"));
        m.SaveDefaultLayout(&w);
        m.SaveLayout(&w);
        m.WriteInt("Font", 10);
        settings_set("Viewer\\CommandBars", "Bar0", "ab");
        // No set: nothing is copied.
        m.CopySectionToSet();
        std::vector<std::string> keys;
        settings_list("", &keys, nullptr);
        QCOMPARE((int)keys.size(), 2);   // Viewer, DockingPaneLayouts
        {
            active_set s("Work");
            settings_set("Work\\Viewer", "Stale", "x");
            m.Save();
        }
        QCOMPARE(QString::fromStdString(get("Work\\Viewer", "Font")), QString("10"));
        QCOMPARE(QString::fromStdString(get("Work\\Viewer\\CommandBars", "Bar0")), QString("ab"));
        QCOMPARE(QString::fromStdString(get("Work\\Viewer", "Stale")), QString("(none)"));
        QCOMPARE(get("DockingPaneLayouts\\Work\\__Viewer", "State"), get("DockingPaneLayouts\\__Viewer", "State"));
        QCOMPARE(QString::fromStdString(get("DockingPaneLayouts\\Work\\__Viewer_dflt", "State")), QString("(none)"));

        // Loading the set makes its keys the current ones.
        settings_set("Work\\Viewer", "Font", "14");
        settings_set("DockingPaneLayouts\\Work\\__Viewer", "State", "00");
        {
            active_set s("Work");
            m.Load();
        }
        QCOMPARE(QString::fromStdString(get("Viewer", "Font")), QString("14"));
        QCOMPARE(QString::fromStdString(get("DockingPaneLayouts\\__Viewer", "State")), QString("00"));
        QVERIFY(get("DockingPaneLayouts\\__Viewer_dflt", "State") != "(none)");
    }

    void placementsOfTheRightLengthOnly()
    {
        TestPrefManager m("DataEditor");
        gui_placement dflt;
        m.SetDefaults(&dflt);
        gui_placement stored;
        stored.normal = {200, 150, 900, 650};
        stored.show_cmd = GUI_SHOW_MAXIMIZED;
        QCOMPARE(gui_placement_bytes(stored).size(), 44);
        m.SavePlacement("WinPlacement", stored);
        gui_placement out;
        m.LoadPlacement("WinPlacement", dflt, &out);
        QVERIFY(out == stored);
        QVERIFY(m.placement == stored);
        // 40 bytes: ignored, the default kept.
        m.WriteBinary("WinPlacement", gui_placement_bytes(stored).left(40));
        m.LoadPlacement("WinPlacement", dflt, &out);
        QVERIFY(out == dflt);
        // Not hexadecimal text: ignored.
        settings_set("DataEditor", "WinPlacement", "zz");
        m.LoadPlacement("WinPlacement", dflt, &out);
        QVERIFY(out == dflt);
    }

    void fontsAndColumnStates()
    {
        TestPrefManager m("VariableManager");
        QFont f("DejaVu Sans Mono", 13);
        f.setBold(true);
        m.WriteFont("Font", f);
        QFont back;
        m.LoadFont("Font", &back);
        QCOMPARE(back.family(), f.family());
        QCOMPARE(back.pointSize(), 13);
        QVERIFY(back.bold());
        settings_set("VariableManager", "Font", "");
        QFont dflt("Serif", 9);
        m.LoadFont("Font", &back, &dflt);
        QCOMPARE(back.pointSize(), 9);
        m.WriteSavedDefaults("Font", f);
        QCOMPARE(QString::fromStdString(get("SavedDefaults", "VariableManagerFont")), f.toString());

        QStandardItemModel model(2, 3);
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->resizeSection(1, 211);
        m.SaveReportState(view.horizontalHeader(), "Columns");
        QTableView other;
        other.setModel(&model);
        QVERIFY(m.LoadReportState(other.horizontalHeader(), "Columns"));
        QCOMPARE(other.horizontalHeader()->sectionSize(1), 211);
        QVERIFY(!m.LoadReportState(other.horizontalHeader(), "Missing"));
        QVERIFY(!m.LoadReportDefaults(other.horizontalHeader(), "Columns"));
        m.SaveReportDefaults(view.horizontalHeader(), "Columns");
        QVERIFY(m.LoadReportDefaults(other.horizontalHeader(), "Columns"));
    }

    void resetKeepsDefaults()
    {
        TestPrefManager m("GraphWindow");
        QMainWindow w;
        m.SaveDefaultLayout(&w);
        m.SaveLayout(&w);
        m.WriteInt("Zoom", 3);
        settings_set("GraphWindow\\CommandBars", "Bar", "1");
        m.WriteSavedDefaults("Font", QFont("Serif", 8));
        gui_placement p;
        p.normal = {10, 10, 20, 20};
        m.SavePlacement("WinPlacement", p);
        m.Reset();
        QCOMPARE(QString::fromStdString(get("GraphWindow", "Zoom")), QString("(none)"));
        QCOMPARE(QString::fromStdString(get("GraphWindow\\CommandBars", "Bar")), QString("(none)"));
        QCOMPARE(QString::fromStdString(get("DockingPaneLayouts\\__GraphWindow", "State")), QString("(none)"));
        QVERIFY(get("DockingPaneLayouts\\__GraphWindow_dflt", "State") != "(none)");
        QVERIFY(get("SavedDefaults", "GraphWindowFont") != "(none)");
        QVERIFY(m.placement.normal == (gui_rect{100, 100, 700, 500}));
    }

    void fittingToTheMonitor()
    {
        const struct {
            const gui_monitor *monitors;
            int count;
            gui_rect in, out;
        } cases[] = {
            // Past the right edge: pushed back.
            {one_screen, 1, {1900, 100, 2300, 400}, {1520, 100, 1920, 400}},
            // Before the left edge: started at it, the width kept.
            {one_screen, 1, {-300, 100, 100, 400}, {0, 100, 400, 400}},
            // Wider than the work area: from its left to its right edge.
            {one_screen, 1, {-100, 0, 2100, 500}, {0, 0, 1920, 500}},
            // Under the panel at the bottom: pushed up to the work area.
            {one_screen, 1, {100, 900, 500, 1080}, {100, 860, 500, 1040}},
            // The second monitor's work area begins at x = 1920, y = 30.
            {two_screens, 2, {1800, 0, 2400, 300}, {1920, 30, 2520, 330}},
            // A panel on the left: its width, not 0.
            {panel_left, 1, {-50, 10, 350, 200}, {64, 10, 464, 200}},
            // Inside: unchanged.
            {one_screen, 1, {10, 10, 200, 200}, {10, 10, 200, 200}},
        };
        for (const auto &c : cases) {
            gui_monitors_override(c.monitors, c.count);
            gui_placement p;
            p.normal = c.in;
            gui_fit_placement_to_monitor(&p);
            QCOMPARE(p.normal.left, c.out.left);
            QCOMPARE(p.normal.right, c.out.right);
            QCOMPARE(p.normal.top, c.out.top);
            QCOMPARE(p.normal.bottom, c.out.bottom);
        }
        gui_fit_placement_to_monitor(nullptr);
    }

    void cascadingNewWindows()
    {
        const struct {
            const gui_monitor *monitors;
            int count;
            double scale;
            gui_rect ref, out;
        } cases[] = {
            {one_screen, 1, 1.0, {100, 100, 500, 400}, {125, 125, 525, 425}},
            {one_screen, 1, 2.0, {100, 100, 500, 400}, {150, 150, 550, 450}},
            // Past the right edge: back to the left edge plus 25.
            {one_screen, 1, 1.0, {1600, 100, 1900, 400}, {25, 125, 325, 425}},
            // Past the bottom of the work area.
            {one_screen, 1, 1.0, {100, 800, 400, 1030}, {125, 25, 425, 255}},
            // On the second monitor the wrap starts from its edge.
            {two_screens, 2, 1.0, {3500, 100, 3830, 300}, {1945, 125, 2275, 325}},
        };
        for (const auto &c : cases) {
            gui_monitors_override(c.monitors, c.count, c.scale);
            gui_rect out;
            gui_fit_rect_to_monitor(c.ref, &out);
            QVERIFY2(out == c.out, qPrintable(QString("%1,%2,%3,%4").arg(out.left).arg(out.top).arg(out.right).arg(out.bottom)));
        }
    }

    void screenSizes()
    {
        const struct {
            gui_rect screen;
            double scale;
            bool small, large;
        } cases[] = {
            {{0, 0, 1024, 720}, 1.0, true, false},
            {{0, 0, 1025, 720}, 1.0, false, false},
            {{0, 0, 1280, 1024}, 1.0, false, true},
            {{0, 0, 1920, 1080}, 1.0, false, true},
            {{0, 0, 1920, 1080}, 1.5, false, false},
            {{0, 0, 1500, 1000}, 1.5, true, false},
        };
        for (const auto &c : cases) {
            const gui_monitor m[] = {{c.screen, c.screen}};
            gui_monitors_override(m, 1, c.scale);
            QCOMPARE(gui_is_small_screen(), c.small);
            QCOMPARE(gui_is_large_screen(), c.large);
        }
    }

    void silencedQuestionOutlivesSets()
    {
        TestPrefManager m("DataEditor");
        int shown = 0;
        static std::function<void(QMessageBox *)> act;
        gui_msgbox_hooks.run = [](QMessageBox *b) { act(b); };
        act = [&shown](QMessageBox *b) {
            ++shown;
            QVERIFY(b->checkBox());
            QCOMPARE(b->icon(), QMessageBox::Warning);
            ui_press_shown(b->checkBox());
            ui_press_shown(b->buttons()[1]);   // No
        };
        QCOMPARE(m.AskYesNoVerify(nullptr, "Change to edit mode?", "Edits change the data.", "EditModeNoWarn", "Korva"),
                 7);
        QCOMPARE(shown, 1);
        QCOMPARE(QString::fromStdString(get("DataEditor", "EditModeNoWarn")), QString("1"));
        {
            active_set s("Work");
            QCOMPARE(m.AskYesNoVerify(nullptr, "Change?", "", "EditModeNoWarn", "Korva"), 6);
        }
        QCOMPARE(shown, 1);
        // Unticking again at the next showing (the value back to 0).
        settings_set("DataEditor", "EditModeNoWarn", "0");
        act = [&shown](QMessageBox *b) {
            ++shown;
            ui_press_shown(b->checkBox());
            ui_press_shown(b->checkBox());
            ui_press_shown(b->buttons()[0]);   // Yes
        };
        QCOMPARE(m.AskYesNoVerify(nullptr, "Change?", "", "EditModeNoWarn", "Korva"), 6);
        QCOMPARE(QString::fromStdString(get("DataEditor", "EditModeNoWarn")), QString("0"));
        gui_msgbox_hooks.run = nullptr;
    }
};

QTEST_MAIN(PrefManagerTest)
#include "pref_manager_test.moc"
