// Command lines to the graph objects and the class-system members the
// windows read back.
#include "ui/graph/graph_object_cmds.h"

#include <cstdio>

#include "kernel/graphics/device/gr_window.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/graphics/gedi/gedi.h"

namespace {

std::string with_numbers(const char *graph, const char *member, int a, int b, int c, int d, int n)
{
    char buf[96];
    if (n == 4)
        std::snprintf(buf, sizeof buf, "%d %d %d %d", a, b, c, d);
    else
        std::snprintf(buf, sizeof buf, "%i %i", a, b);
    return graph_member_line(graph, member, buf);
}

// The item a reference reaches, following keys; null when it does not
// resolve whole.
cls_item *resolve(const std::string &ref)
{
    return cls_find_followed(ref.c_str());
}

}  // namespace

std::string graph_member_line(const char *graph, const char *member, const std::string &args)
{
    if (!gedi_object_ref_ok(graph))
        return std::string();
    std::string line = ".";
    line += graph ? graph : "";
    line += '.';
    line += member;
    if (!args.empty()) {
        line += ' ';
        line += args;
    }
    return line;
}

std::string graph_object_line(const char *graph, const char *member, const std::string &object)
{
    return gedi_object_ref_ok(object) ? graph_member_line(graph, member, object) : std::string();
}

std::string graph_wrap_file(const std::string &path) { return "`\"" + path + "\"'"; }

std::string graph_line_left_click(const char *graph, int x, int y, int w, int h)
{
    // The fifth operand (the object) is empty: the line ends in a blank.
    return with_numbers(graph, "LeftClick", x, y, w, h, 4) + " ";
}

std::string graph_line_button_up(const char *graph, int x, int y, int w, int h)
{
    return with_numbers(graph, "ButtonUp", x, y, w, h, 4);
}

std::string graph_line_right_click(const char *graph, int x, int y, int w, int h)
{
    return with_numbers(graph, "RightClick", x, y, w, h, 4);
}

std::string graph_line_dimensions(const char *graph, int cx, int cy)
{
    return with_numbers(graph, "Dimensions", cx, cy, 0, 0, 2);
}

std::string graph_hidden_bytes(const std::string &line, int debug_level)
{
    std::string bytes;
    if (debug_level < 3) bytes += '\xFF';
    bytes += line;
    bytes += '\r';
    return bytes;
}

void graph_send_hidden(const std::string &line)
{
    if (!line.empty())
        kbd_push_text(graph_hidden_bytes(line, gedi_debug_level).c_str());
}

bool graph_run_now(const std::string &line, int *rc)
{
    return !line.empty() && cmd_exec_for_gui(line.c_str(), rc, gedi_debug_level > 2 ? 1 : 0);
}

bool graph_member_double(const char *graph, const char *member, double *out)
{
    cls_item *it = resolve(graph_member_line(graph, member));
    if (!it || cls_kind_of(it) != CLS_DOUBLE) return false;
    *out = cls_get_double(it);
    return true;
}

std::string graph_member_string(const char *graph, const char *member)
{
    cls_item *it = resolve(graph_member_line(graph, member));
    if (!it || cls_kind_of(it) != CLS_STRING) return std::string();
    const char *s = cls_get_string(it);
    return s ? s : "";
}

int graph_recorder_steps(const char *graph)
{
    cls_item *it = resolve(std::string(graph ? graph : "") + ".recorder");
    if (!it || cls_kind_of(it) != CLS_ARRAY) return 0;
    // The count is the highest 0-based slot in use, -1 when empty.
    const int n = cls_array_count(it) + 1;
    return n > 0 ? n : 0;
}

std::string graph_edit_graph()
{
    cls_item *it = resolve("._Gr_Global.edit_graph");
    if (!it || cls_kind_of(it) != CLS_STRING) return std::string();
    const char *s = cls_get_string(it);
    return s ? s : "";
}
