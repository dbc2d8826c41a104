// The Object properties bar: the controls of each selection kind, filled
// from the selected object's members.
#include "ui/graph/gedit_propbar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

#include <cstdio>
#include <map>

#include "include/korva/host/dataset.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/sem.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/graph/graph_prefs.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The buttons of each bar resource.
const std::map<int, std::vector<int>> &resources()
{
    static const std::map<int, std::vector<int>> r = {
        {208, {32956, 32921, 32961, 32962, 32976}},
        {216, {32956, 32940, 32938, 32939, 32941}},
        {209, {32956, 32968, 32969, 32970, 32971}},
        {223, {32956, 32965, 32966, 32967, 33026}},
        {222, {32956, 32972, 32974, 32973, 32975}},
        {232, {32956, 32972, 32974, 32989, 32975}},
        {210, {32931, 32922, 32930, 32932}},
        {204, {32926, 32925, 32927, 32915, 32929}},
        {211, {32920, 32991, 32992, 32993, 33000}},
        {217, {32950, 32951, 32952, 32953, 32954}},
        {246, {33053, 33054, 33055, 33056}},
        {228, {33008, 33009, 33010, 33007, 33011}},
        {233, {33008, 33009, 33027, 33025, 33007, 33011}},
        {227, {33001, 33002, 33004, 33005, 33006}},
        {229, {33013, 33014, 33012}},
        {224, {32956, 32977, 32980, 32978, 32981, 32979}},
        {226, {32994, 32995, 32996, 32999, 32998}},
        {231, {32956, 33020, 33021, 33022, 33023, 33019}},
        {230, {32956, 33015, 33016, 33017, 33018, 33019}},
        {240, {33029, 33030, 33031}},
        {241, {33034, 33032, 33033, 33035}},
        {242, {33038, 33037, 33036}},
        {243, {33039, 33040, 33041, 33042}},
        {244, {33043, 33044, 33046, 33047, 33122, 33045}},
        {248, {33043, 33044, 33046, 33047, 33045}},
        {245, {33049, 33050, 33051, 33048, 33052}},
        {247, {GEDIT_CMD_EXPAND_CELL, GEDIT_CMD_CONTRACT_CELL}},
        {225, {32956, 32983, 32984, 32985, 32986}},
        {213, {33057, 33058, 33059}},
        {214, {61900, 33057, 33058, 33059}},
        {212, {32918}},
    };
    return r;
}

// A labelled style list of a fixed member: caption key, member path,
// style class and the paths that must agree.
struct style_row {
    const char *caption, *member, *cls;
    std::vector<std::string> extra;
};

