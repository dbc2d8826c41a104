// The line driver of dynamic documents: ordinary text is copied into the
// output, block tags open and close dd_do, dd_ignore and skipped parts,
// inline tags are replaced by what they show, and the commands of dd_do
// blocks go back to the runner.
#include "kernel/docs/dyndoc.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "kernel/docs/dd_graph.h"
#include "kernel/docs/docs_hooks.h"
#include "kernel/interp/flow/dd_tags.h"
#include "kernel/docs/dyndoc_reader.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/textfile_reader.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/store/dofile_reader.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

constexpr size_t kTagLineMax = 2048;
constexpr uint8_t kLevelError = 3;

// Text into the output: the plain-text logs of the output stream, after
// what the stream holds.
// 0, or -1 when a write failed.
int out_write(const std::string &text)
{
    kmcl_stream *s = interp.current_stream;
    if (!s || text.empty()) return 0;
    kmcl_flush(s);
    if (s->text_logs.count > 0) return logset_write(&s->text_logs, text.data(), static_cast<int32_t>(text.size()));
    return 0;
}

void error_line(const char *text)
{
    const uint8_t saved = interp.output_level;
    interp.output_level = kLevelError;
    disp_text(text);
    disp_newline();
    interp.output_level = saved;
}

// A fault of reading that ends the run with code (after its message).
void read_fault(dd_state *st, int code)
{
    st->error_code = code;
    st->fatal = 1;
    st->message.clear();
    interp.end_of_input = 1;
}

bool has(const std::string &line, const char *word) { return line.find(word) != std::string::npos; }

void set_error(dd_state *st, int code, const std::string &message)
{
    dd_set_error(st, code, message, 91);
}

// Opens a dd_do block: the display switches from its attributes.
void open_do_block(dd_state *st)
{
    st->mode = DD_BLOCK_DO;
    if (st->commands != -1) st->saved_showcmd = line_input.dd_showcommand;
    if (st->results != -1) st->saved_showresult = settings_bound.dd_showresult;
    if (st->prompt != -1) st->saved_showprompt = line_input.dd_showprompt;
    if (st->commands == 1) {
        // Commands shown: the results attribute still decides the results.
        line_input.dd_showcommand = 1;
        if (st->results == 0) settings_bound.dd_showresult = 0;
        if (st->results == 1) settings_bound.dd_showresult = 1;
    } else if (st->commands == -1) {
        if (st->results == 0) settings_bound.dd_showresult = 0;
        if (st->results == 1) settings_bound.dd_showresult = 1;
    } else if (st->results != 0) {
        line_input.dd_showcommand = 0;
    } else {
        // Quietly: commands and results are hidden alike (the echo of
        // commands is shown at every threshold, so it is switched off too).
        st->saved_threshold = interp.quiet_level;
        st->threshold_saved = 1;
        interp.quiet_level = 3;
        st->saved_showcmd = line_input.dd_showcommand;
        line_input.dd_showcommand = 0;
    }
    if (st->prompt == 1) line_input.dd_showprompt = 1;
    if (st->prompt == 0) line_input.dd_showprompt = 0;
    if (st->html) out_write("<pre><code class=\"korva\">");
}

void close_do_block(dd_state *st)
{
    if (st->html) out_write("</code></pre>");
    if (st->threshold_saved) interp.quiet_level = static_cast<uint8_t>(st->saved_threshold);
    if (st->saved_showcmd >= 0) line_input.dd_showcommand = static_cast<uint8_t>(st->saved_showcmd);
    if (st->saved_showprompt >= 0) line_input.dd_showprompt = static_cast<uint8_t>(st->saved_showprompt);
    if (st->saved_showresult >= 0) settings_bound.dd_showresult = static_cast<uint8_t>(st->saved_showresult);
    st->mode = DD_BLOCK_TEXT;
    st->threshold_saved = 0;
    st->saved_showcmd = st->saved_showprompt = st->saved_showresult = -1;
}

