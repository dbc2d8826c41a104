// Tool modes and the Object properties bar's commands.
#include "ui/graph/gedit_tools.h"

#include <QLineEdit>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/language.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/session.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/gedit_propbar.h"
#include "ui/graph/gedit_state.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"

// These three stay null until graph_propcmds_install fills them. Each use below tests its pointer
// first, so without the install the controls concerned simply do nothing.
void (*graph_apply_list_style_fn)(GraphFrame *frame, int id, const char *format, const char *member) = nullptr;
void (*graph_open_object_dialog_fn)(GraphFrame *frame) = nullptr;
int (*graph_list_index_fn)(GraphFrame *frame, int id) = nullptr;

namespace {

Qt::CursorShape tool_cursor(int id)
{
    switch (id) {
    case GTOOL_CMD_ADDTEXT: return Qt::IBeamCursor;
    case GTOOL_CMD_ADDLINE:
    case GTOOL_CMD_ADDMARKER: return Qt::CrossCursor;
    default: return Qt::ArrowCursor;
    }
}

std::string u8(const QString &s) { return s.toUtf8().toStdString(); }

void queue_mode_change(GraphView *v)
{
    if (gr_device *dev = v->GetDevice())
        gedit_queue_line(graph_member_line(host_graph_name(dev), "ModeChange"));
}

// The picked index is turned into a style entry through the object's current type setting, so the
// styles are loaded before the lookup. Two lines are then queued in order: the edit of the object,
// and BrowserSelect for that same object.
void type_list(GraphFrame *frame, gr_device *dev)
{
    const std::string obj = gedit_selected_object(dev);
    if (obj.empty() || !graph_list_index_fn)
        return;
    const int index = graph_list_index_fn(frame, GBAR_CMD_TYPE_LIST);
    auto &sel = frame->m_listSelections;
    const auto it = sel.find(GBAR_CMD_TYPE_LIST);
    // An index below 0 means nothing is selected. The last index sent is kept in the frame, so
    // with 2 remembered, picking entry 2 again sends nothing, while picking 3 stores 3 and sends
    // the edit.
    if (index < 0 || (it != sel.end() && it->second == index))
        return;
    sel[GBAR_CMD_TYPE_LIST] = index;
    const char *type = host_sem_setting((obj + ".type").c_str());
    host_graph_editor_load_styles("color");
    std::string entry;
    if (!graph_style_value(type ? type : "", index, &entry))
        entry.clear();
    gedit_queue_line("_gm_dlg_edits, object(" + obj + ") set(type " + entry + ")");
    gedit_queue_line(graph_object_line(host_graph_name(dev), "BrowserSelect", obj));
}

// The number is parsed only to check its range; the line carries the text as the user typed it.
void scale_box(GraphFrame *frame, gr_device *dev)
{
    QString text;
    if (!graph_bar_edit_text(frame, GBAR_CMD_SCALE, &text))
        return;
    double v = 0;
    const std::string typed = u8(text);
    if (!graph_scale_valid(typed, &v)) {
        gui_msgbox(3, frame, gui_msgbox_text("GRAPH_MSGBOX_EDIT_SCALE_OUT_OF_RANGE").c_str(), nullptr, nullptr);
        // After the message the box is put back to the object's present multiplier, so it does not
        // go on showing a value that was never applied. "%g" keeps it short: 0.5 is shown as
        // "0.5", not "0.500000".
        if (dev) {
            double now = 0;
            const std::string obj = gedit_selected_object(dev);
            host_graph_editor_object_double((obj + ".gmetric_mult").c_str(), &now);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", now);
            graph_bar_set_edit_text(frame, GBAR_CMD_SCALE, QString::fromUtf8(buf));
        }
        return;
    }
    if (dev)
        gedit_queue_line("_gm_dlg_edits, object(" + gedit_selected_object(dev) + ") set(gmetric_mult " + typed + ")");
}

}  // namespace

