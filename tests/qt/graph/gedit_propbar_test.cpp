// The graph editor's Object properties bar (offscreen): the controls built
// for each selection kind that `_gedi toolbar` reports, the entries the
// style lists show from the object's members (differing colours show
// none), disabled and hidden controls, and the lines the lists, boxes and
// buttons queue for the graph objects (the same entry sends nothing, the
// legend-key and kind variants, More, the dot plot's colour, the grid
// toggle, the bar regions, the contour lists, overlong lines).
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../qt_test_util.h"
#include "tests/qt/user_input.h"
#include "tests/qt/graph/graph_qt_fixture.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/programs/cls/cls_ref.h"
#include "ui/graph/gedit_menus.h"
#include "ui/graph/gedit_propbar.h"
#include "ui/graph/gedit_propcmds.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/gedit_tools.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_render.h"

#define QCOMPARE_S(a, b) QCOMPARE(QString::fromStdString(a), QString::fromStdString(b))

namespace {

char ring[1 << 16];
std::string classes;
std::vector<std::string> dialogs;

// Makes the objects of a path (below an existing first one).
bool make_objects(const std::string &path)
{
    size_t at = path.find('.');
    while (at != std::string::npos) {
        at = path.find('.', at + 1);
        const std::string head = path.substr(0, at);
        if (!cls_find_simple(head.c_str())) {
            const size_t dot = head.rfind('.');
            if (qt_run("." + head.substr(0, dot) + ".Declare " + head.substr(dot + 1) + " = .null.new") != 0)
                return false;
        }
    }
    return true;
}

// Sets a member of the class system, making the objects on its path.
bool put(const std::string &path, const std::string &value, bool text = false)
{
    if (!make_objects(path.substr(0, path.rfind('.'))))
        return false;
    const size_t dot = path.rfind('.');
    const std::string rhs = text ? "\"" + value + "\"" : value;
    if (cls_find_simple(path.c_str()))
        return qt_run("." + path + " = " + rhs) == 0;
    return qt_run("." + path.substr(0, dot) + ".Declare " + (text ? "string " : "double ") + path.substr(dot + 1) +
               " = " + rhs) == 0;
}

GraphFrame *frame_of_test = nullptr;
gr_device *the_dev = nullptr;

// The command ids of the bar's controls in order (captions left out).
std::vector<int> bar_ids(GraphFrame *f)
{
    std::vector<int> ids;
    for (QAction *a : f->objectBar()->actions()) {
        if (!a->isVisible())
            continue;
        if (auto *w = qobject_cast<QWidgetAction *>(a)) {
            QWidget *c = w->defaultWidget();
            if (c && c->property("commandId").isValid())
                ids.push_back(c->property("commandId").toInt());
        } else {
            ids.push_back(a->data().toInt());
        }
    }
    return ids;
}

template <class W>
W *control(GraphFrame *f, int id)
{
    for (W *w : f->objectBar()->findChildren<W *>())
        if (w->property("commandId").toInt() == id && w->isVisibleTo(f))
            return w;
    return nullptr;
}

// The control that must be there (the run stops with its id when not).
template <class W>
W *must(GraphFrame *f, int id)
{
    W *w = control<W>(f, id);
    if (!w)
        qFatal("no control %d on the bar", id);
    return w;
}

// Picks entry i of list id as the user does.
void pick(GraphFrame *f, int id, int i)
{
    GEControlCombo *c = control<GEControlCombo>(f, id);
    QVERIFY2(c, std::to_string(id).c_str());
    QVERIFY2(ui_choose_in_combo(c, i), std::to_string(id).c_str());
}

// `_gedi toolbar` with its words; the frame rebuilds its bar.
void select(const std::string &words)
{
    const size_t blank = words.find(' ');
    if (blank != std::string::npos)
        QVERIFY(make_objects(words.substr(blank + 1, words.find(' ', blank + 1) - blank - 1)));
    QCOMPARE(qt_run("_gedi toolbar " + words), 0);
    QApplication::processEvents();
}

std::string hidden(const std::string &line) { return "\xFF" + line + "\r"; }

// A style list of the test's own: its values and their labels.
bool style_list(const std::string &kind, const std::vector<std::string> &values)
{
    std::string v, l;
    for (const std::string &x : values) {
        v += (v.empty() ? "\"" : ", \"") + x + "\"";
        l += (l.empty() ? "\"L" : ", \"L") + x + "\"";
    }
    for (const char *obj : {"__STYLES", "__STYLES_LABEL"}) {
        if (!cls_find_simple((std::string(obj) + "." + kind).c_str()) &&
            qt_run(std::string(".") + obj + ".Declare array " + kind + " = {" + (obj[8] ? l : v) + "}") != 0)
            return false;
    }
    return true;
}

}  // namespace

class GeditPropbarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(graph_qt_start(ring, sizeof ring, &classes));
        // The graph the editor's bridge talks to.
        std::ofstream(classes + "/tgglobal.class") << "class tgglobal {\n  string current_graph = \"g1\"\n"
                                                      "  string edit_graph = \"g1\"\n}\n";
        std::ofstream(classes + "/tgbar.class") << "class tgbar {\n  double dirty = 0\n}\n";
        std::ofstream(classes + "/piegraph_g.class") << "class piegraph_g {\n  double dirty = 0\n}\n";
        // Three colours, two widths and a contour rule, in sequence order.
        const char *styles[][3] = {{"color-red", "1", "Red"},          {"color-green", "2", "Green"},
                                   {"color-blue", "3", "Blue"},        {"linewidth-thin", "1", "Thin"},
                                   {"linewidth-thick", "2", "Thick"},  {"zyx2rule-hue", "1", "Hue"},
                                   {"zyx2rule-Intensity", "2", "Intensity"}};
        for (const auto &s : styles)
            std::ofstream(classes + "/" + s[0] + ".style") << "sequence " << s[1] << "\nlabel \"" << s[2] << "\"\n";
        adopath_init();
        sysdirs.macro_ready = true;
        mac_store("S_ADO", (classes + ";BASE").c_str());
        graph_render_install();
        graph_frame_install();
        graph_editor_open_dialog_fn = [](const std::string &name, const std::string &arg, QWidget *) {
            dialogs.push_back(name + " " + arg);
        };
        QCOMPARE(qt_run("gdi init 6 4 255 255 255"), 0);
        QCOMPARE(qt_run("gdi line 100 100 20000 20000"), 0);
        QCOMPARE(qt_run("gdi end"), 0);
        QApplication::processEvents();
        the_dev = gr_device_find(GR_KIND_WINDOW, "");
        QVERIFY(the_dev && the_dev->win_view);
        std::snprintf(the_dev->name, sizeof the_dev->name, "g1");
        QCOMPARE(qt_run("._Gr_Global = .tgglobal.new"), 0);
        QCOMPARE(qt_run(".g1 = .tgbar.new"), 0);
        frame_of_test = GraphFrame::frames().front();
        // Lists of the test's own beside the style files' catalogues.
        std::vector<QString> lines;
        QVERIFY(graph_style_labels("color", &lines));
        QVERIFY(style_list("anglestyle", {"a0", "a45"}));
        QVERIFY(style_list("dottypestyle", {"dot", "line"}));
        QVERIFY(style_list("margin", {std::string(2000, 'm'), std::string(5300, 'n')}));
        frame_of_test->SetEditMode(1, 0);
        // Wide enough that no control of a bar goes into its overflow.
        frame_of_test->resize(1800, 700);
        frame_of_test->show();
    }
    void init()
    {
        gedi_debug_level = 0;
        dialogs.clear();
        qt_keys_drained();
    }

    void theStyleLabelsAndValues()
    {
        std::vector<QString> lines;
        QVERIFY(graph_style_labels("color", &lines));
        // Lines 0 to n: line k shows the value of slot k (style k + 1).
        std::string v;
        QVERIFY(graph_style_value("color", 0, &v));
        QCOMPARE(lines.size(), size_t(4));
        QCOMPARE(lines[0], QString("Red"));
        QCOMPARE(lines[3], QString());
        QCOMPARE_S(v, std::string("red"));
        QVERIFY(graph_style_value("color", 2, &v));
        QCOMPARE_S(v, std::string("blue"));
        QVERIFY(graph_style_value("color", 9, &v));
        QCOMPARE_S(v, std::string());
        QVERIFY(!graph_style_labels("", &lines));
        QVERIFY(!graph_style_value("nosuchkind", 1, &v));
        QCOMPARE_S(graph_fill_style("a(%s) b(%s)", "x%sy"), std::string("a(x%sy) b(x%sy)"));
        QCOMPARE_S(graph_fill_style("none", "v"), std::string("none"));
    }

    void aResourcePerKind()
    {
        GraphFrame *f = frame_of_test;
        struct kind_case {
            const char *words;
            std::vector<int> ids;
        } cases[] = {
            {"none", {32918}},
            {"scatter g1.p", {32956, 32940, 32938, 32939, 32941}},
            {"line g1.p", {32956, 32921, 32961, 32962, 32976}},
            {"graph g1", {33008, 33009, 33010, 33007, 33011}},
            {"bygraph g1", {33008, 33009, 33027, 33025, 33007, 33011}},
            {"axis g1.ax", {32920, 32991, 32992, 32993, 33000}},
            {"legend g1.leg", {33001, 33002, 33004, 33005, 33006}},
            {"rconnected g1.p", {32956, 33015, 33016, 33017, 33018, 33019}},
            {"contourline g1.c", {61900, 33057, 33058, 33059}},
            {"grideditor g1", {33060, 33070}},
            {"dot g1.p", {32956, 32983, 32984, 32985, 32986}},
        };
        for (const kind_case &c : cases) {
            select(c.words);
            QCOMPARE(bar_ids(f), c.ids);
        }
        // The nothing-selected label and the grid cell's popups.
        select("none");
        QVERIFY(control<QLabel>(f, 32918));
        select("grideditor g1");
        QToolButton *expand = control<QToolButton>(f, 33060);
        QVERIFY(expand && expand->menu());
        QCOMPARE(expand->menu()->actions().size(), 6);
        QVERIFY(ui_click_button_menu_item(expand, [](QMenu *m) { return m->actions().at(1); }));
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits , gridedit(Expand right 1)"));
    }

    void theListsShowTheObjectsStyles()
    {
        GraphFrame *f = frame_of_test;
        QVERIFY(put("g1.sc.style.marker.fillcolor.styledex", "2"));
        QVERIFY(put("g1.sc.style.marker.linestyle.color.styledex", "3"));
        select("scatter g1.sc");
        // Fill and outline differ: no entry, and none recorded.
        GEControlCombo *colour = control<GEControlCombo>(f, 32940);
        QVERIFY(colour);
        QCOMPARE(colour->count(), 4);
        QCOMPARE(colour->currentIndex(), -1);
        QCOMPARE(f->m_listSelections[32940], -1);
        QVERIFY(put("g1.sc.style.marker.linestyle.color.styledex", "2"));
        select("scatter g1.sc");
        colour = control<GEControlCombo>(f, 32940);
        QCOMPARE(colour->currentIndex(), 1);
        QCOMPARE(f->m_listSelections[32940], 1);
        // A class without style files gives an empty list.
        QCOMPARE(must<GEControlCombo>(f, 32939)->count(), 1);
        // An observation's own style.
        QCOMPARE(qt_run(".g1.sc.Declare array obs_styles = {}"), 0);
        QCOMPARE(qt_run(".g1.sc.obs_styles[3] = .null.new"), 0);
        QVERIFY(put("g1.sc.obs_styles[3].marker.size.styledex", "1"));
        select("scatter g1.sc 3");
        QCOMPARE(must<GEControlCombo>(f, 32938)->currentIndex(), 0);
        // The axis's tick set names the style family and the grid toggle.
        QVERIFY(put("g1.ax.dlg_major", "major", true));
        QVERIFY(put("g1.ax.style.majorstyle.tickangle.styledex", "2"));
        QVERIFY(put("g1.ax.style.draw_major_grid.istrue", "1"));
        select("axis g1.ax");
        GEControlCombo *angle = control<GEControlCombo>(f, 32992);
        QCOMPARE(angle->word, QString("major"));
        QCOMPARE(angle->currentIndex(), 1);
        GEControlButton *grid = control<GEControlButton>(f, 32993);
        QVERIFY(grid && grid->isChecked());
        QCOMPARE(grid->word, QString("major"));
    }

    void disabledAndHiddenControls()
    {
        GraphFrame *f = frame_of_test;
        QVERIFY(put("g1.style.aspect_ratio.val", "0.5"));
        select("graph g1");
        QLineEdit *aspect = control<QLineEdit>(f, GBAR_CMD_ASPECT);
        QVERIFY(aspect && aspect->isEnabled());
        QCOMPARE(aspect->text(), QString("0.5"));
        // No scale member: the missing value shows.
        QCOMPARE(must<QLineEdit>(f, GBAR_CMD_SCALE)->text(), QString("8.98847e+307"));
        // A pie graph's aspect ratio cannot be set (the device's graph), nor
        // a by-graph's whose first graph is a pie.
        QCOMPARE(qt_run(".gpie = .piegraph_g.new"), 0);
        std::snprintf(the_dev->name, sizeof the_dev->name, "gpie");
        the_dev->ged_toolbar_kind = 12;
        // The bar reloaded as the editor's bridge asks for it when the
        // selection changes (a request of the kernel, not of a control).
        QVERIFY(f->onCommand(GRAPH_CMD_OBJECT_TOOLBAR));
        QApplication::processEvents();
        QVERIFY(!must<QLineEdit>(f, GBAR_CMD_ASPECT)->isEnabled());
        std::snprintf(the_dev->name, sizeof the_dev->name, "g1");
        QCOMPARE(qt_run(".g1.Declare array graphs = {}"), 0);
        QCOMPARE(qt_run(".g1.graphs[1] = .piegraph_g.new"), 0);
        select("bygraph g1");
        QVERIFY(!must<QLineEdit>(f, 33027)->isEnabled());
        select("bygraph g1.p");
        QVERIFY(must<QLineEdit>(f, 33027)->isEnabled());
        // The title box quotes the title; a double quote takes compound quotes.
        QVERIFY(put("g1.title.text", "Sales", true));
        select("graph g1");
        QCOMPARE(must<QLineEdit>(f, GBAR_CMD_TITLE)->text(), QString("\"Sales\""));
        QCOMPARE(qt_run(".g1.title.text = `\"a \"b\" c\"'"), 0);
        select("graph g1");
        QCOMPARE(must<QLineEdit>(f, GBAR_CMD_TITLE)->text(), QString("`\"a \"b\" c\"'"));
        // A global text object has no text box.
        select("textbox g1.tb");
        QVERIFY(control<QLineEdit>(f, 32915));
        QCOMPARE(qt_run("._Gr_Global_t = .tgbar.new"), 0);
        select("textbox _Gr_Global_t");
        QVERIFY(!control<QLineEdit>(f, 32915));
        // A slice picked through its legend key has no explode list.
        select("pieslice g1.sl");
        QVERIFY(control<GEControlCombo>(f, 33055));
        select("key_2_pieslice g1.sl");
        QVERIFY(!control<GEControlCombo>(f, 33055));
        // Colour lines: "yes" only for exactly 1.
        for (const auto &[value, index] : std::vector<std::pair<const char *, int>>{{"1", 0}, {"2", 1}, {"0.5", 1}}) {
            QVERIFY(put("g1.c.style.colorlines.istrue", value));
            select("contourline g1.c");
            QCOMPARE(must<GEControlCombo>(f, 61900)->currentIndex(), index);
        }
        // The orientation list needs the region's bar graph.
        select("barregion g1.br");
        QVERIFY(!control<GEControlCombo>(f, 33046));
        QVERIFY(put("g1.br.bargraph.bargraph", "g1.bg", true));
        QVERIFY(put("g1.bg.horizontal.istrue", "1"));
        select("barregion g1.br");
        QCOMPARE(must<GEControlCombo>(f, 33046)->currentIndex(), 1);
    }

    void theSameEntrySendsNothing()
    {
        GraphFrame *f = frame_of_test;
        QVERIFY(put("g1.ln.style.line.color.styledex", "2"));
        select("line g1.ln");
        pick(f, 32921, 1);
        QCOMPARE_S(qt_keys_drained(), std::string());
        pick(f, 32921, 2);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.ln) style(line(color(blue)))"));
        pick(f, 32921, 0);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.ln) style(line(color(red)))"));
        // Visible at debug level 3, with the observation's index.
        gedi_debug_level = 3;
        select("line g1.ln 4");
        pick(f, 32961, 1);
        QCOMPARE_S(qt_keys_drained(), std::string("_gm_dlg_edits, object(g1.ln) style(line(width(thick))) "
                                                  "jindex(4)\r"));
        // A list never recorded enters at 0: its first entry sends nothing.
        f->m_listSelections.erase(32962);
        pick(f, 32962, 0);
        QCOMPARE_S(qt_keys_drained(), std::string());
        QCOMPARE(f->m_listSelections[32962], 0);
    }

    void keyAndKindVariants()
    {
        GraphFrame *f = frame_of_test;
        struct variant {
            const char *words;
            int id, entry;
            const char *line;
        } cases[] = {
            {"key_2_rectangle g1.r", 33029, 1,
             "_gm_dlg_edits, object(g1.r) style(area(shadestyle(color(green)))) style(area(linestyle(color(green))))"},
            {"rectangle g1.r", 33029, 1,
             "_gm_dlg_edits, object(g1.r) style(shadestyle(color(green))) style(linestyle(color(green)))"},
            {"key_2_boxplot g1.b", 33039, 2,
             "_gm_dlg_edits, object(g1.b) style(area(shadestyle(color(blue)))) style(area(linestyle(color(blue))))"},
            {"boxplot g1.b", 33039, 2,
             "_gm_dlg_edits, object(g1.b) style(pstyle(area(shadestyle(color(blue))))) "
             "style(pstyle(area(linestyle(color(blue)))))"},
            {"key_2_boxplot g1.b", 33041, 1, "_gm_dlg_edits, object(g1.b) style(area(linestyle(width(thick))))"},
            {"boxplot g1.b", 33041, 1, "_gm_dlg_edits, object(g1.b) style(pstyle(area(linestyle(width(thick)))))"},
            {"rconnected g1.p", 33018, 1, "_gm_dlg_edits, object(g1.p) style(area(linestyle(width(thick))))"},
            {"connected g1.p", 33018, 1, "_gm_dlg_edits, object(g1.p) style(line(width(thick)))"},
        };
        for (const variant &c : cases) {
            select(c.words);
            f->m_listSelections[c.id] = -1;
            pick(f, c.id, c.entry);
            QCOMPARE_S(qt_keys_drained(), hidden(c.line));
        }
        // The key_2_ box plot's list reads the area level.
        QVERIFY(put("g1.b.style.area.shadestyle.color.styledex", "3"));
        QVERIFY(put("g1.b.style.area.linestyle.color.styledex", "3"));
        select("key_2_boxplot g1.b");
        QCOMPARE(must<GEControlCombo>(f, 33039)->currentIndex(), 2);
        select("boxplot g1.b");
        QCOMPARE(must<GEControlCombo>(f, 33039)->currentIndex(), -1);
    }

    void moreOpensTheObjectsDialog()
    {
        GraphFrame *f = frame_of_test;
        gedi_debug_level = 3;
        select("scatter g1.p 3");
        QVERIFY(ui_click_button(must<QToolButton>(f, 32941)));
        QCOMPARE_S(qt_keys_drained(), hidden("gr_ed_db g1.p 3"));
        // Picked through the legend key: the key's object, no index.
        select("key_legend g1.leg 2");
        QVERIFY(ui_click_button(control<QToolButton>(f, 33006)));
        QCOMPARE_S(qt_keys_drained(), hidden("gr_ed_db g1.leg"));
        // The graph's bar: the seam of the graph's own commands.
        select("graph g1");
        QVERIFY(ui_click_button(control<QToolButton>(f, GBAR_CMD_PROPERTIES)));
        QCOMPARE_S(qt_keys_drained(), hidden("gr_ed_db g1"));
        gedi_debug_level = 0;
        f->m_listSelections[GBAR_CMD_SHADE_COLOR] = -1;
        pick(f, GBAR_CMD_SHADE_COLOR, 1);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1) style(boxstyle(shadestyle(color(green))))"));
    }

    void theDotPlotsTypeAndColour()
    {
        GraphFrame *f = frame_of_test;
        for (const auto &[type, edits] : std::vector<std::pair<const char *, int>>{{"1", 2}, {"2", 1}, {"3", 2}}) {
            QVERIFY(put("g1.dp.grstyle.dottype.styledex", type));
            select("dotplotline g1.dp");
            // Every pick counts as a change.
            QCOMPARE(f->m_listSelections[33037], -1);
            pick(f, 33037, 1);
            const std::string keys = qt_keys_drained();
            int n = 0;
            for (size_t at = 0; (at = keys.find("grstyle.editstyle", at)) != std::string::npos; ++at) ++n;
            QCOMPARE(n, edits);
            QCOMPARE(keys.rfind("\xFF_gm_dlg_edits, object(g1.dp) cmd(_gm_edit .g1.dp.grstyle.editstyle ", 0), 0u);
            if (edits == 1)
                QCOMPARE_S(keys, hidden("_gm_dlg_edits, object(g1.dp) cmd(_gm_edit .g1.dp.grstyle.editstyle "
                                        "dot_linestyle(color(green)) editcopy)"));
        }
        QVERIFY(put("g1.dp.grstyle.dots_ptstyle.linestyle.color.styledex", "3"));
        QVERIFY(put("g1.dp.grstyle.dots_ptstyle.fillcolor.styledex", "3"));
        QVERIFY(put("g1.dp.grstyle.dottype.styledex", "1"));
        select("dotplotline g1.dp 5");
        QCOMPARE(must<GEControlCombo>(f, 33037)->currentIndex(), 2);
        pick(f, 33037, 1);
        QCOMPARE_S(qt_keys_drained(),
                   hidden("_gm_dlg_edits, object(g1.dp) cmd(_gm_edit .g1.dp.grstyle.editstyle "
                          "dots_ptstyle(linestyle(color(green))) editcopy) cmd(_gm_edit .g1.dp.grstyle.editstyle "
                          "dots_ptstyle(fillcolor(green)) editcopy) jindex(5)"));
        // The dot type's line brings the bar back through `_gedi`.
        select("dotplotline g1.dp 5");
        f->m_listSelections[33038] = -1;
        pick(f, 33038, 1);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.dp) cmd(_gm_edit .g1.dp.grstyle.editstyle "
                                             "dottype(line) editcopy) epilog(_gedi toolbar dotplotline g1.dp 5) "
                                             "jindex(5)"));
        select("dotplotline g1.dp");
        f->m_listSelections[33038] = -1;
        pick(f, 33038, 0);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.dp) cmd(_gm_edit .g1.dp.grstyle.editstyle "
                                             "dottype(dot) editcopy) epilog(_gedi toolbar dotplotline g1.dp -1)"));
    }

    void editBoxesAndButtons()
    {
        GraphFrame *f = frame_of_test;
        struct box_case {
            const char *words;
            int id;
            const char *text, *line;
        } boxes[] = {
            {"textbox g1.tb", 32915, "\"new\"", "_gm_dlg_edits, object(g1.tb) setstrarray(text \"new\")"},
            {"textbox g1.tb", 32915, "", "_gm_dlg_edits, object(g1.tb) setstrarray(text )"},
            {"bar g1.p 2", 32973, "0.8", "_gm_dlg_edits, object(g1.p) set(bar_size 0.8) jindex(2)"},
            {"refline g1.rl", 32999, "3", "_gm_dlg_edits, object(g1.rl) set(z 3)"},
            {"legend g1.leg", 33001, "2",
             "_gm_dlg_edits, object(g1.leg) cmd(_gm_edit .g1.leg.Edit, style(cols(2)) style(rows(0)) keepstyles)"},
            {"bygraph g1", 33025, "",
             "_gm_dlg_edits, object(g1) style(aspect_pos(north)) cmd(_gm_edit .g1.Edit , cmd(.set_cols = ) "
             "cmd(.set_rows = 0))"},
            {"bygraph g1", 33027, "", nullptr},
            {"bygraph g1", 33027, "2", "_gm_dlg_edits, object(g1) cmd(_gm_edit .g1.SetAspectRatio 2)"},
        };
        // The by-graph's graphs hold no pie left by an earlier case, so
        // that its aspect box takes typing.
        QCOMPARE(qt_run(".g1.graphs.Arrdropall"), 0);
        for (const box_case &c : boxes) {
            select(c.words);
            QLineEdit *e = control<QLineEdit>(f, c.id);
            QVERIFY(e);
            QVERIFY2(ui_type_into(e, QString::fromUtf8(c.text)), c.words);
            QTest::keyClick(e, Qt::Key_Return);
            QCOMPARE_S(qt_keys_drained(), c.line ? hidden(c.line) : std::string());
        }
        // The grid toggle flips and says so, each time.
        QVERIFY(put("g1.ax.dlg_major", "minor", true));
        select("axis g1.ax");
        GEControlButton *grid = control<GEControlButton>(f, 32993);
        QVERIFY(!grid->isChecked());
        QVERIFY(ui_click_button(grid));
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.ax) style(draw_minor_grid(yes))"));
        QVERIFY(grid->isChecked());
        QVERIFY(ui_click_button(grid));
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.ax) style(draw_minor_grid(no))"));
        // The tick label angle in the tick set's family; the rule dialog.
        QVERIFY(put("g1.ax.style.minorstyle.tickangle.styledex", "1"));
        select("axis g1.ax");
        pick(f, 32992, 1);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.ax) style(minorstyle(tickangle(a45)))"));
        QVERIFY(ui_click_button(control<QToolButton>(f, 32920)));
        QCOMPARE(dialogs, std::vector<std::string>{"gr_ed_axis_rule g1.ax"});
        // The legend's label size names the legend twice, then the index.
        select("legend g1.leg 1");
        f->m_listSelections[33005] = -1;
        pick(f, 33005, 2);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.leg) cmd(_gm_edit .g1.leg.Edit, keepstyles) "
                                             "style(boxstyle(linestyle(color(blue))))"));
    }

    void regionsAndContours()
    {
        GraphFrame *f = frame_of_test;
        QVERIFY(put("g1.br.bargraph.bargraph", "g1.bg", true));
        QVERIFY(put("g1.bg.horizontal.istrue", "0"));
        select("barregion g1.br");
        pick(f, 33046, 0);
        QCOMPARE_S(qt_keys_drained(), std::string());
        pick(f, 33046, 1);
        QCOMPARE_S(qt_keys_drained(),
                   hidden("_gm_dlg_edits, object(g1.bg) cmd(_gm_edit .g1.br.GraphEdit, cmd(_set_horizontal yes))"));
        pick(f, 33046, 0);
        QCOMPARE_S(qt_keys_drained(),
                   hidden("_gm_dlg_edits, object(g1.bg) cmd(_gm_edit .g1.br.GraphEdit, cmd(_set_horizontal no))"));
        QVERIFY(ui_click_button(must<QToolButton>(f, 33047)));
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.bg) cmd(_gm_edit .g1.br.GraphEdit, "
                                             "cmd(_set_rotate))"));
        QVERIFY(ui_click_button(must<QToolButton>(f, 33122)));
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.bg) cmd(_gm_edit .g1.br.GraphEdit, "
                                             "cmd(_set_sort_height 0))"));
        // Without the bar graph nothing goes.
        select("dotregion g1.dr");
        QVERIFY(ui_click_button(must<QToolButton>(f, 33051)));
        QCOMPARE_S(qt_keys_drained(), std::string());
        // The contour lists send their entry's text in lower case.
        select("contour g1.c");
        f->m_listSelections[33057] = -1;
        pick(f, 33057, 1);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.c.style) set(rule intensity)"));
        f->m_listSelections[33058] = -1;
        pick(f, 33058, 2);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.c.style) set(bcolor blue) set(userbcolor "
                                             "\"yes\")"));
        select("contourline g1.c");
        pick(f, 61900, 0);
        pick(f, 61900, 1);
        QCOMPARE_S(qt_keys_drained(), hidden("_gm_dlg_edits, object(g1.c.style) set(colorlines yes)") +
                                          hidden("_gm_dlg_edits, object(g1.c.style) set(colorlines no)"));
    }

    void anOverlongLineIsNotSent()
    {
        GraphFrame *f = frame_of_test;
        // A style value long enough that the line passes the command
        // buffer: nothing is sent (no part of it either).
        select("textbox g1.tb");
        f->m_listSelections[32927] = -1;
        pick(f, 32927, 0);
        QCOMPARE(qt_keys_drained().size(), std::string("\xFF_gm_dlg_edits, object(g1.tb) style(margin())\r").size() +
                                               2000);
        pick(f, 32927, 1);
        QCOMPARE_S(qt_keys_drained(), std::string());
        QCOMPARE(f->m_listSelections[32927], 1);
    }

    void thePlayButtonsPopup()
    {
        GraphFrame *f = frame_of_test;
        QToolButton *play = nullptr;
        for (QAction *a : f->standardBar()->actions())
            if (a->data().toInt() == GREC_CMD_PLAY_LAST)
                play = qobject_cast<QToolButton *>(f->standardBar()->widgetForAction(a));
        QVERIFY(play && play->menu());
        QCOMPARE(play->popupMode(), QToolButton::MenuButtonPopup);
        // Filled when it opens: Browse first, which runs its command.
        emit play->menu()->aboutToShow();
        QVERIFY(!play->menu()->actions().isEmpty());
        QAction *browse = play->menu()->actions().front();
        QCOMPARE(browse->data().toInt(), int(GREC_CMD_PLAY_BROWSE));
        static int browsed = 0;
        graph_recording_browse_fn = [](QWidget *, std::string *) {
            ++browsed;
            return false;
        };
        // The button is for a frame that edits: greyed until the editor is
        // started with its button, then its arrow opens the list, where
        // Browse is clicked; the same button stops the editor again.
        QAction *start = nullptr;
        for (QAction *a : f->standardBar()->actions())
            if (a->data().toInt() == GRAPH_CMD_START_EDITOR)
                start = a;
        QVERIFY(start);
        QVERIFY(!f->m_bEditing);
        QVERIFY(!ui_click_button_menu_item(play, [](QMenu *m) { return m->actions().front(); }));
        QCOMPARE(browsed, 0);
        QVERIFY(ui_click_tool(f->standardBar(), start));
        QTRY_VERIFY(f->m_bEditing);
        QVERIFY(ui_click_button_menu_item(play, [](QMenu *m) { return m->actions().front(); }));
        QCOMPARE(browsed, 1);
        QVERIFY(ui_click_tool(f->standardBar(), start));
        QTRY_VERIFY(!f->m_bEditing);
        emit play->menu()->aboutToShow();
        QCOMPARE(play->menu()->actions().front()->data().toInt(), int(GREC_CMD_PLAY_BROWSE));
    }

    void cleanupTestCase()
    {
        for (GraphFrame *fr : GraphFrame::frames()) delete fr;
        QApplication::processEvents();
    }
};

QTEST_MAIN(GeditPropbarTest)
#include "gedit_propbar_test.moc"
