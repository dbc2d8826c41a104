// The graph editor's Object, Graph, Edit (Rename, Apply Scheme) and Help
// menu commands.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/texts.h"

#include "ui/graph/gedit_menus.h"

#include <QAction>

#include <algorithm>
#include <iterator>

#include "include/korva/host/dialogs.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "ui/graph/gedit_browser.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/services/gui_windows.h"

namespace {

// Carries out the editor's menu commands and works out their state on menus and bars.
// graph_editor_menu_command and graph_editor_menu_update sort an id into the same groups: commands
// that stand for a context-menu item, Unlock All and Deselect, the Graph menu's table, Rename and
// Apply Scheme, and Help. Both return false for an id outside these groups, and true for one of
// theirs even if nothing could be done. Dialogs and help topics are reached through two
// replaceable function pointers.
QString text_of(const char *kind, const char *key)
{
    char buf[512];
    host_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// The Object menu's commands that run an extra context-menu item.
constexpr int OBJECT_ENTRY_COMMANDS[] = {GEDIT_CMD_HIDE_SHOW,           GEDIT_CMD_DELETE,
                                         GEDIT_CMD_LOCK_OBJECT,         GEDIT_CMD_LOCK_POSITION,
                                         GEDIT_CMD_OBJECT_PROPERTIES,   GEDIT_CMD_OBS_PROPERTIES,
                                         GEDIT_CMD_SPECIFIC_PROPERTIES, GEDIT_CMD_TICK_PROPERTIES,
                                         GEDIT_CMD_ADD_TICK};
constexpr int CMD_UNLOCK_ALL = GEDIT_CMD_UNLOCK_ALL;
constexpr int CMD_DESELECT = GEDIT_CMD_DESELECT;
constexpr int CMD_RENAME = GEDIT_CMD_RENAME;
constexpr int CMD_SCHEME = GEDIT_CMD_SCHEME;

// The Graph menu: the object (a member of the graph, empty for the graph
// itself), whether the browser and focus go to it, the MODE() word of the
// argument (null: the object itself is the argument) and the dialog (null:
// "gr_ed_" and the `_dialog` or `dialog` member).
struct graph_entry {
    int id;
    const char *member;
    bool activate;
    const char *mode;
    const char *dialog;
};
// The rows are found by id, so their order does not matter. A new Graph menu command needs a row
// here, and a case in graph_entry_enabled if it depends on more than editing.
constexpr graph_entry GRAPH_ENTRIES[] = {
    {GEDIT_CMD_TITLES, "", true, "title", nullptr},
    {GEDIT_CMD_GRAPH_SIZE, "", true, "size", nullptr},
    {GEDIT_CMD_ASPECT_RATIO, "", true, "aspect", nullptr},
    {GEDIT_CMD_GRAPH_REGION, "", true, "region", nullptr},
    {GEDIT_CMD_BY, "", true, "organization", nullptr},
    {GEDIT_CMD_PLOT_REGION, "plotregion1", false, nullptr, nullptr},
    {GEDIT_CMD_REFERENCE_LINES, "plotregion1", true, "refline", nullptr},
    {GEDIT_CMD_LEGEND, "legend", true, nullptr, "gr_ed_legend"},
    {GEDIT_CMD_XAXIS, "xaxis1", true, nullptr, "gr_ed_axis"},
    {GEDIT_CMD_YAXIS, "yaxis1", true, nullptr, "gr_ed_axis"},
};

// Null means that the id is not a Graph menu command; both menu functions use this as their test
// for the group.
const graph_entry *graph_entry_of(int id)
{
    for (const graph_entry &e : GRAPH_ENTRIES)
        if (e.id == id)
            return &e;
    return nullptr;
}

bool is_object_entry(int id)
{
    return std::find(std::begin(OBJECT_ENTRY_COMMANDS), std::end(OBJECT_ENTRY_COMMANDS), id) !=
           std::end(OBJECT_ENTRY_COMMANDS);
}

std::string object_of(const char *graph, const graph_entry &e)
{
    // The reference has no leading dot: graph "Graph" with member "legend" gives "Graph.legend".
    // The class and existence checks below put a dot in front themselves.
    std::string obj = graph;
    if (e.member[0])
        obj += std::string(".") + e.member;
    return obj;
}

bool exists(const std::string &ref) { return host_graph_editor_object_exists(ref.c_str()); }

bool is_of_class(const std::string &ref, const char *cls) { return host_graph_editor_object_of_class(ref.c_str(), cls); }

// The Graph menu command's condition beside editing.
bool graph_entry_enabled(const char *graph, int id)
{
    const std::string g = graph;
    switch (id) {
    case GEDIT_CMD_ASPECT_RATIO: {
        // For a by-graph the first of its graphs is tested in its place, and the command is off
        // when the graph tested is a pie graph.
        std::string ref = "." + g;
        if (is_of_class(ref, "bygraph_g"))
            ref += ".graphs[1]";
        return !is_of_class(ref, "piegraph_g");
    }
    case GEDIT_CMD_BY:
        return graph_member_string(graph, "_dialog") == "bygraph";
    case GEDIT_CMD_PLOT_REGION:
    case GEDIT_CMD_REFERENCE_LINES:
        return is_of_class("." + g + ".plotregion1", "plotregion");
    case GEDIT_CMD_LEGEND: {
        double v = 0;
        // A legend whose value cannot be read counts as not drawn.
        return graph_member_double(graph, "legend.draw_view.istrue", &v) && v == 1;
    }
    case GEDIT_CMD_XAXIS:
        return exists("." + g + ".xaxis1");
    case GEDIT_CMD_YAXIS:
        return exists("." + g + ".yaxis1");
    default:
        // Titles, size and graph region apply to any graph, so editing alone decides.
        return true;
    }
}

// A dialog whose definition is not installed says which one it was.
void default_open_dialog(const std::string &name, const std::string &arg, QWidget *owner)
{
    // A return code other than 0 means that the dialog did not open, and the error box gets both
    // the code and the name.
    if (const int rc = host_dialog_open_by_name(name.c_str(), "", false, arg.c_str(), owner, 0, nullptr))
        host_dialog_open_error_box(rc, name.c_str());
}

// The help topics are the main window's commands, not all of them on its
// menus.
void default_help(int main_command) { gui_main_command(main_command); }

// The queued line with a carriage return, hidden below debug level 3.
void queue_line(const std::string &line) { graph_send_hidden(line); }

}  // namespace

// The commands call through this pointer and the next one without a null check, so a replacement
// must be a real function.
void (*graph_editor_open_dialog_fn)(const std::string &name, const std::string &arg, QWidget *owner) =
    default_open_dialog;
void (*graph_editor_help_fn)(int main_command) = default_help;

bool graph_menu_dialog(const char *graph, int id, std::string *name, std::string *arg)
{
    const graph_entry *e = graph_entry_of(id);
    // On false neither output has been written.
    if (!e || !graph || !graph[0])
        return false;
    // For a graph named "Graph", Titles gives the argument "Graph MODE(title)" and Legend gives
    // "Graph.legend". A dialog fixed in the table is used as it is. Otherwise the name is built
    // from the object's own kind: a graph whose `_dialog` is "bygraph" opens "gr_ed_bygraph".
    const std::string obj = object_of(graph, *e);
    *arg = e->mode ? obj + " MODE(" + e->mode + ")" : obj;
    if (e->dialog)
        *name = e->dialog;
    else if (e->member[0])
        *name = "gr_ed_" + graph_member_string(obj.c_str(), "dialog");
    else
        *name = "gr_ed_" + graph_member_string(graph, "_dialog");
    return true;
}

void graph_run_object_menu_entry(GraphFrame *frame, int id)
{
    GraphView *v = frame->GetActiveGraphView();
    if (!frame->m_bEditing || !v)
        return;
    // The command has no action of its own: it runs the view's context-menu item that carries the
    // same object_command, by that item's menu_id. Without such an item nothing happens.
    for (const graph_menu_item &it : v->menuItems())
        if (it.object_command == id) {
            // The return after this call also keeps the loop from stepping on through the view's
            // items once the command has run.
            frame->onCommand(it.menu_id);
            return;
        }
}

bool graph_editor_menu_command(GraphFrame *frame, int id)
{
    if (is_object_entry(id)) {
        graph_run_object_menu_entry(frame, id);
        return true;
    }
    gr_device *dev = frame->activeDevice();
    if (id == CMD_UNLOCK_ALL || id == CMD_DESELECT) {
        // Deselect needs a graph with a name, while Unlock All needs only a device.
        if (dev && (id == CMD_UNLOCK_ALL || host_graph_name(dev)[0]))
            queue_line(graph_member_line(host_graph_name(dev), id == CMD_UNLOCK_ALL ? "UnlockAll" : "ClearSelection"));
        return true;
    }
    if (const graph_entry *e = graph_entry_of(id)) {
        if (!dev)
            return true;
        const std::string obj = object_of(host_graph_name(dev), *e);
        // The browser's object and the focus are set before the selection and the dialog, so the
        // dialog opens with its object already current. Plot Region has activate off and skips
        // this step.
        if (e->activate) {
            host_graph_editor_set_browser_object(dev, obj);
            gui_graph_activate(dev);
        }
        host_graph_editor_browser_select(dev, obj.c_str(), host_graph_editor_debug_level() >= 3);
        std::string name, arg;
        // The dialog is built from the same table row, so its argument names the object just
        // selected.
        if (graph_menu_dialog(host_graph_name(dev), id, &name, &arg))
            graph_editor_open_dialog_fn(name, arg, frame);
        return true;
    }
    if (id == CMD_RENAME || id == CMD_SCHEME) {
        // Both dialogs take the bare graph name as their argument. Without a device the command
        // counts as handled but opens nothing.
        if (dev)
            graph_editor_open_dialog_fn(id == CMD_RENAME ? "gr_ed_rename" : "gr_ed_scheme", host_graph_name(dev), frame);
        return true;
    }
    // The editor's own topic keeps its id; the other four are turned into the main window's
    // commands, so 33112 goes out as 120.
    switch (id) {
    case GEDIT_CMD_HELP_EDITOR: graph_editor_help_fn(GEDIT_CMD_HELP_EDITOR); return true;
    case GEDIT_CMD_HELP_ADVICE: graph_editor_help_fn(GEDIT_MAIN_HELP_ADVICE); return true;
    case GEDIT_CMD_HELP_CONTENTS: graph_editor_help_fn(GEDIT_MAIN_HELP_CONTENTS); return true;
    case GEDIT_CMD_HELP_SEARCH: graph_editor_help_fn(GEDIT_MAIN_HELP_SEARCH); return true;
    case GEDIT_CMD_HELP_SEARCH_COMMAND: graph_editor_help_fn(GEDIT_MAIN_HELP_SEARCH_COMMAND); return true;
    default: return false;
    }
}

bool graph_editor_menu_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui)
{
    GraphView *v = frame->GetActiveGraphView();
    gr_device *dev = v ? v->GetDevice() : nullptr;
    const bool editing = frame->m_bEditing != 0;
    if (is_object_entry(id)) {
        // The command starts disabled and is enabled only by a matching item of the current
        // context menu, whose text it takes over, so that the Object menu reads the same as the
        // context menu.
        ui->enabled = false;
        if (editing && v)
            for (const graph_menu_item &it : v->menuItems())
                if (it.object_command == id) {
                    ui->enabled = true;
                    ui->menu_text = it.text;
                    break;
                }
        return true;
    }
    if (id == CMD_UNLOCK_ALL) {
        // No device is asked for here; the command itself checks for one.
        ui->enabled = editing;
        return true;
    }
    if (id == CMD_DESELECT) {
        // Only a bar control shows the text as its label, but the text and the tooltip are filled
        // in for menus too.
        ui->has_text = bar_control;
        ui->text = ui->tooltip = text_of("menu", "OBJECT_DESELECTOBJECT");
        const int code = dev ? host_graph_editor_toolbar_kind(dev) : 0;
        // The kind codes 0 and -1 both stand for no selection, so either one turns Deselect off,
        // as does a view without a device.
        ui->enabled = editing && dev && code != 0 && code != -1;
        return true;
    }
    if (graph_entry_of(id)) {
        // The device is tested before its name is asked for, so the order of these conditions
        // matters.
        ui->enabled = editing && dev && graph_entry_enabled(host_graph_name(dev), id);
        return true;
    }
    if (id == CMD_RENAME) {
        if (bar_control) {
            ui->has_text = true;
            ui->text = ui->tooltip = text_of("ui_core", "TB_EDIT_RENAME_GRAPH");
        }
        // There are three cases: without a view the command is off, with a device it needs a graph
        // window and a graph name, and a view that has no device leaves the state as it was.
        if (!v)
            ui->enabled = false;
        else if (dev)
            ui->enabled = frame->graphChildren() > 0 && host_graph_name(dev)[0];
        else
            ui->keep_state = true;
        return true;
    }
    if (id == CMD_SCHEME) {
        // The same three cases as for Rename, but the scheme can be applied only while the graph
        // is not being edited.
        if (!v)
            ui->enabled = false;
        else if (dev)
            ui->enabled = !editing && frame->graphChildren() > 0 && host_graph_name(dev)[0];
        else
            ui->keep_state = true;
        return true;
    }
    // Help works without a graph and outside editing. The range test relies on Contents, Search
    // and Search Command having consecutive ids, 33112 to 33114, so an id put between them would
    // be enabled here as well.
    if (id == GEDIT_CMD_HELP_EDITOR || id == GEDIT_CMD_HELP_ADVICE ||
        (id >= GEDIT_CMD_HELP_CONTENTS && id <= GEDIT_CMD_HELP_SEARCH_COMMAND)) {
        ui->enabled = true;
        return true;
    }
    return false;
}