bool gedit_queue_line(const std::string &line)
{
    // A longer line would be cut into another command; an empty one is a
    // line its builder refused.
    if (line.size() > GEDIT_LINE_MAX)
        return false;
    return graph_send_hidden(line);
}

// 0 is the answer for "not a tool", and graph_tool_command relies on it to pass the id on. No tool
// may therefore be given the mode 0.
int graph_tool_of_command(int id)
{
    switch (id) {
    case GTOOL_CMD_POINTER: return 1;
    case GTOOL_CMD_GRIDMODE: return 2;
    case GTOOL_CMD_ADDLINE: return 3;
    case GTOOL_CMD_ADDTEXT: return 4;
    case GTOOL_CMD_ADDMARKER: return 6;
    default: return 0;
    }
}

// Choosing the active tool again switches it off: with mode 3 set, asking for 3 gives 1, the
// pointer, while asking for 4 gives 4. ModeChange is queued after the device has its new mode, and
// in both cases.
void graph_set_tool_mode(GraphView *v, int mode)
{
    if (!v)
        return;
    v->SetDeviceToolMode(v->GetDeviceToolMode() == mode ? 1 : mode);
    queue_mode_change(v);
}

bool graph_tool_command(GraphFrame *frame, int id)
{
    const int tool = graph_tool_of_command(id);
    if (!tool)
        return false;
    GraphView *v = frame ? frame->GetActiveGraphView() : nullptr;
    // The id is a tool's, so it counts as handled even when there is no graph to apply it to.
    if (!v || !v->GetDevice())
        return true;
    if (id == GTOOL_CMD_POINTER) {
        // The pointer chosen twice stays the pointer.
        v->SetDeviceToolMode(1);
        queue_mode_change(v);
    } else {
        graph_set_tool_mode(v, tool);
    }
    // This holds only when the tool was switched on. If Add Line was chosen while already active,
    // the mode is now 1 and not 3, and the block is skipped.
    if (v->GetDeviceToolMode() == tool) {
        v->setCursor(tool_cursor(id));
        if (id != GTOOL_CMD_GRIDMODE)
            v->repaint();
    }
    if (id == GTOOL_CMD_GRIDMODE)
        v->update();
    return true;
}

// The entry is found by the id's distance from the first of its range, so the order of the tables
// must follow the order of the ids, and a range must not grow without its table. An id outside
// both ranges gives an empty text.
std::string graph_grid_entry(int id)
{
    static const char *const expand[] = {"Expand left 1",  "Expand right 1",    "Expand above 1",
                                         "Expand below 1", "Expand horizontal", "Expand vertical"};
    static const char *const contract[] = {"Contract left 1", "Contract right 1", "Contract above 1",
                                           "Contract below 1"};
    if (id >= GEDIT_CMD_EXPAND_FIRST && id <= GEDIT_CMD_EXPAND_LAST)
        return expand[id - GEDIT_CMD_EXPAND_FIRST];
    if (id >= GEDIT_CMD_CONTRACT_FIRST && id <= GEDIT_CMD_CONTRACT_LAST)
        return contract[id - GEDIT_CMD_CONTRACT_FIRST];
    return std::string();
}

// *value is written only on success, so the caller's number survives a refused text.
bool graph_scale_valid(const std::string &text, double *value)
{
    const char *exp = nullptr;
    const int kind = host_lang_number_text(text.c_str(), &exp);
    double v = 0;
    if (kind == 0) {
        std::string t = text;
        // strtod knows only "e" as a decimal exponent letter, so whatever letter the language
        // accepted at that place is overwritten in a copy. If exp points at offset 3 of "1.5d1",
        // strtod reads "1.5e1", which is 15.
        if (exp)
            t[static_cast<size_t>(exp - text.c_str())] = 'e';
        v = std::strtod(t.c_str(), nullptr);
    } else if (kind == 1) {
        v = host_lang_hex_number(text.c_str());
    } else {
        return false;
    }
    // Both ends are excluded: 0 and 100 fail, 0.01 and 99.9 pass. Written as a negated test it
    // also refuses NaN, for which each comparison is false.
    if (!(v > 0 && v < 100))
        return false;
    *value = v;
    return true;
}

