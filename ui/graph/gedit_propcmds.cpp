// The Object properties bar's commands.
#include "ui/graph/gedit_propcmds.h"

#include <QLineEdit>

#include <cstdio>
#include <map>

#include "include/korva/host/graph_editor.h"
#include "include/korva/host/session.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/gedit_menus.h"
#include "ui/graph/gedit_propbar.h"
#include "ui/graph/gedit_tools.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_object_cmds.h"

namespace {

// The style text and list kind of each plain style list.
struct list_style {
    // The style holds one or more "%s" places, and graph_fill_style puts the same word into each
    // of them; the kind names the "__STYLES.<kind>" list in which graph_style_value looks up that
    // word by the entry's index. The two must fit together, since the index shown in the combo is
    // used directly as the index into that list.
    const char *style, *kind;
};

// Keyed by command id. A list belongs here when its style text is the same for each selection;
// graph_propbar_command then needs no case of its own for it. Lists whose text depends on the
// selected object are in selection_style or have their own function.
const std::map<int, list_style> &list_styles()
{
    // Built once, on the first call, and shared afterwards. The entries point at string literals,
    // so the pointers handed on to graph_apply_list_style stay valid for the whole run.
    static const std::map<int, list_style> m = {
        {GBAR_TEXTBOX_SIZE, {"style(size(%s))", "gsize"}},
        {GBAR_TEXTBOX_COLOR, {"style(color(%s))", "color"}},
        {GBAR_TEXTBOX_MARGIN, {"style(margin(%s))", "margin"}},
        {GBAR_LINE_COLOR, {"style(line(color(%s)))", "color"}},
        {GBAR_LINE_WIDTH, {"style(line(width(%s)))", "linewidth"}},
        {GBAR_LINE_PATTERN, {"style(line(pattern(%s)))", "linepattern"}},
        {GBAR_AREA_COLOR, {"style(area(shadestyle(color(%s)))) style(area(linestyle(color(%s))))", "color"}},
        {GBAR_AREA_INTENSITY, {"style(area(shadestyle(intensity(%s))))", "intensity"}},
        {GBAR_AREA_OUTLINE_WIDTH, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {GBAR_MLABEL_COLOR, {"style(label(textstyle(color(%s))))", "color"}},
        {GBAR_MLABEL_SIZE, {"style(label(textstyle(size(%s))))", "gsize"}},
        {GBAR_MLABEL_POSITION, {"style(label(position(%s)))", "clockdir"}},
        {GBAR_SCATTER_COLOR, {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s))))", "color"}},
        {GBAR_SCATTER_SIZE, {"style(marker(size(%s)))", "symbolsize"}},
        {GBAR_SCATTER_SYMBOL, {"style(marker(symbol(%s)))", "symbol"}},
        {GBAR_ARROW_COLOR,
         {"style(linestyle(color(%s))) style(headstyle(fillcolor(%s))) style(headstyle(linestyle(color(%s))))",
          "color"}},
        {GBAR_ARROW_WIDTH, {"style(linestyle(width(%s)))", "linewidth"}},
        {GBAR_ARROW_HEAD, {"style(headpos(%s))", "arrowdir"}},
        {GBAR_ARROW_SIZE, {"style(headstyle(size(%s)))", "symbolsize"}},
        {GBAR_BAR_COLOR, {"style(area(shadestyle(color(%s)))) style(area(linestyle(color(%s))))", "color"}},
        {GBAR_BAR_OUTLINE_WIDTH, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {GBAR_BARM_WIDTH, {"style(marker(size(%s)))", "symbolsize"}},
        {GBAR_SPIKE_COLOR, {"style(area(linestyle(color(%s))))", "color"}},
        {GBAR_SPIKE_WIDTH, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {GBAR_SPIKE_PATTERN, {"style(area(linestyle(pattern(%s))))", "linepattern"}},
        {GBAR_PCARROW_COLOR,
         {"style(area(linestyle(color(%s)))) style(marker(fillcolor(%s))) style(marker(linestyle(color(%s))))",
          "color"}},
        {GBAR_PCARROW_SIZE, {"style(marker(size(%s)))", "symbolsize"}},
        {GBAR_PCARROW_WIDTH, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {GBAR_PCARROW_PATTERN, {"style(area(linestyle(pattern(%s))))", "linepattern"}},
        {GBAR_DOT_COLOR, {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s))))", "color"}},
        {GBAR_DOT_SIZE, {"style(marker(size(%s)))", "symbolsize"}},
        {GBAR_DOT_SYMBOL, {"style(marker(symbol(%s)))", "symbol"}},
        {GBAR_REFLINE_COLOR, {"style(linestyle(color(%s)))", "color"}},
        {GBAR_REFLINE_WIDTH, {"style(linestyle(width(%s)))", "linewidth"}},
        {GBAR_REFLINE_PATTERN, {"style(linestyle(pattern(%s)))", "linepattern"}},
        {GBAR_PLOTREGION_COLOR, {"style(boxstyle(shadestyle(color(%s)))) style(boxstyle(linestyle(color(%s))))", "color"}},
        {GBAR_PLOTREGION_MARGIN, {"style(margin(%s))", "margin"}},
        {GBAR_CONNECTED_COLOR,
         {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s)))) style(line(color(%s)))", "color"}},
        {GBAR_CONNECTED_SIZE, {"style(marker(size(%s)))", "symbolsize"}},
        {GBAR_CONNECTED_SYMBOL, {"style(marker(symbol(%s)))", "symbol"}},
        {GBAR_DROPLINE_COLOR,
         {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s)))) style(area(linestyle(color(%s))))",
          "color"}},
        {GBAR_DROPLINE_SIZE, {"style(marker(size(%s)))", "symbolsize"}},
        {GBAR_DROPLINE_SYMBOL, {"style(marker(symbol(%s)))", "symbol"}},
        {GBAR_DROPLINE_WIDTH, {"style(area(linestyle(width(%s))))", "linewidth"}},
        {GBAR_MARKER_COLOR, {"style(marker(fillcolor(%s))) style(marker(linestyle(color(%s))))", "color"}},
        {GBAR_MARKER_SIZE, {"style(marker(size(%s)))", "symbolsize"}},
        {GBAR_MARKER_SYMBOL, {"style(marker(symbol(%s)))", "symbol"}},
        {GBAR_REGION_COLOR, {"style(boxstyle(shadestyle(color(%s)))) style(boxstyle(linestyle(color(%s))))", "color"}},
        {GBAR_REGION_MARGIN, {"style(margin(%s))", "margin"}},
        {GBAR_DOTREGION_COLOR, {"style(boxstyle(shadestyle(color(%s)))) style(boxstyle(linestyle(color(%s))))", "color"}},
        {GBAR_DOTREGION_MARGIN, {"style(margin(%s))", "margin"}},
        {GBAR_PIESLICE_COLOR, {"style(shadestyle(color(%s))) style(linestyle(color(%s)))", "color"}},
        {GBAR_PIESLICE_INTENSITY, {"style(shadestyle(intensity(%s)))", "intensity"}},
        {GBAR_PIESLICE_EXPLODE, {"set(explode %s)", "gsize"}},
    };
    return m;
}