// One raw line of the document, its line end included. 1 a line, 0 the
// end of the document, -1 a fault (recorded, the run ends).
int read_raw_line(textfile_reader *r, dd_state *st, std::string *line)
{
    line->clear();
    const size_t cap = interp.line_cap > 0 ? static_cast<size_t>(interp.line_cap) : 4096;
    for (;;) {
        int status = 0;
        const int c = textfile_getc(r, &status);
        if (status == TEXTFILE_ERROR) {
            error_line("unexpected end of do-file");
            read_fault(st, 691);
            return -1;
        }
        // A last line without its line end is a line all the same.
        if (status == TEXTFILE_END) return line->empty() ? 0 : 1;
        *line += static_cast<char>(c);
        if (c == '\n') return 1;
        if (line->size() + 1 >= cap) {
            error_line("input too long");
            read_fault(st, 1000);
            return -1;
        }
    }
}

std::string strip_line_end(const std::string &line)
{
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

void text_line(dd_state *st, const std::string &raw)
{
    const std::string line = strip_line_end(raw);
    if (has(line, "dd_do") && dd_parse_dd_do(line, st) == 0) {
        if (st->error_code) return dyndoc_report_error(st, &raw);
        return open_do_block(st);
    }
    if (has(line, "dd_ign") && dd_parse_dd_ignore(line, st) == 0) {
        if (st->error_code) return dyndoc_report_error(st, &raw);
        st->mode = DD_BLOCK_IGNORE;
        return;
    }
    if (has(line, "dd_ver") && dd_parse_dd_version(line, st) == 0) return dyndoc_report_error(st, &raw);
    if (has(line, "dd_di") || has(line, "dd_gr")) {
        if (dyndoc_inline_tags(line, st) >= 0) {
            // The line's own end follows the text written piecewise.
            if (raw.size() > line.size()) out_write("\n");
            return;
        }
        // A stopping error: the runner ends after this line.
        if (st->error_code && !st->continue_after_error) return;
    }
    std::string file;
    if (has(line, "dd_inc") && dd_parse_dd_include(line, st, &file) == 0) {
        if (!st->error_code) dyndoc_copy_include(st, file);
        return dyndoc_report_error(st, &raw);
    }
    if (has(line, "dd_skip_if") && line.size() <= kTagLineMax && dd_is_skip_if(line) == 0) {
        const size_t colon = line.find(':');
        const size_t close = line.find(">>", colon);
        const std::string expr = line.substr(colon + 1, close == std::string::npos ? std::string::npos : close - colon - 1);
        const std::string cmd = "_isexptrue " + expr;
        if (int rc = cmd_exec_expanded(cmd.c_str(), 0, 0)) {
            set_error(st, rc, "{err}tag {bf:dd_skip_if} failed to evaluate the expression");
        } else {
            st->skip_state = 1;
            if (interp.last_truth == 1) st->mode = DD_BLOCK_SKIP;
        }
        return dyndoc_report_error(st, &raw);
    }
    if (has(line, "dd_skip_else") && st->skip_state == 1 && dd_is_skip_else(line) == 0) {
        st->mode = DD_BLOCK_SKIP;
        st->skip_state = 2;
        return;
    }
    if (has(line, "dd_skip_end") && (st->skip_state == 1 || st->skip_state == 2) && dd_is_skip_end(line) == 0) {
        st->mode = DD_BLOCK_TEXT;
        st->skip_state = 0;
        return;
    }
    out_write(raw);
}

// An echo held back by the reader, shown with its prompt; under bold
// inside "<b>" and "</b>", the closing mark after the echo's line end.
void show_held_echo(bool prompt, const std::string &echo, bool bold)
{
    if (!line_input.dd_showcommand) return;
    if (bold) out_write("<b>");
    if (prompt) echo_command_line(0);
    dofile_echo_show(echo);
    if (bold) out_write("</b>");
}

// The next command of a dd_do block into the command buffer.
void block_command(dd_state *st)
{
    dd_prompt_state ps;
    ps.mode = 1;
    ps.exec_commands = 1;
    ps.show_prompts = 1;
    const int64_t cap = static_cast<int64_t>(interp.line_cap);
    // HTML output of a block that shows its commands sets each command's
    // echo in bold: the reader holds the prompt and the echo back until
    // the line is known to be a command.
    const bool bold = st->html_output && st->commands == 1;
    for (;;) {
        std::string echo;
        bool prompt = false;
        if (bold) {
            prompt = line_input.dd_showcommand && line_input.dd_showprompt &&
                     (!line_input.line_hidden || line_input.line_hidden_shows_prompt);
            dyndoc_hold_echo(&echo);
        }
        host_read_document_line(cap, 1, 0, bold ? 0 : 1, &ps);
        dyndoc_hold_echo(nullptr);
        if (int fault = dyndoc_reader_fault()) {
            read_fault(st, fault);
            interp.cmdline[0] = '\0';
            return;
        }
        if (interp.shutdown || interp.end_of_input) return;
        const std::string cmd = interp.cmdline;
        bool shown = !bold;
        if (dd_is_end_do(cmd) == 0) {
            if (!shown) show_held_echo(prompt, echo, false);
            close_do_block(st);
            interp.cmdline[0] = '\0';
            return;
        }
        const bool graph = has(cmd, "dd_gr"), display = has(cmd, "dd_di");
        if (graph || display) {
            // A line holding an inline tag is no command: its echo is shown
            // plain before what the tag writes.
            dd_state probe = *st;
            int index = -1;
            dd_find_inline_tag(&probe, cmd, &index);
            if (index >= 0 && !shown) {
                show_held_echo(prompt, echo, false);
                shown = true;
            }
        }
        if (graph && dyndoc_inline_tags(cmd, st) >= 0) {
            interp.cmdline[0] = '\0';
            return;
        }
        if (display && dyndoc_inline_tags(cmd, st) >= 0) {
            out_write("\n");
            interp.cmdline[0] = '\0';
            return;
        }
        if (st->error_code && !st->continue_after_error) {
            interp.cmdline[0] = '\0';
            return;
        }
        if (!shown) show_held_echo(prompt, echo, cmd.find_first_not_of(' ') != std::string::npos);
        // Directive lines (#delimit and the like) are taken by their
        // handler, and the next line is examined in their place.
        char *p = interp.cmdline;
        while (*p == ' ') ++p;
        if (*p == '#' && delimit_cmd(p, 1, 0) == 0) continue;
        break;
    }
    size_t n = std::strlen(interp.cmdline);
    while (n > 0 && interp.cmdline[n - 1] == ' ') interp.cmdline[--n] = '\0';
}

}  // namespace

