// The graph editor's Object, Graph, Edit (Rename, Apply Scheme) and Help
// menu commands.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "kernel/interp/settings/l10n_texts.h"

#include "ui/graph/gedit_menus.h"

#include <QAction>

#include <algorithm>
#include <iterator>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "ui/graph/gedit_browser.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/services/gui_windows.h"

namespace {

QString text_of(const char *kind, const char *key)
{
    char buf[512];
    l10n_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// The Object menu's commands that run an extra context-menu item.
constexpr int OBJECT_ENTRY_COMMANDS[] = {33087, 33088, 33124, 33125, 33092, 33127, 33130, 33126, 33095};
constexpr int CMD_UNLOCK_ALL = 33123;
constexpr int CMD_DESELECT = 33086;
constexpr int CMD_RENAME = 33083;
constexpr int CMD_SCHEME = 33121;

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
constexpr graph_entry GRAPH_ENTRIES[] = {
    {33096, "", true, "title", nullptr},
    {33097, "", true, "size", nullptr},
    {33098, "", true, "aspect", nullptr},
    {33099, "", true, "region", nullptr},
    {33100, "", true, "organization", nullptr},
    {33101, "plotregion1", false, nullptr, nullptr},
    {33102, "plotregion1", true, "refline", nullptr},
    {33103, "legend", true, nullptr, "gr_ed_legend"},
    {33119, "xaxis1", true, nullptr, "gr_ed_axis"},
    {33120, "yaxis1", true, nullptr, "gr_ed_axis"},
};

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
    std::string obj = graph;
    if (e.member[0])
        obj += std::string(".") + e.member;
    return obj;
}

cls_item *find_item(const std::string &ref)
{
    return cls_find_followed(ref.c_str());
}

bool is_of_class(const std::string &ref, const char *cls)
{
    cls_item *it = find_item(ref);
    return it && cls_isofclass(it, cls);
}

// The Graph menu command's condition beside editing.
bool graph_entry_enabled(const char *graph, int id)
{
    const std::string g = graph;
    switch (id) {
    case 33098: {
        std::string ref = "." + g;
        if (is_of_class(ref, "bygraph_g"))
            ref += ".graphs[1]";
        return !is_of_class(ref, "piegraph_g");
    }
    case 33100:
        return graph_member_string(graph, "_dialog") == "bygraph";
    case 33101:
    case 33102:
        return is_of_class("." + g + ".plotregion1", "plotregion");
    case 33103: {
        double v = 0;
        return graph_member_double(graph, "legend.draw_view.istrue", &v) && v == 1;
    }
    case 33119:
        return find_item("." + g + ".xaxis1") != nullptr;
    case 33120:
        return find_item("." + g + ".yaxis1") != nullptr;
    default:
        return true;
    }
}

// A dialog whose definition is not installed says which one it was.
void default_open_dialog(const std::string &name, const std::string &arg, QWidget *owner)
{
    if (const int rc = dlg_open_by_name(name.c_str(), "", false, arg.c_str(), owner, 0, nullptr))
        dlg_open_error_box(rc, name.c_str());
}

// The help topics are the main window's commands, not all of them on its
// menus.
void default_help(int main_command) { gui_main_command(main_command); }

// The queued line with a carriage return, hidden below debug level 3.
void queue_line(const std::string &line) { graph_send_hidden(line); }

}  // namespace

void (*graph_editor_open_dialog_fn)(const std::string &name, const std::string &arg, QWidget *owner) =
    default_open_dialog;
void (*graph_editor_help_fn)(int main_command) = default_help;

bool graph_menu_dialog(const char *graph, int id, std::string *name, std::string *arg)
{
    const graph_entry *e = graph_entry_of(id);
    if (!e || !graph || !graph[0])
        return false;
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
    for (const graph_menu_item &it : v->menuItems())
        if (it.object_command == id) {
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
        if (dev && (id == CMD_UNLOCK_ALL || dev->name[0]))
            queue_line(graph_member_line(dev->name, id == CMD_UNLOCK_ALL ? "UnlockAll" : "ClearSelection"));
        return true;
    }
    if (const graph_entry *e = graph_entry_of(id)) {
        if (!dev)
            return true;
        const std::string obj = object_of(dev->name, *e);
        if (e->activate) {
            dev->ged_browser_object = obj;
            gui_graph_activate(dev);
        }
        gedi_browser_select(dev, obj.c_str(), gedi_debug_level >= 3);
        std::string name, arg;
        if (graph_menu_dialog(dev->name, id, &name, &arg))
            graph_editor_open_dialog_fn(name, arg, frame);
        return true;
    }
    if (id == CMD_RENAME || id == CMD_SCHEME) {
        if (dev)
            graph_editor_open_dialog_fn(id == CMD_RENAME ? "gr_ed_rename" : "gr_ed_scheme", dev->name, frame);
        return true;
    }
    switch (id) {
    case 33111: graph_editor_help_fn(33111); return true;
    case 33135: graph_editor_help_fn(119); return true;
    case 33112: graph_editor_help_fn(120); return true;
    case 33113: graph_editor_help_fn(121); return true;
    case 33114: graph_editor_help_fn(122); return true;
    default: return false;
    }
}

bool graph_editor_menu_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui)
{
    GraphView *v = frame->GetActiveGraphView();
    gr_device *dev = v ? v->GetDevice() : nullptr;
    const bool editing = frame->m_bEditing != 0;
    if (is_object_entry(id)) {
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
        ui->enabled = editing;
        return true;
    }
    if (id == CMD_DESELECT) {
        ui->has_text = bar_control;
        ui->text = ui->tooltip = text_of("menu", "OBJECT_DESELECTOBJECT");
        const int code = dev ? dev->ged_toolbar_kind : 0;
        ui->enabled = editing && dev && code != 0 && code != -1;
        return true;
    }
    if (graph_entry_of(id)) {
        ui->enabled = editing && dev && graph_entry_enabled(dev->name, id);
        return true;
    }
    if (id == CMD_RENAME) {
        if (bar_control) {
            ui->has_text = true;
            ui->text = ui->tooltip = text_of("ui_core", "TB_EDIT_RENAME_GRAPH");
        }
        if (!v)
            ui->enabled = false;
        else if (dev)
            ui->enabled = frame->graphChildren() > 0 && dev->name[0];
        else
            ui->keep_state = true;
        return true;
    }
    if (id == CMD_SCHEME) {
        if (!v)
            ui->enabled = false;
        else if (dev)
            ui->enabled = !editing && frame->graphChildren() > 0 && dev->name[0];
        else
            ui->keep_state = true;
        return true;
    }
    if (id == 33111 || id == 33135 || (id >= 33112 && id <= 33114)) {
        ui->enabled = true;
        return true;
    }
    return false;
}