const std::map<int, style_row> &style_rows()
{
    static const std::vector<std::string> marker2 = {"style.marker.fillcolor", "style.marker.linestyle.color"};
    static const std::vector<std::string> area2 = {"style.area.shadestyle.color", "style.area.linestyle.color"};
    static const std::vector<std::string> box2 = {"style.boxstyle.shadestyle.color", "style.boxstyle.linestyle.color"};
    static const std::map<int, style_row> r = {
        {32921, {"GRAPH_CST_LBL_COLOR", "line.color", "color", {}}},
        {32961, {"GRAPH_CST_LBL_WIDTH", "line.width", "linewidth", {}}},
        {32962, {"GRAPH_CST_LBL_PATTERN", "line.pattern", "linepattern", {}}},
        {32940, {"GRAPH_CST_LBL_COLOR", "marker.fillcolor", "color", marker2}},
        {32938, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {32939, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {32968, {"GRAPH_CST_LBL_COLOR", "area.shadestyle.color", "color", area2}},
        {32969, {"GRAPH_CST_LBL_INTENSITY", "area.shadestyle.intensity", "intensity", {}}},
        {32970, {"GRAPH_CST_LBL_OUTLINE_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {32965, {"GRAPH_CST_LBL_COLOR", "area.linestyle.color", "color", {}}},
        {32966, {"GRAPH_CST_LBL_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {32967, {"GRAPH_CST_LBL_PATTERN", "area.linestyle.pattern", "linepattern", {}}},
        {32972, {"GRAPH_CST_LBL_COLOR", "area.shadestyle.color", "color", area2}},
        {32974, {"GRAPH_CST_LBL_OUTLINE_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {32989, {"GRAPH_CST_LBL_WIDTH", "marker.size", "symbolsize", {}}},
        {32931, {"GRAPH_CST_LBL_COLOR", "label.textstyle.color", "color", {}}},
        {32922, {"GRAPH_CST_LBL_SIZE", "label.textstyle.size", "gsize", {}}},
        {32930, {"GRAPH_CST_LBL_POSITION", "label.position", "clockdir", {}}},
        {32926, {"GRAPH_CST_LBL_COLOR", "color", "color", {}}},
        {32925, {"GRAPH_CST_LBL_SIZE", "size", "gsize", {}}},
        {32927, {"GRAPH_CST_LBL_MARGIN", "margin", "margin", {}}},
        {32950,
         {"GRAPH_CST_LBL_COLOR", "linestyle.color", "color",
          {"style.linestyle.color", "style.headstyle.fillcolor", "style.headstyle.linestyle.color"}}},
        {32951, {"GRAPH_CST_LBL_WIDTH", "linestyle.width", "linewidth", {}}},
        {32952, {"GRAPH_CST_LBL_ARROWHEAD", "headpos", "arrowdir", {}}},
        {32953, {"GRAPH_CST_LBL_ARROW_SIZE", "headstyle.size", "symbolsize", {}}},
        {33053,
         {"GRAPH_CST_LBL_COLOR", "shadestyle.color", "color", {"style.shadestyle.color", "style.linestyle.color"}}},
        {33054, {"GRAPH_CST_LBL_INTENSITY", "shadestyle.intensity", "intensity", {}}},
        {33008, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", {}}},
        {33002, {"GRAPH_CST_LBL_LABEL_SIZE", "labelstyle.size", "gsize", {}}},
        {33004, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", {}}},
        {33005, {"GRAPH_CST_LBL_OUTLINE_COLOR", "boxstyle.linestyle.color", "color", {}}},
        {33013, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", box2}},
        {33043, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", box2}},
        {33049, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", box2}},
        {33014, {"GRAPH_CST_LBL_MARGIN", "margin", "margin", {}}},
        {33044, {"GRAPH_CST_LBL_MARGIN", "margin", "margin", {}}},
        {33050, {"GRAPH_CST_LBL_MARGIN", "margin", "margin", {}}},
        {32977,
         {"GRAPH_CST_LBL_COLOR", "area.linestyle.color", "color",
          {"style.area.linestyle.color", "style.marker.fillcolor", "style.marker.linestyle.color"}}},
        {32978, {"GRAPH_CST_LBL_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {32981, {"GRAPH_CST_LBL_PATTERN", "area.linestyle.pattern", "linepattern", {}}},
        {32980, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {32984, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {33016, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {33021, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {33032, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {32985, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {33017, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {33022, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {33033, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {32983, {"GRAPH_CST_LBL_COLOR", "marker.fillcolor", "color", marker2}},
        {33015,
         {"GRAPH_CST_LBL_COLOR", "marker.fillcolor", "color",
          {"style.marker.fillcolor", "style.marker.linestyle.color", "style.line.color"}}},
        {33020,
         {"GRAPH_CST_LBL_COLOR", "marker.fillcolor", "color",
          {"style.marker.fillcolor", "style.marker.linestyle.color", "style.area.linestyle.color"}}},
        {33023, {"GRAPH_CST_LBL_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {33034,
         {"GRAPH_CST_LBL_COLOR", "marker.linestyle.color", "color",
          {"style.marker.linestyle.color", "style.marker.fillcolor"}}},
        {32994, {"GRAPH_CST_LBL_COLOR", "linestyle.color", "color", {}}},
        {32995, {"GRAPH_CST_LBL_WIDTH", "linestyle.width", "linewidth", {}}},
        {32996, {"GRAPH_CST_LBL_PATTERN", "linestyle.pattern", "linepattern", {}}},
        {33057, {"GRAPH_CST_LBL_COLOR_RULE", "rule", "zyx2rule", {}}},
    };
    return r;
}

bool is_more_button(int id)
{
    static const int more[] = {32929, 32932, 32941, 32954, 32971, 32975, 32976, 32979, 32986, 32998, 33000, 33006,
                               33011, 33012, 33019, 33024, 33026, 33031, 33035, 33036, 33042, 33045, 33052, 33056};
    for (int m : more)
        if (m == id)
            return true;
    return false;
}

// The object's number and text members (0 and "" when absent).
bool number_of(const std::string &object, const std::string &member, double *out)
{
    return graph_member_double(object.c_str(), member.c_str(), out);
}

std::string text_of(const std::string &object, const std::string &member)
{
    return graph_member_string(object.c_str(), member.c_str());
}

// A member's number as an edit box shows it ("%g"; missing when absent).
QString number_text(const std::string &object, const std::string &member)
{
    double v = host_data_missing();
    if (!number_of(object, member, &v))
        v = host_data_missing();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return QString::fromLatin1(buf);
}

// The style index (1-based) of an object's path, false without one.
bool style_index(const std::string &object, const std::string &path, double *out)
{
    return number_of(object, path + ".styledex", out);
}

// Builds the bar's controls; each adds its widgets to the bar.
class bar_builder {
public:
    bar_builder(GraphFrame *frame, QToolBar *bar, const gedit_bar_selection &sel) : frame_(frame), bar_(bar), sel_(sel) {}

    // The control of id; false when none is made (a default button goes).
    bool create(int id);

private:
    QString caption(const char *key) { return "  " + gui_text_ui_core(key); }
    QString spaced(const char *key) { return " " + gui_text_ui_core(key) + " "; }

    void wire_combo(GEControlCombo *c, int id)
    {
        c->setProperty("commandId", id);
        QObject::connect(c, qOverload<int>(&QComboBox::activated), frame_, [f = frame_, id](int) { f->onCommand(id); });
    }

    GEControlCombo *labeled_combo(const char *key, int id)
    {
        const QString cap = caption(key);
        auto *label = new QLabel(cap, bar_);
        auto *c = new GEControlCombo(bar_);
        c->setFixedWidth(gui_text_width(label, cap) + graph_dpi_x(95));
        wire_combo(c, id);
        bar_->addWidget(label);
        bar_->addWidget(c);
        return c;
    }

    QLineEdit *labeled_edit(const char *key, int id, int extra)
    {
        const QString cap = caption(key);
        auto *label = new QLabel(cap, bar_);
        auto *e = new QLineEdit(bar_);
        e->setProperty("commandId", id);
        e->setFixedWidth(gui_text_width(label, cap) + graph_dpi_x(extra));
        QObject::connect(e, &QLineEdit::returnPressed, frame_, [f = frame_, id] { f->onCommand(id); });
        bar_->addWidget(label);
        QAction *edit_action = bar_->addWidget(e);
        edit_action->setProperty("commandId", id);
        return e;
    }

    QToolButton *button(const QString &text, int id)
    {
        auto *b = new QToolButton(bar_);
        b->setText(text);
        b->setProperty("commandId", id);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QObject::connect(b, &QToolButton::clicked, frame_, [f = frame_, id] { f->onCommand(id); });
        bar_->addWidget(b);
        return b;
    }

    void popup(const char *key, int id, const std::vector<std::pair<int, const char *>> &entries)
    {
        auto *b = new QToolButton(bar_);
        b->setText(gui_text_ui_core(key));
        b->setProperty("commandId", id);
        b->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(b);
        for (const auto &[entry, text] : entries) {
            QAction *a = menu->addAction(QString::fromLatin1(text));
            a->setData(entry);
            QObject::connect(a, &QAction::triggered, frame_, [f = frame_, entry] { f->onCommand(entry); });
        }
        b->setMenu(menu);
        bar_->addWidget(b);
    }

    void record(int id, int index) { frame_->m_listSelections[id] = index; }

    // The list of a style class: the labels, the object's style on the
    // member (after a sub-object's word or as it stands) and the extra
    // paths that must agree.
    void fill_style(GEControlCombo *c, int id, const std::string &cls, const std::string &member,
                    const std::vector<std::string> &extra, const std::string &sub, bool as_is)
    {
        std::vector<QString> lines;
        if (!graph_style_labels(cls, &lines))
            return;
        for (const QString &l : lines)
            c->addItem(l);
        std::string path;
        if (!sub.empty()) {
            const std::string v = text_of(sel_.object, sub);
            c->word = QString::fromStdString(v);
            path = "style." + v + "style." + member;
        } else if (as_is) {
            path = member;
        } else if (sel_.index < 0) {
            path = "style." + member;
        } else {
            path = "obs_styles[" + std::to_string(sel_.index) + "]." + member;
        }
        int selected = -1;
        if (extra.empty() || graph_style_paths_agree(sel_.object, extra)) {
            double s = 0;
            if (!style_index(sel_.object, path, &s))
                return;
            selected = static_cast<int>(s) - 1;
        }
        c->setCurrentIndex(selected);
        record(id, selected);
    }

    void fill_plot_type(GEControlCombo *c, int id)
    {
        const std::string cls = text_of(sel_.object, "type");
        std::vector<QString> lines;
        if (cls.empty() || !graph_style_labels(cls, &lines))
            return;
        for (const QString &l : lines)
            c->addItem(l);
        double s = 0;
        if (!number_of(sel_.object, "type.styledex", &s))
            return;
        c->setCurrentIndex(static_cast<int>(s) - 1);
        record(id, static_cast<int>(s) - 1);
    }

    // The colour of the dot plot's current dot type; any choice counts as
    // a change. false without a readable dot type.
    bool fill_dot_colour(GEControlCombo *c, int id)
    {
        double n = 0;
        if (!style_index(sel_.object, "grstyle.dottype", &n))
            return false;
        std::vector<std::string> paths;
        if (n == 1)
            paths = {"grstyle.dots_ptstyle.linestyle.color", "grstyle.dots_ptstyle.fillcolor"};
        else if (n == 2)
            paths = {"grstyle.dot_linestyle.color"};
        else if (n == 3)
            paths = {"grstyle.dot_areastyle.shadestyle.color", "grstyle.dot_areastyle.linestyle.color"};
        else
            return false;
        std::vector<QString> lines;
        if (graph_style_labels("color", &lines))
            for (const QString &l : lines)
                c->addItem(l);
        int selected = -1;
        double s = 0;
        if (graph_style_paths_agree(sel_.object, paths) && style_index(sel_.object, paths[0], &s))
            selected = static_cast<int>(s) - 1;
        c->setCurrentIndex(selected);
        record(id, -1);
        return true;
    }

    void yes_no(GEControlCombo *c, const char *first, const char *second)
    {
        c->addItem(gui_text_menu(first));
        c->addItem(gui_text_menu(second));
    }

    bool is_pie(const std::string &object)
    {
        return host_graph_editor_object_class(object.c_str()) == "piegraph_g";
    }

    GraphFrame *frame_;
    QToolBar *bar_;
    const gedit_bar_selection &sel_;
};

bool bar_builder::create(int id)
{
    const std::string &o = sel_.object;
    if (auto it = style_rows().find(id); it != style_rows().end()) {
        const style_row &r = it->second;
        fill_style(labeled_combo(r.caption, id), id, r.cls, r.member, r.extra, "", false);
        return true;
    }
    if (is_more_button(id)) {
        button(spaced("GRAPH_CST_BTN_MORE"), id);
        return true;
    }
    static const std::vector<std::string> area_paths = {"style.area.shadestyle.color", "style.area.linestyle.color"};
    switch (id) {
    case 33018: {
        const char *m = sel_.kind == "rconnected" ? "area.linestyle.width" : "line.width";
        fill_style(labeled_combo("GRAPH_CST_LBL_WIDTH", id), id, "linewidth", m, {}, "", false);
        return true;
    }
    case 33039:
        if (sel_.key2)
            fill_style(labeled_combo("GRAPH_CST_LBL_COLOR", id), id, "color", "area.shadestyle.color", area_paths, "",
                       false);
        else
            fill_style(labeled_combo("GRAPH_CST_LBL_COLOR", id), id, "color", "pstyle.area.shadestyle.color",
                       {"style.pstyle.area.shadestyle.color", "style.pstyle.area.linestyle.color"}, "", false);
        return true;
    case 33040:
        fill_style(labeled_combo("GRAPH_CST_LBL_INTENSITY", id), id, "intensity",
                   sel_.key2 ? "area.shadestyle.intensity" : "pstyle.area.shadestyle.intensity", {}, "", false);
        return true;
    case 33041:
        fill_style(labeled_combo("GRAPH_CST_LBL_WIDTH", id), id, "linewidth",
                   sel_.key2 ? "area.linestyle.width" : "pstyle.area.linestyle.width", {}, "", false);
        return true;
    case 33029:
        if (sel_.key2)
            fill_style(labeled_combo("GRAPH_CST_LBL_COLOR", id), id, "color", "area.shadestyle.color", area_paths, "",
                       false);
        else
            fill_style(labeled_combo("GRAPH_CST_LBL_COLOR", id), id, "color", "shadestyle.color",
                       {"style.shadestyle.color", "style.linestyle.color"}, "", false);
        return true;
    case 33030:
        fill_style(labeled_combo("GRAPH_CST_LBL_INTENSITY", id), id, "intensity",
                   sel_.key2 ? "area.shadestyle.intensity" : "shadestyle.intensity", {}, "", false);
        return true;
    case 33058:
        fill_style(labeled_combo("GRAPH_CST_LBL_COLOR_START", id), id, "color",
                   text_of(o, "style.userbcolor").empty() ? "bshade.color" : "bcolor", {}, "", false);
        return true;
    case 33059:
        fill_style(labeled_combo("GRAPH_CST_LBL_COLOR_END", id), id, "color",
                   text_of(o, "style.userecolor").empty() ? "eshade.color" : "ecolor", {}, "", false);
        return true;
    case 33055:
        if (sel_.key2) {
            // A slice picked through its legend key has no explode list.
            QToolButton *b = button(QString(), id);
            b->setEnabled(false);
            bar_->actions().back()->setVisible(false);
            return true;
        }
        fill_style(labeled_combo("GRAPH_CST_LBL_EXPLODE", id), id, "gsize", "explode", {}, "", true);
        return true;
    case 32991:
        fill_style(labeled_combo("GRAPH_CST_LBL_LABEL_SIZE", id), id, "gsize", "tickstyle.textstyle.size", {},
                   "dlg_major", false);
        return true;
    case 32992:
        fill_style(labeled_combo("GRAPH_CST_LBL_LABEL_ANGLE", id), id, "anglestyle", "tickangle", {}, "dlg_major",
                   false);
        return true;
    case 32956: fill_plot_type(labeled_combo("GRAPH_CST_LBL_PLOTTYPE", id), id); return true;
    case 33038:
        fill_style(labeled_combo("GRAPH_CST_LBL_TYPE", id), id, "dottypestyle", "grstyle.dottype", {}, "", true);
        return true;
    case 33037: {
        const int before = bar_->actions().size();
        if (fill_dot_colour(labeled_combo("GRAPH_CST_LBL_COLOR", id), id))
            return true;
        while (bar_->actions().size() > before) {
            QAction *a = bar_->actions().back();
            bar_->removeAction(a);
            delete a;
        }
        return false;
    }
    case 33046: {
        // The region's bar graph, named by its member.
        const std::string graph = text_of(o, "bargraph.bargraph");
        if (graph.empty() || !host_graph_editor_object_exists(graph.c_str()))
            return false;
        GEControlCombo *c = labeled_combo("GRAPH_CST_LBL_ORIENTATION", id);
        yes_no(c, "GRAPH_CST_VERTICAL", "GRAPH_CST_HORIZONTAL");
        double h = 0;
        number_of(graph, "horizontal.istrue", &h);
        c->setCurrentIndex(h != 0 ? 1 : 0);
        record(id, c->currentIndex());
        return true;
    }
    case 61900: {
        GEControlCombo *c = labeled_combo("GRAPH_CST_LBL_COLOR_LINES", id);
        yes_no(c, "GRAPH_CST_YES", "GRAPH_CST_NO");
        c->setCurrentIndex(number_text(o, "style.colorlines.istrue") == "1" ? 0 : 1);
        record(id, c->currentIndex());
        return true;
    }
    case 33007:
        labeled_edit("GRAPH_CST_LBL_TITLE", id, 120)->setText(gedit_bar_text_box(text_of(o, "title.text")));
        return true;
    case 32915: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_TEXT", id, 120);
        e->setText(gedit_bar_text_box(text_of(o, "text")));
        if (o.rfind("_Gr_Global", 0) == 0) {
            // The global text objects are edited elsewhere: no box.
            e->setEnabled(false);
            QList<QAction *> acts = bar_->actions();
            acts[acts.size() - 1]->setVisible(false);
            acts[acts.size() - 2]->setVisible(false);
        }
        return true;
    }
    case 33009: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_SCALE", id, 60);
        e->setFixedWidth(e->width() - graph_dpi_x(20));
        e->setText(number_text(o, "gmetric_mult"));
        return true;
    }
    case 33010: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_ASPECT_RATIO", id, 40);
        e->setText(number_text(o, "style.aspect_ratio.val"));
        e->setEnabled(!is_pie(frame_->activeDevice() ? host_graph_name(frame_->activeDevice()) : ""));
        return true;
    }
    case 33027: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_ASPECT_RATIO", id, 40);
        e->setText(number_text(o, "graphs[1].style.aspect_ratio.val"));
        e->setEnabled(!is_pie(o + ".graphs[1]"));
        return true;
    }
    case 33025: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_COLUMNS", id, 40);
        e->setFixedWidth(e->width() - graph_dpi_x(20));
        e->setText(number_text(o, "cols"));
        return true;
    }
    case 33001: labeled_edit("GRAPH_CST_LBL_COLUMNS", id, 40)->setText(number_text(o, "style.cols.val")); return true;
    case 32999: labeled_edit("GRAPH_CST_LBL_VALUE", id, 80)->setText(number_text(o, "z")); return true;
    case 32973: labeled_edit("GRAPH_CST_LBL_WIDTH", id, 40)->setText(number_text(o, "bar_size")); return true;
    case 33047:
    case 33051: button(spaced("GRAPH_CST_BTN_ROTATE"), id)->setToolTip(gui_text_ui_core("GRAPH_CST_BTN_ROTATE_TIP")); return true;
    case 33122:
    case 33048: button(spaced("GRAPH_CST_BTN_SORT"), id)->setToolTip(gui_text_ui_core("GRAPH_CST_BTN_SORT_TIP")); return true;
    case 32920: {
        QToolButton *b = button(spaced("GRAPH_CST_BTN_AXIS_RULE"), id);
        const QString tip = gui_text_ui_core("GRAPH_CST_BTN_AXIS_RULE_TIP");
        const int nl = tip.indexOf('\n');
        b->setToolTip(nl < 0 ? tip : tip.left(nl));
        b->setStatusTip(nl < 0 ? QString() : tip.mid(nl + 1));
        return true;
    }
    case 32993: {
        auto *b = new GEControlButton(bar_);
        b->setText(spaced("GRAPH_CST_CHK_SHOW_GRID"));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setProperty("commandId", id);
        b->setCheckable(true);
        b->word = QString::fromStdString(text_of(o, "dlg_major"));
        double on = 0;
        number_of(o, "style.draw_" + b->word.toStdString() + "_grid.istrue", &on);
        b->setChecked(on != 0);
        QObject::connect(b, &QToolButton::clicked, frame_, [f = frame_, id] { f->onCommand(id); });
        bar_->addWidget(b);
        return true;
    }
    case 32918:
    case 32924: {
        auto *l = new QLabel(spaced("GRAPH_CST_LBL_NOTHING_SELECTED"), bar_);
        l->setProperty("commandId", id);
        bar_->addWidget(l);
        return true;
    }
    case GEDIT_CMD_EXPAND_CELL: {
        const int e = GEDIT_CMD_EXPAND_FIRST;
        popup("GRAPH_CST_BTN_EXPAND_CELL", id,
              {{e, "Left 1 cell"}, {e + 1, "Right 1 cell"}, {e + 2, "Above 1 cell"}, {e + 3, "Below 1 cell"},
               {e + 4, "Span full horizontal"}, {e + 5, "Span full vertical"}});
        return true;
    }
    case GEDIT_CMD_CONTRACT_CELL: {
        const int c = GEDIT_CMD_CONTRACT_FIRST;
        popup("GRAPH_CST_BTN_CONTRACT_CELL", id,
              {{c, "Left 1 cell"}, {c + 1, "Right 1 cell"}, {c + 2, "Above 1 cell"}, {c + 3, "Below 1 cell"}});
        return true;
    }
    default: return false;
    }
}

template <class W>
W *visible_control(GraphFrame *frame, int id)
{
    if (!frame)
        return nullptr;
    for (QToolBar *bar : frame->findChildren<QToolBar *>())
        for (W *w : bar->findChildren<W *>())
            if (w->property("commandId").toInt() == id && w->isVisibleTo(frame))
                return w;
    return nullptr;
}

}  // namespace

gedit_bar_selection gedit_bar_selection_of(const gr_device *dev)
{
    gedit_bar_selection s;
    if (!dev)
        return s;
    // The objects go bare into the lines that edit them: only references.
    const std::string &object = host_graph_editor_toolbar_object(dev);
    const std::string &key_object = host_graph_editor_key_object(dev);
    s.object = host_graph_editor_object_ref_ok(object) ? object : std::string();
    s.kind = host_graph_editor_toolbar_word(dev);
    s.index = host_graph_editor_toolbar_index(dev);
    s.key = host_graph_editor_key(dev);
    s.key2 = host_graph_editor_key2(dev);
    s.key_object = host_graph_editor_object_ref_ok(key_object) ? key_object : std::string();
    return s;
}

std::vector<int> graph_propbar_ids(int resource)
{
    const auto it = resources().find(resource);
    return it == resources().end() ? resources().at(212) : it->second;
}

void graph_propbar_load(GraphFrame *frame, int resource)
{
    QToolBar *bar = frame ? frame->objectBar() : nullptr;
    if (!bar)
        return;
    // The old controls go at once so that the lookups by id find only the
    // new ones.
    // (removed, their widgets are hidden; they go when control returns, as
    // the command of one of them may be running).
    for (QAction *a : bar->actions()) {
        bar->removeAction(a);
        a->deleteLater();
    }
    gr_device *dev = frame->activeDevice();
    const gedit_bar_selection sel = gedit_bar_selection_of(dev);
    bar_builder b(frame, bar, sel);
    for (int id : graph_propbar_ids(resource)) {
        if (dev && b.create(id))
            continue;
        // The plain button of the command (no control of its own here).
        QAction *a = bar->addAction(QString());
        a->setData(id);
        QObject::connect(a, &QAction::triggered, frame, [frame, id] { frame->onCommand(id); });
    }
}

GEControlCombo *graph_propbar_combo(GraphFrame *frame, int id) { return visible_control<GEControlCombo>(frame, id); }

GEControlButton *graph_propbar_button(GraphFrame *frame, int id)
{
    return visible_control<GEControlButton>(frame, id);
}

QString gedit_bar_text_box(const std::string &text)
{
    std::string token;
    if (host_quote_text(text, token) != 0)
        return QString();
    return QString::fromStdString(token);
}

bool graph_style_labels(const std::string &cls, std::vector<QString> *lines)
{
    host_graph_editor_load_styles(cls.c_str());
    std::vector<std::string> texts;
    if (host_sem_setting_texts(("__STYLES_LABEL." + cls).c_str(), &texts, nullptr) != 1)
        return false;
    // Lines 0 to n of n elements: the last of them empty.
    for (const std::string &t : texts)
        lines->push_back(QString::fromStdString(t));
    lines->push_back(QString());
    return true;
}

bool graph_style_value(const std::string &kind, int i, std::string *value)
{
    std::vector<std::string> texts;
    if (host_sem_setting_texts(("__STYLES." + kind).c_str(), &texts, nullptr) < 0)
        return false;
    *value = i >= 0 && i < (int)texts.size() ? texts[(size_t)i] : std::string();
    // A style's name comes from a file's name along the ado-path and goes
    // bare into the line that sets it: only a name.
    return value->empty() || host_graph_editor_object_ref_ok(*value);
}

bool graph_style_paths_agree(const std::string &object, const std::vector<std::string> &paths)
{
    if (paths.empty())
        return true;
    double first = 0;
    if (!style_index(object, paths[0], &first))
        return false;
    for (size_t i = 1; i < paths.size(); ++i) {
        double v = 0;
        if (!style_index(object, paths[i], &v) || v != first)
            return false;
    }
    return true;
}