// The More buttons all do the same thing, so graph_propbar_command asks here before its switch. An
// id missing from the array would fall through to that switch's default and be reported as not
// handled.
bool is_more(int id)
{
    static const int more[] = {
        GBAR_TEXTBOX_MORE, GBAR_LINE_MORE, GBAR_AREA_MORE, GBAR_MLABEL_MORE, GBAR_AXIS_MORE, GBAR_SCATTER_MORE,
        GBAR_ARROW_MORE, GBAR_BAR_MORE, GBAR_SPIKE_MORE, GBAR_PCARROW_MORE, GBAR_DOT_MORE, GBAR_REFLINE_MORE,
        GBAR_LEGEND_MORE, GBAR_PLOTREGION_MORE, GBAR_CONNECTED_MORE, GBAR_RECTANGLE_MORE, GBAR_MARKER_MORE,
        GBAR_DOTLINE_MORE, GBAR_BOXPLOT_MORE, GBAR_REGION_MORE, GBAR_DOTREGION_MORE, GBAR_PIESLICE_MORE,
        GBAR_OTHER_MORE
    };
    for (int m : more)
        if (m == id)
            return true;
    return false;
}

// Qt keeps its strings as UTF-16, while the command lines are built as byte strings; text taken
// from controls passes through here on its way into a line.
std::string u8(const QString &s) { return s.toUtf8().toStdString(); }

