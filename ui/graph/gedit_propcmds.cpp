// The Object properties bar's commands.
#include "ui/graph/gedit_propcmds.h"

#include <QLineEdit>

#include <cstdio>
#include <map>

#include "include/korva/host/graph_editor.h"
#include "include/korva/host/session.h"
#include "ui/graph/gedit_menus.h"
#include "ui/graph/gedit_propbar.h"
#include "ui/graph/gedit_tools.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_object_cmds.h"

namespace {

// The style text and list kind of each plain style list.
struct list_style {
    const char *style, *kind;
};

const std::map<int, list_style> &list_styles()
{
    static const std::map<int, list_style> m = {
        {32925, {"style(size(%s))", "gsize"}},
        {32926, {"style(color(%s))", "color"}},
        {32927, {"style(margin(%s))", "margin"}},
        {32921, {"style(line(color(%s)))", "color"}},
        {32961, {"style(line(width(%s)))", "linewidth"}},
        {32962, {"style(line(pattern(%s)))", "linepattern"}},
        {32968, {"style(area(shadestyle(color(%s)))) style(area(linestyle(color(%s))))", "color"}},
        {32969, {"style(area(shadestyle(intensity(%s))))", "intensity"}},
        {32970, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {32931, {"style(label(textstyle(color(%s))))", "color"}},
        {32922, {"style(label(textstyle(size(%s))))", "gsize"}},
        {32930, {"style(label(position(%s)))", "clockdir"}},
        {32940, {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s))))", "color"}},
        {32938, {"style(marker(size(%s)))", "symbolsize"}},
        {32939, {"style(marker(symbol(%s)))", "symbol"}},
        {32950,
         {"style(linestyle(color(%s))) style(headstyle(fillcolor(%s))) style(headstyle(linestyle(color(%s))))",
          "color"}},
        {32951, {"style(linestyle(width(%s)))", "linewidth"}},
        {32952, {"style(headpos(%s))", "arrowdir"}},
        {32953, {"style(headstyle(size(%s)))", "symbolsize"}},
        {32972, {"style(area(shadestyle(color(%s)))) style(area(linestyle(color(%s))))", "color"}},
        {32974, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {32989, {"style(marker(size(%s)))", "symbolsize"}},
        {32965, {"style(area(linestyle(color(%s))))", "color"}},
        {32966, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {32967, {"style(area(linestyle(pattern(%s))))", "linepattern"}},
        {32977,
         {"style(area(linestyle(color(%s)))) style(marker(fillcolor(%s))) style(marker(linestyle(color(%s))))",
          "color"}},
        {32980, {"style(marker(size(%s)))", "symbolsize"}},
        {32978, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {32981, {"style(area(linestyle(pattern(%s))))", "linepattern"}},
        {32983, {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s))))", "color"}},
        {32984, {"style(marker(size(%s)))", "symbolsize"}},
        {32985, {"style(marker(symbol(%s)))", "symbol"}},
        {32994, {"style(linestyle(color(%s)))", "color"}},
        {32995, {"style(linestyle(width(%s)))", "linewidth"}},
        {32996, {"style(linestyle(pattern(%s)))", "linepattern"}},
        {33013, {"style(boxstyle(shadestyle(color(%s)))) style(boxstyle(linestyle(color(%s))))", "color"}},
        {33014, {"style(margin(%s))", "margin"}},
        {33015,
         {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s)))) style(line(color(%s)))", "color"}},
        {33016, {"style(marker(size(%s)))", "symbolsize"}},
        {33017, {"style(marker(symbol(%s)))", "symbol"}},
        {33020,
         {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s)))) style(area(linestyle(color(%s))))",
          "color"}},
        {33021, {"style(marker(size(%s)))", "symbolsize"}},
        {33022, {"style(marker(symbol(%s)))", "symbol"}},
        {33023, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {33034, {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s))))", "color"}},
        {33032, {"style(marker(size(%s)))", "symbolsize"}},
        {33033, {"style(marker(symbol(%s)))", "symbol"}},
        {33043, {"style(boxstyle(shadestyle(color(%s)))) style(boxstyle(linestyle(color(%s))))", "color"}},
        {33044, {"style(margin(%s))", "margin"}},
        {33049, {"style(boxstyle(shadestyle(color(%s)))) style(boxstyle(linestyle(color(%s))))", "color"}},
        {33050, {"style(margin(%s))", "margin"}},
        {33053, {"style(shadestyle(color(%s))) style(linestyle(color(%s)))", "color"}},
        {33054, {"style(shadestyle(intensity(%s)))", "intensity"}},
        {33055, {"set(explode %s)", "gsize"}},
    };
    return m;
}

