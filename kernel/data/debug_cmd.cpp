// debug.
#include "kernel/data/debug_cmd.h"

#include <sys/types.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/programs/cls/cls_cmd.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/startup_memory.h"
#include "kernel/interp/flow/version_cmd.h"
#include "kernel/data/data_hooks.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/clock.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr size_t TRIAL_BYTES = 12808;

// fmt has to take a string and then a long long, in that order, since both are passed whatever it
// holds. The text is cut at 127 bytes, and the newline is added afterwards so that a cut line
// still ends.
void line(const char *fmt, const char *name, long long a)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, name, a);
    disp_text_at(LEVEL_TEXT, std::string(buf) + "\n");
}

// The callers pass the size of a type and then the size of a variable of that type.
void line2(const char *name, long long a, long long b)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%20s = %lld %lld", name, a, b);
    disp_text_at(LEVEL_TEXT, std::string(buf) + "\n");
}

void text(const std::string &s) { disp_text_at(LEVEL_TEXT, s); }

// Like the other sections, returns nonzero to stop cmd_debug from going on, and 0 once its lines
// are out.
int basics()
{
    if (debug_section_head("Basics")) return interp.break_flag;
    line("%20s = %lld", "version", VERSION_RELEASE);
    line("%20s = %lld", "lastest", interp.last_rc);
    line("%20s = %lld", "sysclock", (long long)plat_clock_ms());
    line("%20s = %lld", "break", interp.break_flag ? 1 : 0);
    char buf[128];
    std::snprintf(buf, sizeof buf, "pollrate=%d  polltime=%u\n", winpoll.pollrate[0], winpoll.polltime);
    text(buf);
    struct utsname u {};
    // When uname fails the line is left out and the section still succeeds.
    if (uname(&u) == 0) text(std::string("Running on Linux ") + u.release + " (" + u.machine + ")\n");
    return 0;
}

int memory()
{
    if (debug_section_head("Memory")) return interp.break_flag;
    char buf[160];
    std::snprintf(buf, sizeof buf, "maxmaxvar=%d\n", MAXVAR_MAX);
    text(buf);
    std::snprintf(buf, sizeof buf, "conslen=%llu macrolen=%llu\n", (unsigned long long)interp.line_cap,
                  (unsigned long long)mac_capacity());
    text(buf);
    memory_table_dump();
    text("\n");
    // These counts come from the mirror in dsa_sys and not through dsa_sys.cur, so this needs no
    // current store.
    std::snprintf(buf, sizeof buf, "nvar %u nobs %llu\n", dsa_sys.mirror.K, (unsigned long long)dsa_sys.mirror.N);
    text(buf);
    // A trial allocation that the memory layer must grant and take back.
    void *volatile trial = std::malloc(TRIAL_BYTES);
    // The volatile pointer has to be stored and read back, which keeps the malloc and free pair
    // from being dropped as unused.
    std::free(trial);
    std::snprintf(buf, sizeof buf, "matsize=%d\n", ksettings.matsize);
    text(buf);
    return 0;
}

int retvals()
{
    if (debug_section_head("Retvals")) return interp.break_flag;
    const result_fast_array &r = results.r_fast;
    char buf[256];
    std::snprintf(buf, sizeof buf, "retval_flag = %d  local_retval_n = %d\n", r.flags, r.count);
    text(buf);
    // The second bound keeps i below RESULT_FAST_SLOTS whatever count says.
    for (int i = 0; i < r.count && i < RESULT_FAST_SLOTS; ++i) {
        std::snprintf(buf, sizeof buf, "%d. (%d)  |%s| %18.0g\n", i, r.slot[i].attr, r.slot[i].name,
                      r.slot[i].value);
        // A nonzero return from the display ends the listing at this entry, so a long list can be
        // interrupted.
        if (disp_text_at(LEVEL_TEXT, buf)) return interp.break_flag;
    }
    return 0;
}

// Options are read before the heading is printed, so a syntax error returns its code without
// leaving an empty section on the screen.
int class_section()
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    const bool top = opt_switch(&tok, sc, "top", 3, 0) != 0;
    const bool summary = opt_switch(&tok, sc, "summary", 3, 0) != 0;
    const int type = opt_int_arg(&tok, sc, "type", 4, 0);
    // Has to follow the three lookups above: what they have not taken by now counts as an unknown
    // option.
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (debug_section_head("Class")) return interp.break_flag;
    cls_summary_dump(top, summary, type);
    return 0;
}

}  // namespace

