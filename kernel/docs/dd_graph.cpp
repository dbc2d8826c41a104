// The graphs of dynamic documents: image paths, export commands and the
// texts that show the images.
#include "kernel/docs/dd_graph.h"

#include <cstring>

#include "kernel/docs/docs_hooks.h"
#include "kernel/interp/flow/dd_tags.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/settings_graph.h"
#include "kernel/java/java_bridge.h"
#include "kernel/java/java_path.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "platform/paths.h"

namespace {

bool known_format(const std::string &f)
{
    return f == "svg" || f == "png" || f == "pdf" || f == "eps" || f == "ps";
}

// The URI of a link path; false when it cannot be formed. A relative path
// stays relative (a reference from the document's folder, its bytes
// encoded as in a file URI): made absolute it would name the file from the
// current folder, which need not be the document's.
bool uri_of(const std::string &path, std::string *out)
{
    char buf[2056];
    if (java_path_get_uri(path.c_str(), buf, sizeof buf)) return false;
    *out = buf;
    if (!path.empty() && path[0] != '/') {
        std::string rel;
        static const char hex[] = "0123456789ABCDEF";
        for (unsigned char c : path) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~' || c == '/') {
                rel += static_cast<char>(c);
            } else {
                rel += '%';
                rel += hex[c >> 4];
                rel += hex[c & 15];
            }
        }
        *out = rel;
    }
    return true;
}

// A graph name from the document as a command line takes it: a name, and
// no blank, backquote or control byte, which the check of names lets by.
bool plain_graph_name(const std::string &name)
{
    if (name_check(name.c_str(), false) != 0) return false;
    for (unsigned char c : name)
        if (c <= ' ' || c == '`' || c == 0x7F || c == 0xFF) return false;
    return true;
}

}  // namespace

std::string dd_file_extension(const std::string &path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    if (ext.find_first_of("/\\") != std::string::npos) return {};
    text_trim_right_unless_all(ext);
    return ext;
}

std::string dd_graph_default_format()
{
    const std::string &t = graph_output.dd_graph_type;
    return !t.empty() && t.size() <= 9 ? t : "svg";
}

std::string dd_graph_format(const std::string &extension)
{
    return known_format(extension) ? extension : dd_graph_default_format();
}

std::string dd_graph_output_path(const dd_state *st)
{
    std::string base;
    if (java_path_resolve_sibling(st->basedir, st->basepath, &base)) base.clear();
    const std::string format = st->format.empty() ? dd_graph_default_format() : st->format;
    std::string out;
    if (st->saving.empty()) return java_path_unique_name(base, st->graph_name, format, &out) ? std::string() : out;
    std::string name = st->saving;
    const std::string ext = dd_file_extension(name);
    if (ext.empty() || !known_format(ext)) {
        name += "." + format;
    } else if (!st->format.empty() && st->format != ext) {
        name += "." + st->format;
    }
    return java_path_resolve(base, name, &out) ? std::string() : out;
}

std::string dd_graph_link_text(dd_state *st, const std::string &path)
{
    if (st->path_type == -1) st->path_type = graph_output.dd_graph_pathtype < 0 ? 1 : graph_output.dd_graph_pathtype;
    std::string link;
    if (st->path_type == 1) {
        if (java_path_find_relative(path, st->basedir, "/", 1, 1, &link)) return {};
        if (link.empty()) link = path;
    } else if (!path.empty() && path[0] == '/') {
        link = path;
    } else {
        // Absolute: the file's path already holds the base folder and is
        // taken from the current folder, where the export writes the file;
        // resolved against the base folder again it would name another.
        std::string cwd;
        if (plat_getcwd(cwd) || java_path_resolve(cwd, path, &link)) return {};
    }
    if (st->link_type == -1) st->link_type = graph_output.dd_graph_linktype < 0 ? 0 : graph_output.dd_graph_linktype;
    std::string uri;
    if (st->link_type == 2) {
        if (!st->urlencode) return link;
        return uri_of(link, &uri) ? uri : std::string();
    }
    if (!uri_of(link, &uri)) return {};
    if (st->link_type == 1) return "![" + st->alt + "](" + uri + ")";
    std::string img = "<img src=\"" + uri + "\"";
    if (st->height > 0) img += " height=\"" + std::to_string(st->height) + "\"";
    if (st->width > 0) img += " width=\"" + std::to_string(st->width) + "\"";
    if (!st->alt.empty()) img += " alt=\"" + st->alt + "\"";
    return img + " >";
}

bool dd_graph_export_cmd(dd_state *st, std::string *command, std::string *link)
{
    // The graph name comes from the document and goes into the command as
    // it is: only a name is taken.
    const bool unnamed = st->graph_name.empty();
    if (!unnamed && !plain_graph_name(st->graph_name)) return false;
    if (unnamed) st->graph_name = "Graph";
    const std::string path = dd_graph_output_path(st);
    if (unnamed) st->graph_name.clear();
    // Without a path there is nothing to export to.
    if (path.empty()) return false;
    // The path comes from the document too. The export command reads its
    // line again through macro expansion, as graph use does: a path that no
    // such line carries whole is refused, any other is one string token
    // (in plain double quotes unless it holds one).
    std::string quoted;
    if (cmd_path_unquotable(path) || cmd_quote_text(path, quoted) != 0) return false;
    std::string cmd = "graph export " + quoted;
    const std::string format = dd_graph_format(dd_file_extension(path));
    if (!st->graph_name.empty()) cmd += ", name(" + st->graph_name + ")";
    else cmd += ", ";
    cmd += " as(" + format + ")";
    if (st->replace == 1) cmd += "replace";
    if (cmd.size() > DD_GRAPH_TEXT_MAX) return false;
    std::string text = dd_graph_link_text(st, path);
    if (text.size() > DD_GRAPH_TEXT_MAX) return false;
    *command = cmd;
    *link = text;
    return true;
}

void dd_emit_graph_img()
{
    for (const std::string &name : docs_new_graphs()) {
        const std::string cmd = "graph export " + name + ".png , name(" + name + ") replace";
        const uint8_t threshold = interp.quiet_level;
        interp.quiet_level = 5;
        cmd_exec_expanded(cmd.c_str(), 0, 1);
        interp.quiet_level = threshold;
        const std::string line = "<img src=" + name + ".png height=\"400\">";
        kmcl_stream *s = interp.current_stream;
        if (!s) continue;
        if (interp.output_level >= interp.quiet_level) kmcl_flush(s);
        if (s->text_logs.count > 0 &&
            logset_write(&s->text_logs, line.data(), static_cast<int32_t>(line.size())) == 0)
            logset_write(&s->text_logs, "\n", 1);
    }
}
