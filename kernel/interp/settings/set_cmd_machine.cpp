// set maxvar, set memory, set processors and set graph_renderer.
#include "kernel/interp/settings/set_cmd_machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/interp/settings/startup_memory.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

constexpr uint8_t LEVEL_TEXT = 1;

void text_kmcl(const std::string &s)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl(s.c_str());
}

// A number in the display format %20.0gc without its leading blanks.
std::string big_number(double x)
{
    std::string s = dfmt_number("%20.0gc", x, 0);
    size_t i = s.find_first_not_of(' ');
    return i == std::string::npos ? s : s.substr(i);
}

void processors_report(int current)
{
    char buf[200];
    std::string s = "{p 4 4 2}\n";
    std::snprintf(buf, sizeof buf, "The maximum number of processors or cores being used is {res:%d}.\n", current);
    s += buf;
    std::snprintf(buf, sizeof buf, "It can be set to any number between {res:1} and {res:%d}.\n", par_processors_max());
    s += buf;
    s += "{p_end}\n";
    text_kmcl(s);
}

}  // namespace

bool direct2d_available() { return settings_d2d_load() >= 0; }

int set_matrix_objects_exist()
{
    // The stripe and annex kinds, and the kinds of the matrix bodies
    // themselves in this store (estimation 5, global 9, r() 22, e() 27 and
    // the pending return() matrices): a matrix whose stripes are still the
    // default ones has no stripe object, and must stop the change too.
    static const int ranges[][2] = {
        {5, 5}, {9, 11}, {22, 24}, {27, 29}, {49, 56}, {60, 60}, {965, 2168}, {2771, 5178},
        {NOBJ_RETURN_MATRIX, NOBJ_RETURN_MATRIX + 63}, {5435, 5690}, {5721, 5760},
    };
    char name[200];
    for (const auto &r : ranges) {
        int kind = -1;
        if (nobj_first_of_kind(r[0], name, &kind) && kind >= r[0] && kind <= r[1])
            return 1;
    }
    return 0;
}

int set_maxvar()
{
    dsa_store *s = dsa_sys.cur;
    if (s && (s->K != 0 || s->_No_ != 0))
        return err_report(4);
    if (set_matrix_objects_exist()) {
        err_print("no; Korva matrices have not been cleared\n");
        err_print("(type -clear matrix- to clear Korva matrices)\n");
        return 4;
    }
    if (settings_kavu_running()) {
        err_print("no; Kavu is running\n");
        return 4;
    }
    if (settings_kavu_holds_objects()) {
        err_print("no; Kavu has not been cleared\n");
        err_print("(type -clear kavu- to clear Kavu)\n");
        return 4;
    }
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*t)
        return err_report(198);
    if (int_text_check(t) != 0)
        return err_found_where_expected(t, true, "number", false);
    long long v = std::strtoll(t, nullptr, 10);
    uint8_t perm = 0;
    if (int rc = set_opt_perm(&perm))
        return rc;
    // The edition bounds the range (the smallest edition's maxvar is fixed).
    const int lo = edition::maxvar_min, hi = edition::maxvar_max;
    const int factory = 5000 < hi ? 5000 : hi;
    if (v >= lo && v <= hi) {
        // Also for the limit in force: r() is cleared and the programs and
        // classes are discarded before the unchanged limit returns at once.
        if (maxvar_change((int32_t)v) != 0)
            return err_report(909);
        if (perm) {
            char buf[24];
            std::snprintf(buf, sizeof buf, "%d", (int)v);
            if (int rc = set_record("mem_se_w", "maxvar", buf))
                return rc;
            text_kmcl("({cmd:set maxvar} preference recorded)\n");
        }
        disp_newline();
        return 0;
    }
    std::string m = "{p 0 4 2}\n{bf:maxvar} must be between\n";
    m += big_number(lo) + " and " + big_number(hi) + "{break}\n";
    m += "{bf:maxvar} specifies the maximum number of variables\n";
    m += "allowed in your data; see help {help memory}.\n";
    m += "{bf:maxvar} is currently set to\n" + big_number(ksettings.maxvar) + ".\n";
    m += "When Korva ships from the factory, {bf:maxvar} is set to\n" + big_number(factory) + ".\n";
    m += "Increasing {bf:maxvar} allows you to have more variables,\n";
    m += "but increases Korva's memory usage slightly.\n{p_end}\n";
    err_print_kmcl(m);
    return 198;
}