bool is_more(int id)
{
    static const int more[] = {32929, 32976, 32971, 32932, 33000, 32941, 32954, 32975, 33026, 32979, 32986, 32998,
                               33006, 33012, 33019, 33031, 33035, 33036, 33042, 33045, 33052, 33056, 33024};
    for (int m : more)
        if (m == id)
            return true;
    return false;
}

std::string u8(const QString &s) { return s.toUtf8().toStdString(); }

std::string with_jindex(const std::string &line, int j)
{
    return j >= 0 ? line + " jindex(" + std::to_string(j) + ")" : line;
}

// The list's new entry: -1 when there is none or it is the one recorded
// (which it then stays); else it is recorded.
int new_list_entry(GraphFrame *frame, int id)
{
    const int i = graph_list_index(frame, id);
    int &last = frame->m_listSelections[id];
    if (i < 0 || i == last)
        return -1;
    last = i;
    return i;
}

// The text of the bar's edit box; false without one.
bool edit_text(GraphFrame *frame, int id, std::string *text)
{
    QString t;
    if (!graph_bar_edit_text(frame, id, &t))
        return false;
    *text = u8(t);
    return true;
}

void edit_box(GraphFrame *frame, int id, const std::string &o, int j)
{
    std::string t;
    if (!edit_text(frame, id, &t))
        return;
    const std::string head = "_gm_dlg_edits, object(" + o + ") ";
    switch (id) {
    case 32915: gedit_queue_line(head + "setstrarray(text " + t + ")"); break;
    case 32973: gedit_queue_line(with_jindex(head + "set(bar_size " + t + ")", j)); break;
    case 32999: gedit_queue_line(head + "set(z " + t + ")"); break;
    case 33001:
        gedit_queue_line(head + "cmd(_gm_edit ." + o + ".Edit, style(cols(" + t + ")) style(rows(0)) keepstyles)");
        break;
    case 33025:
        gedit_queue_line(head + "style(aspect_pos(north)) cmd(_gm_edit ." + o + ".Edit , cmd(.set_cols = " + t +
                         ") cmd(.set_rows = 0))");
        break;
    case 33027:
        if (!t.empty())
            gedit_queue_line(head + "cmd(_gm_edit ." + o + ".SetAspectRatio " + t + ")");
        break;
    default: break;
    }
}

// The tick label size and angle of an axis: the list's tick set fills the
// style's family.
void tick_list(GraphFrame *frame, int id, const std::string &o)
{
    const int i = new_list_entry(frame, id);
    if (i < 0)
        return;
    std::string v;
    if (!graph_style_value(id == 32991 ? "gsize" : "anglestyle", i, &v))
        return;
    GEControlCombo *c = graph_propbar_combo(frame, id);
    const std::string p = c ? u8(c->word) : std::string();
    if (id == 32991)
        gedit_queue_line("_gm_dlg_edits, object(" + o + ") style(" + p + "style(tickstyle(textstyle(size(" + v +
                         ")))))");
    else
        gedit_queue_line("_gm_dlg_edits, object(" + o + ") style(" + p + "style(tickangle(" + v + ")))");
}

void grid_button(GraphFrame *frame, const std::string &o)
{
    GEControlButton *b = graph_propbar_button(frame, 32993);
    if (!b)
        return;
    b->setChecked(!b->isChecked());
    gedit_queue_line("_gm_dlg_edits, object(" + o + ") style(draw_" + u8(b->word) + "_grid(" +
                     (b->isChecked() ? "yes" : "no") + "))");
}

void legend_list(GraphFrame *frame, int id, const std::string &o, int j)
{
    const int i = new_list_entry(frame, id);
    if (i < 0)
        return;
    std::string v;
    if (!graph_style_value(id == 33002 ? "gsize" : "color", i, &v))
        return;
    const std::string head = "_gm_dlg_edits, object(" + o + ") ";
    if (id == 33002)
        gedit_queue_line(with_jindex(head + "cmd(_gm_edit ." + o + ".Edit, style(labelstyle(size(" + v + "))))", j));
    else
        gedit_queue_line(head + "cmd(_gm_edit ." + o + ".Edit, keepstyles) style(boxstyle(" +
                         (id == 33004 ? "shadestyle" : "linestyle") + "(color(" + v + "))))");
}

