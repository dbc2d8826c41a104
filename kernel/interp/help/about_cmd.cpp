// about, the Unicode data folder and check, and digit grouping.
#include "kernel/interp/help/about_cmd.h"

#include <unicode/putil.h>
#include <unicode/uclean.h>
#include <unicode/udata.h>
#include <unicode/uloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/win_prefs.h"

namespace {
bool icu_dir_done = false;

bool meminfo(const char *key, unsigned long long &kb)
{
    std::ifstream in("/proc/meminfo");
    std::string k;
    unsigned long long v;
    std::string unit;
    while (in >> k >> v >> unit)
        if (k == key) {
            kb = v;
            return true;
        }
    return false;
}
}  // namespace

about_info about_read()
{
    about_info a;
    a.product = std::string("Korva/") + edition::name + " 15.1";
    a.edition = std::string(edition::name) + " edition";
    a.release = "Release 15.1 for Linux";
    a.revision = "Revision " __DATE__;
    a.memory_known = meminfo("MemTotal:", a.memory_total_kb) && a.memory_total_kb > 0;
    if (a.memory_known)
        meminfo("MemAvailable:", a.memory_available_kb);
    return a;
}

int cmd_about(int)
{
    const about_info a = about_read();
    interp.output_level = 1;
    disp_text("\n");
    disp_text((a.product + "\n").c_str());
    disp_text("\n");
    disp_text((a.release + "\n").c_str());
    disp_text("\n");
    disp_text((a.revision + "\n").c_str());
    disp_text("\n");
    if (a.memory_known) {
        char buf[64];
        disp_text("\n");
        const char *labels[2] = {"Total physical memory: ", "Available physical memory: "};
        unsigned long long vals[2] = {a.memory_total_kb, a.memory_available_kb};
        for (int i = 0; i < 2; ++i) {
            interp.output_level = 1;
            disp_text(labels[i]);
            std::snprintf(buf, sizeof buf, "%llu KB", vals[i]);
            int pad = 37 - (int)std::strlen(labels[i]) - (int)std::strlen(buf);
            std::string line = std::string(pad > 0 ? (size_t)pad : 0, ' ') + buf + "\n";
            interp.output_level = 0;
            disp_text(line.c_str());
        }
        interp.output_level = 1;
        disp_text("\n");
    }
    return 0;
}

void icu_data_dir_init()
{
    if (icu_dir_done)
        return;
    std::string base = sysdirs.korva;
    std::string dir = base.empty() ? "utilities"
                                   : base + (base.back() == '/' ? "" : "/") + "utilities";
    u_setDataDirectory(dir.c_str());
    icu_dir_done = true;
}

void icu_locale_init()
{
    char buf[201];
    winpref_get("icu", "locale_functions", "", buf, sizeof buf);
    if (ustr_copy_locale(buf) != 0) ustr_copy_locale("");
    if (function_locale[0] == 0) {
        const char *dflt = uloc_getDefault();
        if (ustr_copy_locale(dflt ? dflt : "") != 0) ustr_copy_locale("");
    }
}

bool icu_data_check()
{
    const char *dir = u_getDataDirectory();
    UErrorCode err = U_ZERO_ERROR;
    u_init(&err);
    if (U_SUCCESS(err))
        return true;
    icu_data_report(dir ? dir : "", "icudt54l.dat");
    return false;
}

void icu_data_report(const char *dir, const char *file)
{
    interp.output_level = 3;
    if (!dir || !*dir) {
        disp_text("ICU data directory not set\n");
        return;
    }
    std::string t = std::string("{p 0 4 2}\nSome Unicode string functions will not behave correctly") +
                    " because ICU data file " + file + " cannot be found at directory: \"" + dir +
                    "\"{p_end}\n";
    disp_error_kmcl("");
    disp_kmcl(t.c_str());
}

char *num_commas(char *t, int w, bool decimal_comma)
{
    size_t len = std::strlen(t);
    if (len < 1 || len > 79 || w >= 80 || w < (int)(len + (len - 1) / 3))
        return t;
    std::string s = text_trim(t);
    bool neg = false;
    if (!s.empty() && s[0] == '-') {
        neg = true;
        s = text_trim(s.substr(1));
    }
    char sep = decimal_comma ? '.' : ',';
    std::string g = s;
    for (size_t cut : {3u, 6u, 9u})
        if (s.size() > cut) g.insert(g.size() - cut - (cut / 3 - 1), 1, sep);
    int pad = w - (neg ? 1 : 0) - (int)g.size();
    std::string out = std::string(pad > 0 ? (size_t)pad : 0, ' ') + (neg ? "-" : "") + g;
    std::memcpy(t, out.c_str(), out.size() + 1);
    return t;
}