// The box is found by its commandId property among all the frame's toolbars. Hidden boxes are
// passed over, so one with the same id that is not on show cannot supply the text. isVisibleTo
// asks relative to the frame, so a box still counts while the frame itself is not shown.
bool graph_bar_edit_text(GraphFrame *frame, int id, QString *text)
{
    if (!frame)
        return false;
    for (QToolBar *bar : frame->findChildren<QToolBar *>())
        for (QLineEdit *e : bar->findChildren<QLineEdit *>())
            if (e->property("commandId").toInt() == id && e->isVisibleTo(frame)) {
                *text = e->text();
                return true;
            }
    return false;
}

void graph_bar_set_edit_text(GraphFrame *frame, int id, const QString &text)
{
    if (!frame)
        return;
    for (QToolBar *bar : frame->findChildren<QToolBar *>())
        for (QLineEdit *e : bar->findChildren<QLineEdit *>())
            if (e->property("commandId").toInt() == id && e->isVisibleTo(frame)) {
                // Qt emits textChanged for this but not textEdited, so code listening for typing
                // does not take it for the user's input.
                e->setText(text);
                return;
            }
}

// A null dev does not end the function: each case tests it for itself and still reports its id as
// handled. False is left for ids that are not the bar's.
bool graph_bar_command(GraphFrame *frame, int id)
{
    gr_device *dev = frame ? frame->activeDevice() : nullptr;
    // An object that no line may carry (gedit_selected_object left it
    // out): the bar's commands do nothing.
    if (dev && gedit_selected_object(dev).empty() && !host_graph_editor_toolbar_object(dev).empty())
        dev = nullptr;
    // The grid commands differ only in the entry text, so they share one line: the first expand id
    // sends gridedit(Expand left 1).
    if ((id >= GEDIT_CMD_EXPAND_CELL && id <= GEDIT_CMD_EXPAND_RANGE_LAST) ||
        (id >= GEDIT_CMD_CONTRACT_CELL && id <= GEDIT_CMD_CONTRACT_RANGE_LAST)) {
        if (dev)
            gedit_queue_line("_gm_dlg_edits , gridedit(" + graph_grid_entry(id) + ")");
        return true;
    }
    switch (id) {
    case GBAR_CMD_TYPE_LIST:
        if (dev)
            type_list(frame, dev);
        return true;
    case GBAR_CMD_SHADE_COLOR:
        // The "%s" is the place the chosen list entry takes; the last argument names the kind of
        // style it is looked up under.
        if (dev && graph_apply_list_style_fn)
            graph_apply_list_style_fn(frame, id, "style(boxstyle(shadestyle(color(%s))))", "color");
        return true;
    case GBAR_CMD_TITLE: {
        QString text;
        if (dev && graph_bar_edit_text(frame, id, &text))
            gedit_queue_line("_gm_dlg_edits, object(" + gedit_selected_object(dev) + ".title) setstrarray(text " +
                             u8(text) + ")");
        return true;
    }
    case GBAR_CMD_SCALE: scale_box(frame, dev); return true;
    case GBAR_CMD_ASPECT: {
        QString text;
        if (dev && graph_bar_edit_text(frame, id, &text)) {
            const std::string obj = gedit_selected_object(dev);
            // The object appears twice: bare in object(), and with a leading dot in the inner
            // command, where SetAspectRatio is called on it.
            gedit_queue_line("_gm_dlg_edits, object(" + obj + ") cmd(_gm_edit ." + obj + ".SetAspectRatio " +
                             u8(text) + ")");
        }
        return true;
    }
    case GBAR_CMD_PROPERTIES:
        if (dev && graph_open_object_dialog_fn)
            graph_open_object_dialog_fn(frame);
        return true;
    default: return false;
    }
}