// The bar graph behind a bar, box or dot region.
void region_command(GraphFrame *frame, int id, const std::string &o)
{
    int i = 0;
    if (id == 33046 && (i = new_list_entry(frame, id)) < 0)
        return;
    if (!host_graph_editor_object_exists((o + ".bargraph.bargraph").c_str()))
        return;
    // The class object's text goes bare into the line: only a reference.
    const std::string bars = graph_member_string(o.c_str(), "bargraph.bargraph");
    if (!host_graph_editor_object_ref_ok(bars))
        return;
    const std::string head = "_gm_dlg_edits, object(" + bars + ") cmd(_gm_edit ." + o + ".GraphEdit, cmd(";
    if (id == 33046)
        gedit_queue_line(head + "_set_horizontal " + (i != 0 ? "yes" : "no") + "))");
    else if (id == 33047 || id == 33051)
        gedit_queue_line(head + "_set_rotate))");
    else
        gedit_queue_line(head + "_set_sort_height 0))");
}

void dot_colour(GraphFrame *frame, const std::string &o)
{
    double n = 0;
    if (!graph_member_double(o.c_str(), "grstyle.dottype.styledex", &n))
        return;
    std::string first, second;
    if (n == 1) {
        first = "dots_ptstyle(linestyle(color(%s)))";
        second = "dots_ptstyle(fillcolor(%s))";
    } else if (n == 2) {
        first = "dot_linestyle(color(%s))";
    } else if (n == 3) {
        first = "dot_areastyle(shadestyle(color(%s)))";
        second = "dot_areastyle(linestyle(color(%s)))";
    }
    std::string style = "cmd(_gm_edit ." + o + ".grstyle.editstyle " + first + " editcopy)";
    if (!second.empty())
        style += " cmd(_gm_edit ." + o + ".grstyle.editstyle " + second + " editcopy)";
    graph_apply_list_style(frame, 33037, style.c_str(), "color");
}

void contour_list(GraphFrame *frame, int id, const std::string &o)
{
    if (new_list_entry(frame, id) < 0)
        return;
    GEControlCombo *c = graph_propbar_combo(frame, id);
    if (!c)
        return;
    const std::string t = u8(c->currentText().toLower());
    const std::string head = "_gm_dlg_edits, object(" + o + ".style) ";
    switch (id) {
    case 33057: gedit_queue_line(head + "set(rule " + t + ")"); break;
    case 33058: gedit_queue_line(head + "set(bcolor " + t + ") set(userbcolor \"yes\")"); break;
    case 33059: gedit_queue_line(head + "set(ecolor " + t + ") set(userecolor \"yes\")"); break;
    default: gedit_queue_line(head + "set(colorlines " + t + ")"); break;
    }
}

// The style texts that follow the selection's legend-key flag or kind.
const char *selection_style(int id, const gedit_bar_selection &s)
{
    switch (id) {
    case 33018:
        return s.kind == "rconnected" ? "style(area(linestyle(width(%s))))" : "style(line(width(%s)))";
    case 33029:
        return s.key2 ? "style(area(shadestyle(color(%s)))) style(area(linestyle(color(%s))))"
                      : "style(shadestyle(color(%s))) style(linestyle(color(%s)))";
    case 33030: return s.key2 ? "style(area(shadestyle(intensity(%s))))" : "style(shadestyle(intensity(%s)))";
    case 33039:
        return s.key2 ? "style(area(shadestyle(color(%s)))) style(area(linestyle(color(%s))))"
                      : "style(pstyle(area(shadestyle(color(%s))))) style(pstyle(area(linestyle(color(%s)))))";
    case 33040:
        return s.key2 ? "style(area(shadestyle(intensity(%s))))" : "style(pstyle(area(shadestyle(intensity(%s)))))";
    case 33041:
        return s.key2 ? "style(area(linestyle(width(%s))))" : "style(pstyle(area(linestyle(width(%s)))))";
    default: return nullptr;
    }
}

const char *selection_kind(int id)
{
    switch (id) {
    case 33018:
    case 33041: return "linewidth";
    case 33030:
    case 33040: return "intensity";
    default: return "color";
    }
}

}  // namespace