// Adds the sub-object's index to a line. A negative index means the selection has none, and 0 is a
// real index: j = 0 appends " jindex(0)", j = -1 returns the line unchanged.
std::string with_jindex(const std::string &line, int j)
{
    return j >= 0 ? line + " jindex(" + std::to_string(j) + ")" : line;
}

// The list's new entry: -1 when there is none or it is the one recorded
// (which it then stays); else it is recorded.
int new_list_entry(GraphFrame *frame, int id)
{
    const int i = graph_list_index(frame, id);
    // A reference into the frame's record, so the assignment below updates the frame itself. With
    // 2 recorded and entry 5 now shown, the call returns 5 and records 5; a second call returns
    // -1. So it may be called just once per command, and a caller that ends in
    // graph_apply_list_style must leave the call to that function.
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
    // On failure the caller's text is left untouched. An edit box that is there but empty still
    // counts as success, so callers that cannot use an empty text have to test for it.
    if (!graph_bar_edit_text(frame, id, &t))
        return false;
    *text = u8(t);
    return true;
}

// Turns the text of an edit box into one queued line, with the shape of the line chosen by the
// box. Of these boxes only the bar width uses the index j, through with_jindex; the others address
// the object as a whole.
void edit_box(GraphFrame *frame, int id, const std::string &o, int j)
{
    std::string t;
    if (!edit_text(frame, id, &t))
        return;
    const std::string head = "_gm_dlg_edits, object(" + o + ") ";
    switch (id) {
    case GBAR_TEXTBOX_TEXT: gedit_queue_line(head + "setstrarray(text " + t + ")"); break;
    case GBAR_BAR_WIDTH: gedit_queue_line(with_jindex(head + "set(bar_size " + t + ")", j)); break;
    case GBAR_REFLINE_VALUE: gedit_queue_line(head + "set(z " + t + ")"); break;
    case GBAR_LEGEND_COLUMNS:
        gedit_queue_line(head + "cmd(_gm_edit ." + o + ".Edit, style(cols(" + t + ")) style(rows(0)) keepstyles)");
        break;
    case GBAR_BYGRAPH_COLUMNS:
        gedit_queue_line(head + "style(aspect_pos(north)) cmd(_gm_edit ." + o + ".Edit , cmd(.set_cols = " + t +
                         ") cmd(.set_rows = 0))");
        break;
    // The empty text is tested here because edit_text accepts it: an emptied aspect box sends no
    // SetAspectRatio at all.
    case GBAR_BYGRAPH_ASPECT:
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
    // Checked first, so that a command which does not change the shown entry queues nothing. The
    // index is also the position in the style list read below.
    const int i = new_list_entry(frame, id);
    if (i < 0)
        return;
    std::string v;
    if (!graph_style_value(id == GBAR_AXIS_LABEL_SIZE ? "gsize" : "anglestyle", i, &v))
        return;
    // The combo's word selects the family that the line edits. For the angle list with word
    // "major" and value "horizontal" the line ends in style(majorstyle(tickangle(horizontal)));
    // with "minor" the same list would edit minorstyle.
    GEControlCombo *c = graph_propbar_combo(frame, id);
    const std::string p = c ? u8(c->word) : std::string();
    if (id == GBAR_AXIS_LABEL_SIZE)
        gedit_queue_line("_gm_dlg_edits, object(" + o + ") style(" + p + "style(tickstyle(textstyle(size(" + v +
                         ")))))");
    else
        gedit_queue_line("_gm_dlg_edits, object(" + o + ") style(" + p + "style(tickangle(" + v + ")))");
}

// Flips the grid of the tick set named by the button's word and queues the matching yes or no.
void grid_button(GraphFrame *frame, const std::string &o)
{
    GEControlButton *b = graph_propbar_button(frame, GBAR_AXIS_SHOW_GRID);
    if (!b)
        return;
    // The button ignores its own click (its nextCheckState is empty), so the state changes here
    // and nowhere else in this function. It has to happen before the line is built, which reads
    // the new state: an unchecked button with word "major" becomes checked and sends
    // draw_major_grid(yes).
    b->setChecked(!b->isChecked());
    gedit_queue_line("_gm_dlg_edits, object(" + o + ") style(draw_" + u8(b->word) + "_grid(" +
                     (b->isChecked() ? "yes" : "no") + "))");
}

// The legend's three lists run their edit through the object's own .Edit. The label size carries
// the index j; the two colours go without it and differ just in the part of the box they style,
// shadestyle for the fill and linestyle for the outline.
void legend_list(GraphFrame *frame, int id, const std::string &o, int j)
{
    const int i = new_list_entry(frame, id);
    if (i < 0)
        return;
    std::string v;
    if (!graph_style_value(id == GBAR_LEGEND_LABEL_SIZE ? "gsize" : "color", i, &v))
        return;
    const std::string head = "_gm_dlg_edits, object(" + o + ") ";
    if (id == GBAR_LEGEND_LABEL_SIZE)
        gedit_queue_line(with_jindex(head + "cmd(_gm_edit ." + o + ".Edit, style(labelstyle(size(" + v + "))))", j));
    else
        gedit_queue_line(head + "cmd(_gm_edit ." + o + ".Edit, keepstyles) style(boxstyle(" +
                         (id == GBAR_LEGEND_COLOR ? "shadestyle" : "linestyle") + "(color(" + v + "))))");
}

// The bar graph behind a bar, box or dot region.
void region_command(GraphFrame *frame, int id, const std::string &o)
{
    // Stays 0 for the rotate and sort buttons, which have no list entry to check. For the
    // orientation list it becomes the new entry, and there entry 0 sends "no" to _set_horizontal
    // and any later entry "yes".
    int i = 0;
    if (id == GBAR_REGION_ORIENTATION && (i = new_list_entry(frame, id)) < 0)
        return;
    // The member is read as a string only once the object is known to exist; without a bar graph
    // behind the region the command ends here.
    if (!host_graph_editor_object_exists((o + ".bargraph.bargraph").c_str()))
        return;
    // The class object's text goes bare into the line: only a reference.
    const std::string bars = graph_member_string(o.c_str(), "bargraph.bargraph");
    if (!host_graph_editor_object_ref_ok(bars))
        return;
    // Two objects share this line: object() names the bar graph that was looked up, while the edit
    // runs through .GraphEdit of the selected region o. The open parentheses are closed by the
    // branches below.
    const std::string head = "_gm_dlg_edits, object(" + bars + ") cmd(_gm_edit ." + o + ".GraphEdit, cmd(";
    if (id == GBAR_REGION_ORIENTATION)
        gedit_queue_line(head + "_set_horizontal " + (i != 0 ? "yes" : "no") + "))");
    else if (id == GBAR_REGION_ROTATE || id == GBAR_DOTREGION_ROTATE)
        gedit_queue_line(head + "_set_rotate))");
    else
        gedit_queue_line(head + "_set_sort_height 0))");
}

// The part of the dots that takes the colour depends on the current dot type, so the style text is
// put together at the time of the command instead of coming from list_styles.
void dot_colour(GraphFrame *frame, const std::string &o)
{
    // Read before the list is looked at: if the number cannot be had, the list's recorded entry
    // stays as it was.
    double n = 0;
    if (!graph_member_double(o.c_str(), "grstyle.dottype.styledex", &n))
        return;
    std::string first, second;
    // Types 1 and 3 colour two parts and so need two edits; type 2 colours a single line style and
    // leaves second empty, which drops the second cmd() below.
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
    // The "%s" places are still open here; this call checks for a new entry, looks up the colour
    // word and fills them all with it. The local string outlives the call, so passing its c_str()
    // is enough.
    graph_apply_list_style(frame, GBAR_DOTLINE_COLOR, style.c_str(), "color");
}

// Unlike the other lists, these send the text of the shown entry, in lower case, and not a word
// looked up by index. The index from new_list_entry serves only to tell whether the choice
// changed.
void contour_list(GraphFrame *frame, int id, const std::string &o)
{
    if (new_list_entry(frame, id) < 0)
        return;
    GEControlCombo *c = graph_propbar_combo(frame, id);
    if (!c)
        return;
    // The entry's text is a style file's label: one token of the line.
    std::string t;
    // A label that is a single word stays bare, while one with a space in it becomes one quoted
    // token, so that it cannot fall apart into several arguments of set().
    if (!graph_bar_token(u8(c->currentText().toLower()), &t))
        return;
    // The edits go to the object's style member, not to the object itself.
    const std::string head = "_gm_dlg_edits, object(" + o + ".style) ";
    switch (id) {
    case GBAR_CONTOUR_RULE: gedit_queue_line(head + "set(rule " + t + ")"); break;
    // The colour and its "userbcolor" flag are set in the same line, so one never changes without
    // the other; the end colour does likewise with "userecolor".
    case GBAR_CONTOUR_START_COLOR: gedit_queue_line(head + "set(bcolor " + t + ") set(userbcolor \"yes\")"); break;
    case GBAR_CONTOUR_END_COLOR: gedit_queue_line(head + "set(ecolor " + t + ") set(userecolor \"yes\")"); break;
    default: gedit_queue_line(head + "set(colorlines " + t + ")"); break;
    }
}

// The style texts that follow the selection's legend-key flag or kind.
const char *selection_style(int id, const gedit_bar_selection &s)
{
    // Null means that the id's style does not depend on the selection, and graph_propbar_command
    // then goes on to its other cases. With key2 set, the box plot's width is
    // style(area(linestyle(width(%s)))); without it the same path sits one level deeper, inside
    // pstyle().
    switch (id) {
    case GBAR_CONNECTED_WIDTH:
        return s.kind == "rconnected" ? "style(area(linestyle(width(%s))))" : "style(line(width(%s)))";
    case GBAR_RECTANGLE_COLOR:
        return s.key2 ? "style(area(shadestyle(color(%s)))) style(area(linestyle(color(%s))))"
                      : "style(shadestyle(color(%s))) style(linestyle(color(%s)))";
    case GBAR_RECTANGLE_INTENSITY: return s.key2 ? "style(area(shadestyle(intensity(%s))))" : "style(shadestyle(intensity(%s)))";
    case GBAR_BOXPLOT_COLOR:
        return s.key2 ? "style(area(shadestyle(color(%s)))) style(area(linestyle(color(%s))))"
                      : "style(pstyle(area(shadestyle(color(%s))))) style(pstyle(area(linestyle(color(%s)))))";
    case GBAR_BOXPLOT_INTENSITY:
        return s.key2 ? "style(area(shadestyle(intensity(%s))))" : "style(pstyle(area(shadestyle(intensity(%s)))))";
    case GBAR_BOXPLOT_WIDTH:
        return s.key2 ? "style(area(linestyle(width(%s))))" : "style(pstyle(area(linestyle(width(%s)))))";
    default: return nullptr;
    }
}

// Goes with selection_style and is asked only after that gave a text. Its default is "color", so
// an id added there for anything but a colour needs its own case here.
const char *selection_kind(int id)
{
    switch (id) {
    case GBAR_CONNECTED_WIDTH:
    case GBAR_BOXPLOT_WIDTH: return "linewidth";
    case GBAR_RECTANGLE_INTENSITY:
    case GBAR_BOXPLOT_INTENSITY: return "intensity";
    default: return "color";
    }
}

}  // namespace

