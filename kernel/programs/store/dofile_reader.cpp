// The do-file command reader, the command prompt and the profiler record.
#include "kernel/programs/store/dofile_reader.h"

#include "kernel/interp/flow/dd_tags.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/break_poll.h"

dofile_progress_state dofile_progress;

namespace {

constexpr size_t ECHO_FLUSH = 500;
// Characters read between two looks at Break within one command: a
// command may be long, and characters the reader drops (control bytes)
// make no command at all. Break is also looked at before each command.
constexpr unsigned BREAK_EVERY = 1u << 16;

// The state of one call: one logical command.
struct reader {
    char *buf;
    int64_t size;
    int delimit;
    bool echo;
    std::string *echo_to = nullptr;  // the echo is held back here
    int64_t n = 0;              // bytes stored
    int block = 0;              // block-comment depth
    bool block_just_opened = false;
    bool line_comment = false;
    bool triple = false;        // the line comment began with three slashes
    int comment_chars = 0;      // characters of the line comment so far
    bool in_quotes = false;
    int compound = 0;           // compound-quote depth
    char prev1 = 0, prev2 = 0;  // the previous two characters
    int column = 0;             // column of the physical line
    bool nonblank = false;      // a non-blank character has been stored
    char first = 0;             // the first non-blank character stored
    std::string echo_buf;       // raw text of the current physical line
    bool continued = false;     // the current physical line continues the command
    bool echoed_any = false;    // something of the command has been echoed
    bool overflow = false;      // the command outgrew the buffer: it is read
                                // to its end and refused whole
};

// Echo text, or a line end when text is null, in the command style. An
// echoed command counts toward no page of the "more" pause.
void echo_show(const char *text)
{
    uint8_t saved = interp.output_level;
    interp.output_level = 4;
    kmcl_more_restart(interp.current_stream);
    if (text)
        disp_text(text);
    else
        disp_newline();
    kmcl_more_restart(interp.current_stream);
    interp.output_level = saved;
}

void echo_write(reader &r, const std::string &text)
{
    if (!r.echo || text.empty())
        return;
    if (r.echo_to)
        r.echo_to->append(text);
    else
        echo_show(text.c_str());
}

void echo_newline(reader &r)
{
    if (!r.echo)
        return;
    if (r.echo_to)
        r.echo_to->push_back('\n');
    else
        echo_show(nullptr);
}

void echo_char(reader &r, char c)
{
    if (r.echo_buf.empty() && r.continued && !r.echoed_any) {
        // nothing of the command shows yet: no continuation prefix
        r.continued = false;
    }
    if (r.echo_buf.empty() && r.continued)
        r.echo_buf = "> ";
    r.echo_buf.push_back(c);
    if (r.echo_buf.size() > ECHO_FLUSH) {
        echo_write(r, r.echo_buf);
        r.echo_buf.clear();
        r.echoed_any = true;
        r.continued = false;  // the rest of this physical line needs no prefix
    }
}

// An echo held back is shown before a message of the reader, so that the
// message follows the lines it is about.
void echo_release(reader &r)
{
    if (!r.echo_to)
        return;
    dofile_echo_show(*r.echo_to);
    r.echo_to->clear();
}

// Ends the echo of the command: what is left of the line and a line end.
void echo_end(reader &r)
{
    echo_write(r, r.echo_buf);
    r.echo_buf.clear();
    echo_newline(r);
}

// A line end inside a command that goes on: the line is echoed and the
// next physical line shows with "> ".
void echo_line_break(reader &r)
{
    if (r.echo_buf.empty() && !r.echoed_any && !r.nonblank) {
        // the rest of a line after a ";" that ended the previous command
        return;
    }
    echo_write(r, r.echo_buf);
    r.echo_buf.clear();
    echo_newline(r);
    r.echoed_any = true;
    r.continued = true;
}

void store(reader &r, char c)
{
    if (r.overflow)
        return;
    if (r.n + 1 >= r.size) {
        // What was read shows; the rest of the command is read without an
        // echo, so that its tail is never taken for a command of its own.
        r.overflow = true;
        echo_write(r, r.echo_buf);
        r.echo_buf.clear();
        echo_newline(r);
        r.echo = false;
        return;
    }
    r.buf[r.n++] = c;
    if (c != ' ') {
        if (!r.nonblank)
            r.first = c;
        r.nonblank = true;
    }
}

// Takes back the last stored byte (the first character of a comment marker).
void unstore(reader &r)
{
    if (r.n > 0)
        --r.n;
    r.nonblank = false;
    r.first = 0;
    for (int64_t i = 0; i < r.n; ++i)
        if (r.buf[i] != ' ') {
            if (!r.nonblank)
                r.first = r.buf[i];
            r.nonblank = true;
        }
}

bool at_command_start_before_slash(const reader &r)
{
    // The first "/" has been stored; everything before it is blank.
    for (int64_t i = 0; i + 1 < r.n; ++i)
        if (r.buf[i] != ' ')
            return false;
    return true;
}

enum step { GO_ON, COMMAND_DONE };

// One line end of the source.
step line_end(reader &r)
{
    r.column = 0;
    r.prev2 = r.prev1;
    r.prev1 = '\n';
    if (r.block > 0) {
        echo_line_break(r);
        return GO_ON;
    }
    if (r.line_comment) {
        bool continues = r.triple && r.delimit == 0;
        r.line_comment = false;
        r.triple = false;
        if (continues) {
            echo_line_break(r);
            return GO_ON;
        }
        if (r.delimit == 0)
            return COMMAND_DONE;
    }
    if (r.delimit == 0)
        return COMMAND_DONE;
    if (r.nonblank && r.first == '#')
        return COMMAND_DONE;
    if (r.nonblank)
        store(r, ' ');
    echo_line_break(r);
    return GO_ON;
}

// One filtered character other than a line end.
step character(reader &r, char c)
{
    ++r.column;
    char p1 = r.prev1, p2 = r.prev2;
    r.prev2 = r.prev1;
    r.prev1 = c;

    if (r.line_comment) {
        ++r.comment_chars;
        if (r.comment_chars == 1 && c == '/')
            r.triple = true;
        echo_char(r, c);
        return GO_ON;
    }
    if (r.block > 0) {
        echo_char(r, c);
        if (c == '*' && p1 == '/' && !r.block_just_opened) {
            ++r.block;
            r.block_just_opened = true;
            return GO_ON;
        }
        if (c == '/' && p1 == '*' && !r.block_just_opened) {
            --r.block;
            // the closing slash must not start a new marker
            r.prev1 = 0;
        }
        r.block_just_opened = false;
        return GO_ON;
    }
    if (r.compound > 0) {
        if (c == ';' && r.delimit != 0) {
            echo_char(r, c);
            return COMMAND_DONE;
        }
        if (c == '"' && p1 == '`')
            ++r.compound;
        else if (c == '\'' && p1 == '"')
            --r.compound;
        store(r, c);
        echo_char(r, c);
        return GO_ON;
    }
    if (!r.in_quotes) {
        if (c == '"' && p1 == '`') {
            ++r.compound;
            store(r, c);
            echo_char(r, c);
            return GO_ON;
        }
        if (c == '*' && p1 == '/') {
            unstore(r);
            r.block = 1;
            r.block_just_opened = true;
            echo_char(r, c);
            return GO_ON;
        }
        if (c == '/' && p1 == '/' && (p2 == ' ' || p2 == '\n' || at_command_start_before_slash(r))) {
            unstore(r);
            r.line_comment = true;
            r.triple = false;
            r.comment_chars = 0;
            echo_char(r, c);
            return GO_ON;
        }
        if (c == ';' && r.delimit != 0) {
            echo_char(r, c);
            return COMMAND_DONE;
        }
    }
    if (c == '"')
        r.in_quotes = !r.in_quotes;
    store(r, c);
    echo_char(r, c);
    return GO_ON;
}

void progress_count(const dofile_source *source)
{
    if (!ksettings.batch_noninteractive || !dofile_progress.outermost ||
        source->self != dofile_progress.outermost || dofile_progress.size <= 0)
        return;
    ++dofile_progress.count;
    int32_t pct = (int32_t)(dofile_progress.count * 100 / dofile_progress.size);
    if (pct != dofile_progress.last_percent) {
        dofile_progress.last_percent = pct;
        char title[32];
        std::snprintf(title, sizeof title, "%d%% complete", pct);
        // The main window's title; a terminal shows no titles.
        dofile_progress.title = title;
        host_set_title(title);
    }
}

void error_text(const char *text)
{
    uint8_t saved = interp.output_level;
    interp.output_level = 3;
    disp_text(text);
    interp.output_level = saved;
}

}  // namespace

