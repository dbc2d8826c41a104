// Command lines to the graph objects and the class-system members the
// windows read back.
#include "ui/graph/graph_object_cmds.h"

#include <cstdio>
#include <vector>

#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/session.h"

namespace {

// Builds the command lines that address a graph object's members, and sends them or reads members
// back through the host. The line builders end in graph_member_line, which checks the graph
// reference and yields an empty text when it is refused. Finished lines go either into the
// keyboard ring or straight to the session to run at once.
std::string with_numbers(const char *graph, const char *member, int a, int b, int c, int d, int n)
{
    // Four 32-bit numbers take at most 44 characters, plus 3 blanks and the NUL: 48 bytes, so
    // nothing is cut.
    char buf[96];
    if (n == 4)
        std::snprintf(buf, sizeof buf, "%d %d %d %d", a, b, c, d);
    else
        std::snprintf(buf, sizeof buf, "%i %i", a, b);
    return graph_member_line(graph, member, buf);
}

}  // namespace

// For an accepted graph g, member Dimensions and args "400 300", the result is ".g.Dimensions 400
// 300". Only the graph is checked; member must not be null.
std::string graph_member_line(const char *graph, const char *member, const std::string &args)
{
    if (!graph || !host_graph_editor_object_ref_ok(graph))
        return std::string();
    std::string line = ".";
    line += graph ? graph : "";
    line += '.';
    line += member;
    // Without arguments no blank follows, which leaves the bare name that the reading functions
    // look up.
    if (!args.empty()) {
        line += ' ';
        line += args;
    }
    return line;
}

// The object must pass the same reference check as the graph, because it becomes part of the
// command text.
std::string graph_object_line(const char *graph, const char *member, const std::string &object)
{
    return host_graph_editor_object_ref_ok(object) ? graph_member_line(graph, member, object) : std::string();
}

std::string graph_wrap_file(const std::string &path)
{
    std::string quoted;
    return host_quote_path(path, quoted) == 0 ? quoted : std::string();
}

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

bool graph_send_hidden(const std::string &line)
{
    // The carriage return added later ends the command; one inside the line would end it early and
    // make the rest a second command.
    if (line.empty() || line.find_first_of("\r\n") != std::string::npos)
        return false;
    host_session_push_text(graph_hidden_bytes(line, host_graph_editor_debug_level()).c_str());
    return true;
}

// An empty line returns false without reaching the session, and *rc is then left unset.
bool graph_run_now(const std::string &line, int *rc)
{
    return !line.empty() && host_session_run_now(line.c_str(), rc, host_graph_editor_debug_level() > 2 ? 1 : 0);
}

bool graph_member_double(const char *graph, const char *member, double *out)
{
    return host_graph_editor_object_double(graph_member_line(graph, member).c_str(), out);
}

std::string graph_member_string(const char *graph, const char *member)
{
    const char *s = host_sem_setting(graph_member_line(graph, member).c_str());
    // A missing setting and an empty one look the same to the caller.
    return s ? s : "";
}

int graph_recorder_steps(const char *graph)
{
    // The recorder's steps are the elements of its array.
    std::vector<std::string> steps;
    // Any result other than 1 counts as no steps.
    if (host_sem_setting_texts((std::string(graph ? graph : "") + ".recorder").c_str(), &steps, nullptr) != 1)
        return 0;
    return static_cast<int>(steps.size());
}

std::string graph_edit_graph()
{
    const char *s = host_sem_setting("._Gr_Global.edit_graph");
    return s ? s : "";
}