std::string graph_fill_style(const std::string &text, const std::string &v)
{
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find("%s", from)) != std::string::npos; from = at + 2)
        out += text.substr(from, at - from) + v;
    return out + text.substr(from);
}

int graph_list_index(GraphFrame *frame, int id)
{
    GEControlCombo *c = graph_propbar_combo(frame, id);
    return c ? c->currentIndex() : -1;
}

void graph_apply_list_style(GraphFrame *frame, int id, const char *style, const char *kind)
{
    gr_device *dev = frame ? frame->activeDevice() : nullptr;
    if (!dev)
        return;
    const int i = new_list_entry(frame, id);
    if (i < 0)
        return;
    std::string v;
    if (!graph_style_value(kind, i, &v))
        return;
    const gedit_bar_selection s = gedit_bar_selection_of(dev);
    gedit_queue_line(with_jindex("_gm_dlg_edits, object(" + s.object + ") " + graph_fill_style(style, v), s.index));
}

void graph_open_object_dialog(GraphFrame *frame)
{
    gr_device *dev = frame ? frame->activeDevice() : nullptr;
    if (!dev)
        return;
    const gedit_bar_selection s = gedit_bar_selection_of(dev);
    std::string name = s.key ? s.key_object : s.object;
    if (!s.key && s.index >= 0)
        name += " " + std::to_string(s.index);
    const std::string line = "gr_ed_db " + name;
    // Hidden whatever the debug level: the dialog's own lines show.
    if (line.size() <= GEDIT_LINE_MAX)
        host_session_push_text(("\xFF" + line + "\r").c_str());
}

bool graph_propbar_command(GraphFrame *frame, int id)
{
    gr_device *dev = frame ? frame->activeDevice() : nullptr;
    const gedit_bar_selection s = gedit_bar_selection_of(dev);
    // An object that no line may carry (gedit_bar_selection_of left it
    // out): the bar's commands do nothing.
    if (dev && s.object.empty() && !host_graph_editor_toolbar_object(dev).empty())
        return true;
    if (auto it = list_styles().find(id); it != list_styles().end()) {
        graph_apply_list_style(frame, id, it->second.style, it->second.kind);
        return true;
    }
    if (const char *style = selection_style(id, s)) {
        if (dev)
            graph_apply_list_style(frame, id, style, selection_kind(id));
        return true;
    }
    if (is_more(id)) {
        graph_open_object_dialog(frame);
        return true;
    }
    switch (id) {
    case 32915:
    case 32973:
    case 32999:
    case 33001:
    case 33025:
    case 33027:
        if (dev)
            edit_box(frame, id, s.object, s.index);
        return true;
    case 32920:
        if (dev)
            graph_editor_open_dialog_fn("gr_ed_axis_rule", s.object, frame);
        return true;
    case 32991:
    case 32992:
        if (dev)
            tick_list(frame, id, s.object);
        return true;
    case 32993:
        if (dev)
            grid_button(frame, s.object);
        return true;
    case 33002:
    case 33004:
    case 33005:
        if (dev)
            legend_list(frame, id, s.object, s.index);
        return true;
    case 33046:
    case 33047:
    case 33051:
    case 33122:
    case 33048:
        if (dev)
            region_command(frame, id, s.object);
        return true;
    case 33038:
        if (dev) {
            char buf[GEDIT_LINE_MAX + 1];
            const int n = std::snprintf(buf, sizeof buf,
                                        "cmd(_gm_edit .%s.grstyle.editstyle dottype(%%s) editcopy) epilog(_gedi "
                                        "toolbar dotplotline %s %i)",
                                        s.object.c_str(), s.object.c_str(), s.index);
            if (n >= 0 && static_cast<size_t>(n) < sizeof buf)
                graph_apply_list_style(frame, id, buf, "dottypestyle");
        }
        return true;
    case 33037:
        if (dev)
            dot_colour(frame, s.object);
        return true;
    case 33057:
    case 33058:
    case 33059:
    case 61900:
        if (dev)
            contour_list(frame, id, s.object);
        return true;
    default: return false;
    }
}

void graph_propcmds_install()
{
    graph_apply_list_style_fn = graph_apply_list_style;
    graph_open_object_dialog_fn = graph_open_object_dialog;
    graph_list_index_fn = graph_list_index;
}