// Plain replacement, not printf formatting, so other percent signs pass through as they are. With
// "red", "style(shadestyle(color(%s))) style(linestyle(color(%s)))" becomes
// "style(shadestyle(color(red))) style(linestyle(color(red)))".
std::string graph_fill_style(const std::string &text, const std::string &v)
{
    std::string out;
    size_t from = 0;
    // The search resumes two characters on, just behind the placeholder in the source text. The
    // inserted value is never searched, so a "%s" inside it would neither be replaced nor make the
    // loop run on.
    for (size_t at; (at = text.find("%s", from)) != std::string::npos; from = at + 2)
        out += text.substr(from, at - from) + v;
    // The rest after the last placeholder; a text without any comes back whole.
    return out + text.substr(from);
}

// Gives -1 both when the bar shows no such list and when the list has no current entry, so callers
// need one test for the two.
int graph_list_index(GraphFrame *frame, int id)
{
    GEControlCombo *c = graph_propbar_combo(frame, id);
    return c ? c->currentIndex() : -1;
}

// The common path of the style lists: a changed entry becomes a word of the given kind, the word
// fills the style text, and the line is queued for the object selected now. The entry is recorded
// on the way, even when no usable word is found.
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
    // A legend key is opened under its own object name and takes no index. Otherwise the index
    // follows the name when there is one: object "legend" with index 2 gives "gr_ed_db legend 2".
    std::string name = s.key ? s.key_object : s.object;
    if (!s.key && s.index >= 0)
        name += " " + std::to_string(s.index);
    const std::string line = "gr_ed_db " + name;
    // Hidden whatever the debug level: the dialog's own lines show.
    if (line.size() <= GEDIT_LINE_MAX)
        host_session_push_text(("\xFF" + line + "\r").c_str());
}