void dofile_progress_begin(const void *reader, int64_t size)
{
    dofile_progress.outermost = reader;
    dofile_progress.size = size;
    dofile_progress.count = 0;
    dofile_progress.last_percent = -1;
    dofile_progress.title.clear();
}

int dofile_gui_read(char *buf, dofile_source *source, int64_t size, int delimit_mode, int *end_flag)
{
    *end_flag = 0;
    if (size <= 0 || !buf)
        return 0;
    buf[0] = '\0';
    reader r;
    r.buf = buf;
    r.size = size;
    r.delimit = delimit_mode;
    r.echo = source->echo != 0;
    r.echo_to = source->echo_to;
    bool at_line_start = true;
    int pending_blanks = 0;
    unsigned to_poll = BREAK_EVERY;
    // A desktop's Break arrives with its events: they are pumped now and
    // then (win_poll counts the calls).
    win_poll(winpoll.pollrate[0]);

    for (;;) {
        int c;
        int status = 0;
        if (to_poll == BREAK_EVERY || to_poll == 0) {
            if (to_poll == 0)
                win_poll_now();
            to_poll = BREAK_EVERY;
            if (win_break_now()) {
                // The caller sees the Break flag: the file ends here.
                echo_release(r);
                if (source->dyndoc)
                    source->fault = 1;
                buf[0] = '\0';
                *end_flag = 1;
                return 0;
            }
        }
        --to_poll;
        if (pending_blanks > 0) {
            --pending_blanks;
            c = ' ';
        } else {
            c = source->read(source->self, &status);
            if (status == -1) {
                if (at_line_start && r.overflow) {
                    buf[0] = '\0';
                    source->fault = 1000;
                    return 0;
                }
                if (at_line_start) {
                    if (!r.echo_buf.empty())
                        echo_end(r);
                    buf[0] = '\0';
                    *end_flag = 1;
                    return 0;
                }
                c = '\n';
            } else if (status < 0) {
                if (status == -2) {
                    echo_release(r);
                    error_text("unexpected end of do-file\n");
                    if (source->dyndoc)
                        source->fault = 691;
                }
                buf[0] = '\0';
                *end_flag = 1;
                return 0;
            } else {
                progress_count(source);
            }
        }
        unsigned char u = (unsigned char)c;
        if (u == '\t') {
            pending_blanks = 8 - (r.column % 8);
            continue;
        }
        if (u == '\r')
            u = '\n';
        if (u != '\n' && (u < 32 || u == 255))
            continue;

        // A dynamic document or dialog stops at once; a do-file's command
        // is read to its end and refused (below).
        if (source->dyndoc && r.n + 1 >= size) {
            echo_write(r, r.echo_buf);
            r.echo_buf.clear();
            echo_newline(r);
            echo_release(r);
            error_text("input too long\n");
            if (source->dyndoc)
                source->fault = 1000;
            buf[0] = '\0';
            *end_flag = 1;
            return 0;
        }

        step s;
        if (u == '\n') {
            at_line_start = true;
            s = line_end(r);
        } else {
            at_line_start = false;
            s = character(r, (char)u);
        }
        if (s == COMMAND_DONE && r.overflow) {
            buf[0] = '\0';
            source->fault = 1000;
            return 0;
        }
        if (s == COMMAND_DONE) {
            buf[r.n] = '\0';
            if (source->dyndoc && !dd_tag_body(buf).empty()) {
                // A dynamic tag only ends the output line.
                r.echo_buf.clear();
                echo_newline(r);
            } else {
                echo_end(r);
            }
            return (int)r.n;
        }
    }
}

