// Program tracing. The first test of each routine is on plain flags, so
// that untraced execution costs a few comparisons per line.
#include "kernel/programs/store/trace.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "platform/clock.h"

// Echoes program lines, draws begin and end rules and reports elapsed times while tracing is on. A
// boundary call comes from the level outside the program, so the program's own slot in trace_times
// is the caller's level plus one: a start clears that slot, and the matching end reads it and adds
// the elapsed time to the caller's total. Each output path holds a text_output while it prints, so
// the traced program's own output level and quietness are back when the routine returns.
trace_state trace_times;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int32_t MICRO = 1000000;

// Both ends count: with base 1 and limit 3, levels 1, 2 and 3 are traced and level 4 is not.
bool level_traced(int level)
{
    return level >= setv.tracedepth_base && level <= setv.tracedepth;
}

// Output at the text level and style, shown even under quietly; the
// caller's level and quietness come back when it ends.
struct text_output {
    // These initializers run before the constructor body, so they save the caller's values before
    // the body overwrites them.
    uint8_t level = interp.output_level, quiet = interp.quiet_level;
    text_output()
    {
        interp.output_level = LEVEL_TEXT;
        interp.quiet_level = LEVEL_TEXT;
    }
    ~text_output()
    {
        interp.output_level = level;
        interp.quiet_level = quiet;
    }
};

bool alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void print_text(const char *p, size_t n)
{
    // The range points into a longer line and has no NUL of its own at p + n, hence the copy. An
    // empty range prints nothing.
    if (n)
        disp_text(std::string(p, n).c_str());
}

// The line with each occurrence of the highlight pattern in "{cmd:...}";
// with the word option only occurrences that stand alone.
void print_highlighted(const char *line, const std::string &pattern, bool word)
{
    // The pattern must not be empty; trace_print_line tests that before calling.
    const size_t m = pattern.size();
    const char *from = line;
    const char *p = line;
    while (*p) {
        if (*p != pattern[0] || std::strncmp(p, pattern.c_str(), m) != 0) {
            ++p;
            continue;
        }
        print_text(from, (size_t)(p - from));
        // With pattern reg, "reg x" stands alone but "regress" does not, because an alphanumeric
        // follows. Reading p[m] stays inside the string, since at worst it is the closing NUL.
        const bool alone = (p == line || !alnum(p[-1])) && !alnum(p[m]);
        if (!word || alone)
            disp_kmcl(("{cmd:" + pattern + "}").c_str());
        else
            print_text(p, m);
        // The search resumes after the whole match, printed either way, so overlapping occurrences
        // are not looked for: aa in aaa is found once.
        p += m;
        from = p;
    }
    print_text(from, (size_t)(p - from));
}

void time_now(int32_t out[2])
{
    plat_clock_us(&out[0], &out[1]);
}

}  // namespace

void trace_print_line(int expanded)
{
    // 1.
    if (!interp.trace || !setv.tracecode)
        return;
    const int level = interp.do_depth;
    if (!level_traced(level))
        return;
    // 2.
    text_output text;
    disp_set_style();
    // 3. and 4.
    if (perm_settings.tracenumber) {
        // Three blanks take the place of the two-digit level and its blank, so the substituted
        // line sits under the line as read.
        if (expanded) {
            disp_kmcl("   ");
        } else {
            char num[16];
            std::snprintf(num, sizeof num, "%02d ", level);
            disp_text(num);
        }
    }
    if (perm_settings.traceindent)
        disp_repeat_char(' ', 2 * level - 2);
    // 5. A line passed over shows a blank for its mark.
    disp_char(!interp.exec_switch ? ' ' : expanded ? '=' : '-');
    // 6.
    const char *line = interp.cmdline ? interp.cmdline : "";
    if (setv.tracehilite.empty())
        disp_text(line);
    else
        print_highlighted(line, setv.tracehilite, setv.tracehilite_word != 0);
    // 7.
    disp_newline();
    disp_flush();
}

char *trace_display_name(char *buf, size_t size, const char *scope, const char *name)
{
    if (!name)
        std::snprintf(buf, size, "READING");
    else if (scope && *scope)
        std::snprintf(buf, size, "%s.%s", scope, name);
    else
        std::snprintf(buf, size, "%s", name);
    return buf;
}

void trace_time_print(const int32_t slot[2])
{
    char text[40];
    std::snprintf(text, sizeof text, "%d.%06d", slot[0], slot[1]);
    disp_text(text);
}

void trace_time_level_clear(int level)
{
    if (level < 0 || level >= TRACE_LEVELS)
        return;
    // Start time and nested total are reset together, because an end reports both for the same
    // run.
    time_now(trace_times.start[level]);
    trace_times.accumulated[level][0] = trace_times.accumulated[level][1] = 0;
}

void trace_program_boundary(int end, const char *scope, const char *name)
{
    // 1.
    if (!interp.trace)
        return;
    const int level = interp.do_depth;
    char shown[300];
    trace_display_name(shown, sizeof shown, scope, name);

    // 2. Program times.
    if (setv.tracetime && level >= 0 && level <= 64) {
        // Times do not depend on the traced depth range, only on the level fitting the slots:
        // level 64 uses slot 65, the last one.
        if (!end) {
            trace_time_level_clear(level + 1);
        } else {
            int32_t now[2], took[2];
            time_now(now);
            const int32_t *from = trace_times.start[level + 1];
            took[0] = now[0] - from[0];
            took[1] = now[1] - from[1];
            // Borrows a second when the microseconds run backwards: from 10.900000 to 12.100000
            // gives 2 and -800000, which becomes 1.200000.
            if (took[1] < 0) {
                took[1] += MICRO;
                --took[0];
            }
            // The elapsed time goes to the caller's level, where it counts as time spent in
            // programs the caller ran.
            int32_t *sum = trace_times.accumulated[level];
            sum[0] += took[0];
            sum[1] += took[1];
            if (sum[1] > MICRO) {
                sum[1] -= MICRO;
                ++sum[0];
            }
            text_output text;
            disp_set_style();
            disp_text("+++TIME ");
            trace_time_print(took);
            disp_kmcl(" ");
            // The second figure is the part of the first that was spent in programs called by the
            // one now ending.
            trace_time_print(trace_times.accumulated[level + 1]);
            disp_kmcl(" ");
            disp_text(shown);
            disp_newline();
            disp_flush();
        }
    }

    // 3. to 7. The rule.
    if (!name || !*name || !setv.tracecode || !perm_settings.tracesep || !level_traced(level + 1))
        return;
    const std::string label = std::string(end ? " end " : " begin ") + shown + " ";
    // The program's lines run at level + 1 and are indented 2 * (level + 1) - 2, which equals 2 *
    // level, so the rule lines up with them.
    int indent = perm_settings.traceindent ? 2 * level : 0;
    if (perm_settings.tracenumber)
        indent += 3;
    // Three columns are kept for the closing rule. With a line size of 80, indent 5 and the
    // 11-character label " begin foo ", the first rule is 61 wide.
    int width = interp.linesize - indent - (int)label.size() - 3;
    if (width <= 0)
        width = 3;
    text_output text;
    disp_set_style();
    disp_repeat_char(' ', indent);
    char rule[32];
    std::snprintf(rule, sizeof rule, "{hline %d}", width);
    disp_kmcl(rule);
    disp_kmcl(label.c_str());
    disp_kmcl("{hline}\n");
    disp_flush();
}