int debug_section_head(const char *title)
{
    const size_t n = std::strlen(title);
    // Dashes, a space and the title fill 79 columns: "Basics" has 6 letters and gets 72 dashes. A
    // title over 78 bytes gets 8, because the unsigned subtraction would wrap to a huge count.
    const size_t dashes = n > 78 ? 8 : 78 - n;
    text("\n");
    disp_text_at(LEVEL_RESULT, std::string(dashes, '-') + " " + title);
    return disp_text_at(LEVEL_TEXT, "\n");
}

int debug_sizes()
{
    if (debug_section_head("Sizes")) return 0;
    // A fixed figure, not one measured at run time.
    line("%20s = %lld", "BYTEORDER", 2);
    text("\n");
    line("%20s = %lld", "sizeof(char)", (long long)sizeof(char));
    short int si = 0;
    int ii = 0;
    long li = 0;
    float fi = 0;
    double di = 0;
    char *pi = nullptr;
    // From here the type and a variable of it are measured side by side; the two figures on a line
    // are equal.
    line2("sizeof(short int)", (long long)sizeof(short int), (long long)sizeof si);
    line2("sizeof(int)", (long long)sizeof(int), (long long)sizeof ii);
    line2("sizeof(long)", (long long)sizeof(long), (long long)sizeof li);
    line2("sizeof(float)", (long long)sizeof(float), (long long)sizeof fi);
    line2("sizeof(double)", (long long)sizeof(double), (long long)sizeof di);
    line2("sizeof(char *)", (long long)sizeof(char *), (long long)sizeof pi);
    text("\n");
    line("%20s = %lld", "sizeof(boolean)", (long long)sizeof(bool));
    line("%20s = %lld", "sizeof(UByte)", (long long)sizeof(uint8_t));
    line("%20s = %lld", "sizeof(SByte)", (long long)sizeof(int8_t));
    line("%20s = %lld", "sizeof(Int2)", (long long)sizeof(int16_t));
    line("%20s = %lld", "sizeof(UInt2)", (long long)sizeof(uint16_t));
    line("%20s = %lld", "sizeof(Int4)", (long long)sizeof(int32_t));
    line("%20s = %lld", "sizeof(UInt4)", (long long)sizeof(uint32_t));
    line("%20s = %lld", "sizeof(Int)", (long long)sizeof(int));
    line("%20s = %lld", "sizeof(Pint)", (long long)sizeof(intptr_t));
    line("%20s = %lld", "sizeof(UPint)", (long long)sizeof(uintptr_t));
    line("%20s = %lld", "sizeof(Float)", (long long)sizeof(float));
    line("%20s = %lld", "sizeof(Double)", (long long)sizeof(double));
    line("%20s = %lld", "sizeof(Filepos)", (long long)sizeof(off_t));
    return 0;
}

// Reads one word and runs the section of that name, or with "all" each section but class, in the
// order below. The first nonzero code ends the command. A word that names no section prints
// nothing and returns 0.
int cmd_debug(int)
{
    const std::string word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word.empty()) {
        disp_kmcl_at(LEVEL_TEXT, "{p}\nall basics sizes term memory map\nkavu\nobstest os retvals{break}\n"
                                 "only shown if specified:  class\n{p_end}\n");
        return 0;
    }
    // Handled ahead of "all" because it parses options of its own; "all" leaves it out.
    if (word == "class") return class_section();
    const bool all = word == "all";
    auto wants = [&](const char *name) { return all || word == name; };
    int rc = 0;
    // The && runs a section just when it is wanted; otherwise rc keeps the 0 of the sections
    // before it.
    if (wants("basics") && (rc = basics())) return rc;
    if (wants("sizes") && (rc = debug_sizes())) return rc;
    if (wants("term") && (rc = debug_section_head("Term"))) return rc;
    if (wants("memory") && (rc = memory())) return rc;
    if (wants("map")) {
        if (debug_section_head("Map")) return interp.break_flag;
        nobj_check();
        // The result of nobj_check is not used, so a Break during its listing is picked up from
        // the flag.
        if (interp.break_flag) return 1;
    }
    if (wants("obstest") && (rc = debug_section_head("Obstest"))) return rc;
    if (wants("os")) {
        if ((rc = debug_section_head("OS"))) return rc;
        // The address of a local variable shows roughly where the stack stands.
        int marker = 0;
        char buf[64];
        std::snprintf(buf, sizeof buf, "Stack pointer = %p\n", (void *)&marker);
        text(buf);
    }
    if (wants("retvals") && (rc = retvals())) return rc;
    if (wants("kavu")) {
        if ((rc = debug_section_head("Kavu"))) return rc;
        // Without the hook the section is just its heading.
        data_kavu_memory_dump();
    }
    return 0;
}