void dofile_echo_show(const std::string &echo)
{
    size_t from = 0;
    while (from < echo.size()) {
        const size_t nl = echo.find('\n', from);
        const size_t end = nl == std::string::npos ? echo.size() : nl;
        if (end > from)
            echo_show(echo.substr(from, end - from).c_str());
        if (nl == std::string::npos)
            break;
        echo_show(nullptr);
        from = nl + 1;
    }
}

int echo_command_line(int blank_line)
{
    if (4 < interp.quiet_level)
        return 0;
    uint8_t saved = interp.output_level;
    interp.output_level = 4;
    if (blank_line)
        disp_newline();
    if (line_input.beep)
        host_beep();
    kmcl_stream *s = interp.current_stream;
    disp_set_style();
    if (s) {
        if (s->style & (KMCL_ST_BOLD | KMCL_ST_ITALIC))
            disp_kmcl("{sf}");
        if (s->style & KMCL_ST_UL)
            disp_kmcl("{ul off}");
    }
    disp_kmcl(line_input.prompt);
    if (s)
        kmcl_flush(s);
    interp.output_level = saved;
    window_title_update(0);
    return 0;
}

namespace {

// The member object name of a profiler object, made (of class null) when
// it is missing; null on failure.
cls_item *profile_member(cls_item *object, const char *name)
{
    cls_item *m = cls_follow_quiet(cls_member(object, name));
    if (!m && cls_add_object_member_null(object, name, &m) != 0)
        return nullptr;
    return cls_kind_of(m) == CLS_CLASS ? m : nullptr;
}

// Adds x to the double member name (made with x when missing).
int profile_add(cls_item *object, const char *name, double x)
{
    cls_item *m = cls_member(object, name);
    if (!m)
        return cls_add_double_member(object, name, x);
    return cls_set_double(m, cls_get_double(m) + x);
}

}  // namespace

int profiler_record(const char *scope, double seconds, int count)
{
    if (!scope || !*scope || !interp.from_program || std::strcmp(scope, "profiler") == 0)
        return 0;
    cls_item *profile = cls_follow_quiet(cls_global("__profile"));
    if (cls_kind_of(profile) != CLS_CLASS)
        return err_report(4050);
    cls_item *file = profile_member(profile, scope);
    if (!file)
        return err_report(4050);
    char name[131];
    std::snprintf(name, sizeof name, "P%.128s", interp.program_name);
    cls_item *prog = profile_member(file, name);
    if (!prog)
        return err_report(4050);
    if (profile_add(prog, "t", seconds) || profile_add(prog, "n", count ? 1 : 0))
        return err_report(4050);
    return 0;
}