int dyndoc_state_rc(const dd_state *doc) { return doc ? doc->error_code : 0; }

int dyndoc_state_continue(const dd_state *doc) { return doc ? (doc->continue_after_error && !doc->fatal) : 1; }

void dyndoc_report_error(dd_state *st, const std::string *line)
{
    if (st->error_code <= 0 || !st->continue_after_error || st->fatal) return;
    if (line) out_write(*line);
    const uint8_t saved = interp.output_level;
    interp.output_level = kLevelError;
    disp_kmcl(st->message.c_str());
    disp_kmcl("\n");
    char link[96];
    std::snprintf(link, sizeof link, "{search r(%d), local:r(%d);}", st->error_code, st->error_code);
    disp_kmcl(link);
    disp_kmcl("\n");
    interp.output_level = saved;
    st->error_code = 0;
    st->message.clear();
}

namespace {

// The first inline tag of line: the text before it written, the tag acted
// on. -1 when line holds none (nothing written) or a stopping error came
// up; else 0 with *end after the tag's ">>".
int one_inline_tag(const std::string &line, dd_state *st, size_t *end)
{
    int index = -1;
    const size_t pos = dd_find_inline_tag(st, line, &index);
    if (index < 0) return -1;
    if (st->error_code == -198) {
        // A dd_display tag without its directive: the tag is dropped and,
        // under nostop, the text around it is kept as for any failing tag.
        st->error_code = 0;
        set_error(st, 198, "{err}{bf:dd_display} tag requires {bf:display directive}");
        if (!st->continue_after_error) return -1;
        out_write(line.substr(0, pos));
        const size_t close = line.find(">>", pos);
        *end = close == std::string::npos ? line.size() : close + 2;
        dyndoc_report_error(st, nullptr);
        interp.cmdline[0] = '\0';
        return 0;
    }
    if (index == 0) {
        const size_t colon = line.find(':', pos);
        const size_t close = colon == std::string::npos ? colon : line.find(">>", colon);
        if (close == std::string::npos) return -1;
        out_write(line.substr(0, pos));
        *end = close + 2;
        // A line longer than a tag may be is looked at all the same: a
        // display directive that is too long is refused with its message.
        const std::string directive = line.substr(colon + 1, close - colon - 1);
        if (directive.size() > kTagLineMax) {
            set_error(st, 198, "{err}{bf:display directive} can not be longer than 2048 bytes");
        } else {
            const std::string cmd = "_dispdyndoc " + directive;
            if (int rc = cmd_exec_expanded(cmd.c_str(), 0, 0))
                set_error(st, rc, "{err}{bf:dd_display} tag failed to display {bf:" + kmcl_escape(directive) + "}");
        }
    } else {
        const size_t close = line.find(">>", pos);
        if (close == std::string::npos) return -1;
        out_write(line.substr(0, pos));
        *end = close + 2;
        dd_parse_dd_graph(line.substr(pos), st);
        if (!st->error_code) {
            std::string cmd, link;
            int rc = 198;
            if (dd_graph_export_cmd(st, &cmd, &link)) {
                const uint8_t threshold = interp.quiet_level;
                interp.quiet_level = 5;
                rc = cmd_exec_expanded(cmd.c_str(), 0, 0);
                interp.quiet_level = threshold;
                if (rc == 0 && link.empty()) rc = 198;
            }
            if (rc == 0) {
                out_write(link);
            } else {
                set_error(st, rc,
                          "{err}{bf:dd_graph} tag failed to export graph {bf:" + kmcl_escape(st->graph_name) + "}");
            }
        }
        if (st->error_code && st->continue_after_error) out_write(line.substr(pos, *end - pos) + "\n");
    }
    if (st->error_code) {
        if (!st->continue_after_error) return -1;
        dyndoc_report_error(st, nullptr);
        interp.cmdline[0] = '\0';
    }
    return 0;
}

}  // namespace