int set_memory()
{
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*t)
        return err_report(198);
    bool relative = false;
    if (std::strcmp(t, "+") == 0 || std::strcmp(t, "-") == 0) {
        relative = true;
        t = tok_next(&interp.parse, SET_SEP_FULL);
        if (!*t)
            return err_report(198);
    }
    std::string amount = t;
    unsigned long long unit = 1024;
    switch (amount.back()) {
    case 'b': case 'B': unit = 1; amount.pop_back(); break;
    case 'k': case 'K': unit = 1024; amount.pop_back(); break;
    case 'm': case 'M': unit = 1ULL << 20; amount.pop_back(); break;
    case 'g': case 'G': unit = 1ULL << 30; amount.pop_back(); break;
    default: break;
    }
    if (int_text_check(amount.c_str()) != 0) {
        char buf[PARSE_TOKEN_SIZE + 64];
        std::snprintf(buf, sizeof buf, err_msg_entry(65), amount.c_str(), "integer");
        err_print(buf);
        return 198;
    }
    errno = 0;
    unsigned long long n = std::strtoull(amount.c_str(), nullptr, 10);
    if (amount.find('-') != std::string::npos || n == 0)
        return err_report(198);
    if (errno == ERANGE)
        return err_report(912);
    unsigned __int128 product = (unsigned __int128)n * unit;
    if (!relative ? product > ((unsigned __int128)1 << 64) : product > (unsigned __int128)INT64_MAX)
        return err_report(912);
    uint8_t perm = 0;  // accepted; the setting is not kept at all
    if (int rc = set_opt_perm(&perm))
        return rc;
    if (interp.version >= 1200)
        text_kmcl("{bf:set memory} ignored.\n{p 4 4 2}\nMemory no longer\nneeds to be set in modern Korvas;\n"
                  "memory adjustments are performed on the fly\nautomatically.\n{p_end}\n");
    return 0;
}

int set_processors()
{
    const char *t = tok_next(&interp.parse, SET_SEP_NUM);
    const int current = par_processors();
    if (!*t) {
        processors_report(current);
        return 0;
    }
    if (int_text_check(t) != 0)
        return err_found_where_expected(t, true, "number", false);
    long long v = std::strtoll(t, nullptr, 10);
    if (int rc = set_rest_empty())
        return rc;
    if (v == current) {
        processors_report(current);
        return 0;
    }
    const int max = par_processors_max();
    char buf[200];
    if (v < 1 || v > max) {
        std::string s = "{bf:set processors} ignored.\n";
        std::snprintf(buf, sizeof buf,
                      "The maximum number of processors or cores being used is still {res:%d}.\n", current);
        s += buf;
        s += "{p 0 4 2}\n";
        std::snprintf(buf, sizeof buf,
                      "The maximum number of {bf:processors} must be between {res:1} and {res:%d}.\n", max);
        s += buf;
        s += "{p_end}\n";
        err_print_kmcl(s);
        return 198;
    }
    // The setting, its working copies and the more-than-two flag follow
    // from one call; the runtime uses the new count from its next region.
    par_set_processors((int32_t)v);
#if KORVA_PARALLEL
    omp_set_num_threads((int)v);
#endif
    std::string s = "{p 4 4 2}\n";
    std::snprintf(buf, sizeof buf,
                  "The maximum number of processors or cores being used is changed from {res:%d} to {res:%d}.\n",
                  current, (int)v);
    s += buf;
    std::snprintf(buf, sizeof buf, "It can be set to any number between {res:1} and {res:%d}\n", max);
    s += buf;
    s += "{p_end}\n";
    text_kmcl(s);
    return 0;
}

int set_graph_renderer()
{
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    int choice;
    if (std::strcmp(t, "default") == 0) {
        set_shared.direct2d_usable = direct2d_available() ? 1 : 0;
        choice = set_shared.direct2d_usable ? 2 : 1;
    } else if (std::strcmp(t, "gdi") == 0) {
        choice = 0;
    } else if (std::strcmp(t, "gdiplus") == 0) {
        choice = 1;
    } else if (std::strcmp(t, "direct2d") == 0) {
        if (!direct2d_available()) {
            err_print_kmcl("({cmd:set graph_renderer direct2d} is not supported on this version of Microsoft Windows)\n");
            return 0;
        }
        choice = 2;
    } else {
        err_print("default, direct2d, gdiplus, or gdi required\n");
        return 198;
    }
    return set_keep_value("graph_renderer", &set_shared.graph_renderer, choice);
}