// The result says whether the id belongs to the bar, not whether a line was queued: a known id
// gives true even without a device or a changed entry, and false leaves the command to the caller.
bool graph_propbar_command(GraphFrame *frame, int id)
{
    gr_device *dev = frame ? frame->activeDevice() : nullptr;
    const gedit_bar_selection s = gedit_bar_selection_of(dev);
    // An object that no line may carry (gedit_bar_selection_of left it
    // out): the bar's commands do nothing.
    if (dev && s.object.empty() && !host_graph_editor_toolbar_object(dev).empty())
        return true;
    // No device test is needed here, since graph_apply_list_style makes its own and returns
    // without one.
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
    case GBAR_TEXTBOX_TEXT:
    case GBAR_BAR_WIDTH:
    case GBAR_REFLINE_VALUE:
    case GBAR_LEGEND_COLUMNS:
    case GBAR_BYGRAPH_COLUMNS:
    case GBAR_BYGRAPH_ASPECT:
        if (dev)
            edit_box(frame, id, s.object, s.index);
        return true;
    case GBAR_AXIS_RULE:
        if (dev)
            graph_editor_open_dialog_fn("gr_ed_axis_rule", s.object, frame);
        return true;
    case GBAR_AXIS_LABEL_SIZE:
    case GBAR_AXIS_LABEL_ANGLE:
        if (dev)
            tick_list(frame, id, s.object);
        return true;
    case GBAR_AXIS_SHOW_GRID:
        if (dev)
            grid_button(frame, s.object);
        return true;
    case GBAR_LEGEND_LABEL_SIZE:
    case GBAR_LEGEND_COLOR:
    case GBAR_LEGEND_OUTLINE_COLOR:
        if (dev)
            legend_list(frame, id, s.object, s.index);
        return true;
    case GBAR_REGION_ORIENTATION:
    case GBAR_REGION_ROTATE:
    case GBAR_DOTREGION_ROTATE:
    case GBAR_BARREGION_SORT:
    case GBAR_DOTREGION_SORT:
        if (dev)
            region_command(frame, id, s.object);
        return true;
    case GBAR_DOTLINE_TYPE:
        if (dev) {
            // One character more than the longest line, for the closing null that snprintf writes.
            char buf[GEDIT_LINE_MAX + 1];
            // Formatted in two steps: "%%s" comes out as "%s" and waits for graph_fill_style to
            // put in the dot type, while the object and index are filled in now. For object "p"
            // and index 0 the text ends in "dotplotline p 0)".
            const int n = std::snprintf(buf, sizeof buf,
                                        "cmd(_gm_edit .%s.grstyle.editstyle dottype(%%s) editcopy) epilog(_gedi "
                                        "toolbar dotplotline %s %i)",
                                        s.object.c_str(), s.object.c_str(), s.index);
            // snprintf returns the length the whole text needs, so a value of sizeof buf or more
            // means it was cut. Such a text is dropped, and the list's recorded entry stays
            // unchanged.
            if (n >= 0 && static_cast<size_t>(n) < sizeof buf)
                graph_apply_list_style(frame, id, buf, "dottypestyle");
        }
        return true;
    case GBAR_DOTLINE_COLOR:
        if (dev)
            dot_colour(frame, s.object);
        return true;
    case GBAR_CONTOUR_RULE:
    case GBAR_CONTOUR_START_COLOR:
    case GBAR_CONTOUR_END_COLOR:
    case GBAR_CONTOURLINE_COLOR_LINES:
        if (dev)
            contour_list(frame, id, s.object);
        return true;
    default: return false;
    }
}

// Code that calls through these three pointers reaches the functions above only after this has
// run.
void graph_propcmds_install()
{
    graph_apply_list_style_fn = graph_apply_list_style;
    graph_open_object_dialog_fn = graph_open_object_dialog;
    graph_list_index_fn = graph_list_index;
}