int dyndoc_inline_tags(const std::string &line, dd_state *st)
{
    // The tags one after the other, the text between them written.
    size_t from = 0;
    bool any = false;
    for (;;) {
        const std::string rest = line.substr(from);
        size_t end = 0;
        if (one_inline_tag(rest, st, &end) < 0) {
            if (st->error_code && !st->continue_after_error) return -1;
            if (!any) return -1;
            out_write(rest);
            return 0;
        }
        any = true;
        from += end;
        if (from >= line.size()) return 0;
    }
}

namespace {
bool own_code_element(const dd_state *doc) { return !(doc && doc->mode == DD_BLOCK_DO && doc->html); }
}  // namespace

void dyndoc_html_command_begin(const dd_state *doc)
{
    docs_new_graphs_start();
    if (own_code_element(doc)) out_write("<pre><code>");
}

void dyndoc_html_command_end(const dd_state *doc)
{
    const bool own = own_code_element(doc);
    if (own) out_write("</code></pre>");
    if (docs_new_graphs().empty()) {
        docs_new_graphs_stop();
        // Inside the block's code element the output's own line end is
        // the command's last.
        if (own) out_write("\n");
        return;
    }
    dd_emit_graph_img();
    docs_new_graphs_stop();
    out_write("<br><br>\n");
}

void dyndoc_copy_include(dd_state *st, const std::string &file)
{
    std::string name = file;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    char path[PATH_BUF_SIZE];
    std::snprintf(path, sizeof path, "%s", name.c_str());
    // The messages quote the name as the document wrote it.
    const std::string shown = kmcl_escape(name);
    // The file is copied whole: what is no regular file (a FIFO, a device,
    // a folder), which could hold the copy without end, is refused, and
    // the open never waits. A file that opens but was refused is such a one.
    const std::string irregular = "{err}tag {bf:dd_include}: not a regular file: {bf:" + shown + "}";
    int fd = file_open(path, FOPEN_QUIET | FOPEN_REGULAR);
    // The entry looked at is the one the open named: a quote that begins
    // the name is part of it there, and file_local_path drops one such.
    std::string local;
    const std::string opened = path[0] == '"' ? "\"" + std::string(path) : std::string(path);
    if (fd < 0 && file_local_path(opened.c_str(), &local) && plat_file_opens(local.c_str())) {
        set_error(st, 601, irregular);
        return;
    }
    if (fd < 0) {
        const size_t slash = name.find_last_of('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        char found[PATH_BUF_SIZE];
        if (!adopath_find(base.c_str(), nullptr, 1, found)) {
            set_error(st, 601, "{err}tag {bf:dd_include} failed to find file {bf:" + shown + "}");
            return;
        }
        fd = file_open(found, FOPEN_QUIET | FOPEN_REGULAR);
        if (fd < 0) {
            set_error(st, 601,
                      plat_file_opens(found) ? irregular
                                             : "{err}tag {bf:dd_include} failed to open file {bf:" + shown + "}");
            return;
        }
    }
    // Every byte read is copied, zero bytes included. The reading routine
    // notices Break, the line bound of the document reader holds a line
    // without end, and the first failed write of the output ends the copy.
    const size_t cap = interp.line_cap > 0 ? static_cast<size_t>(interp.line_cap) : 4096;
    size_t line = 0;
    char chunk[512];
    for (;;) {
        ssize_t got = 0;
        while (got < 511) {
            const long k = plat_read_stoppable(fd, chunk + got, static_cast<unsigned long>(511 - got), win_break_now);
            if (k == -2) {
                file_close(fd);
                read_fault(st, 1);
                return;
            }
            if (k < 0) {
                file_close(fd);
                set_error(st, 601, "{err}tag {bf:dd_include} failed to open file {bf:" + shown + "}");
                return;
            }
            if (k == 0) break;
            got += k;
        }
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            line = chunk[i] == '\n' ? 0 : line + 1;
            if (line + 1 >= cap) {
                file_close(fd);
                error_line("input too long");
                read_fault(st, 1000);
                return;
            }
        }
        if (out_write(std::string(chunk, static_cast<size_t>(got))) != 0) {
            file_close(fd);
            error_line("file I/O error on write");
            read_fault(st, 693);
            return;
        }
        if (got < 511) break;
    }
    file_close(fd);
}

void dyndoc_process_line(void *source, int flag, int a, int b, dd_state *doc)
{
    (void)flag;
    (void)a;
    (void)b;
    static unsigned calls = 0;
    if (calls++ % 2 == 0) win_poll_now();
    auto *reader = static_cast<textfile_reader *>(source);
    if (interp.cmdline) interp.cmdline[0] = '\0';
    if (!doc || !reader || !interp.cmdline) {
        interp.end_of_input = 1;
        return;
    }
    const uint8_t saved_level = interp.output_level;
    interp.output_level = 2;
    if (doc->mode == DD_BLOCK_DO) {
        block_command(doc);
        interp.output_level = saved_level;
        if (ksettings.batch_mode && saved_level >= interp.quiet_level && interp.results_stream)
            kmcl_flush(interp.results_stream);
        return;
    }
    std::string raw;
    const int got = read_raw_line(reader, doc, &raw);
    if (got <= 0) {
        interp.end_of_input = 1;
        interp.output_level = saved_level;
        return;
    }
    const std::string line = strip_line_end(raw);
    if (doc->mode == DD_BLOCK_IGNORE) {
        if (has(line, "dd_ign") && dd_is_end_ignore(line) == 0) doc->mode = DD_BLOCK_TEXT;
        else out_write(raw);
    } else if (doc->mode == DD_BLOCK_SKIP) {
        if (has(line, "dd_skip_else") && doc->skip_state == 1 && dd_is_skip_else(line) == 0) {
            doc->skip_state = 2;
            doc->mode = DD_BLOCK_TEXT;
        } else if (has(line, "dd_skip_end") && dd_is_skip_end(line) == 0) {
            doc->skip_state = 0;
            doc->mode = DD_BLOCK_TEXT;
        }
    } else {
        text_line(doc, raw);
    }
    // A tag's command ran through the command buffer: nothing is left for
    // the runner.
    interp.cmdline[0] = '\0';
    interp.output_level = saved_level;
}
