// dir, erase and datatimer.
#include "kernel/data/files/dir_cmd.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// File names are shown at LEVEL_RESULT, while sizes, times, line ends and the usage text are shown
// at LEVEL_TEXT. One listing line is therefore put together from several disp_text_at calls at
// alternating levels.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;

// A typed file name made local and absolute: "~" expanded, the current
// folder put in front of a relative name. False when it does not fit.
bool absolute_name(const std::string &typed, std::string *out)
{
    char buf[PATH_BUF_SIZE];
    // The extra 1 leaves room for the terminating zero that strcpy writes, so this test must stay
    // ahead of the copy.
    if (typed.size() + 1 > sizeof buf) return false;
    std::strcpy(buf, typed.c_str());
    // The home folder is expanded before the current folder is considered. In the other order a
    // name such as "~/a" would first be taken as relative and get a folder in front of the tilde.
    if (path_expand_home(buf, 1, sizeof buf) == 2) return false;
    if (path_prefix_cwd(buf) != 0) return false;
    *out = buf;
    return true;
}

bool is_folder(const std::string &path)
{
    // stat follows links, so a link to a folder counts as a folder. A name that does not exist, or
    // cannot be examined, gives false rather than an error, and cmd_dir then treats its last part
    // as a pattern.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One listed entry, copied out of the directory stream so that everything can be sorted before the
// first line is shown. The name is the bare entry name without its folder.
struct dir_item {
    std::string name;
    bool folder = false;
    unsigned long long size = 0;
    time_t mtime = 0;
};

void datatimer_usage()
{
    static const char *const lines[] = {
        "datatimer varname =<exp>, store rep(#) [loop]",
        "datatimer varname, rep(#) [loop]",
        "datatimer varname, rep(#) null",
        "",
        "remember, rep() is multiplied by 1,000,000",
        "          unless -loop- is specified.",
        "          loop:  loop over (optional) -in-",
        "          else nobs1 is used (can specify -in-)",
    };
    for (const char *l : lines) disp_text_at(LEVEL_TEXT, std::string(l) + "\n");
}

}  // namespace

void dir_size_text(char out[16], unsigned long long bytes, bool folder)
{
    if (folder) {
        std::snprintf(out, 16, "  <dir>");
        return;
    }
    // The unit moves up once the value reaches 9999, which keeps ordinary sizes within the column.
    // For example 1536 bytes give 1.5 and "   1.5k", while 10485760 bytes are 10240k, over the
    // limit, and become "  10.0M". Each step divides the original byte count again, so no rounding
    // builds up.
    double v = bytes / 1024.0;
    char unit = 'k';
    if (v >= 9999) {
        v = bytes / 1048576.0;
        unit = 'M';
        if (v >= 9999) {
            v = bytes / 1073741824.0;
            unit = 'G';
        }
    }
    // Six places and the unit make the 7 characters that "  <dir>" also takes. Even the largest
    // 64-bit count is 17179869184.0G, 14 characters, which still fits in out with its terminator.
    std::snprintf(out, 16, "%6.1f%c", v, unit);
}

int dir_list(const char *folder, const char *pattern, bool wide)
{
    std::vector<dir_item> items;
    DIR *d = opendir(folder);
    // A folder that could not be read for want of a descriptor is not empty.
    if (!d && file_no_descriptor(errno)) return file_open_failed(601, folder, errno);
    if (d) {
        while (struct dirent *e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            // With flags 0 a wildcard also matches a leading period, so the pattern "*" lists
            // hidden entries too. That is why "." and ".." are dropped by name above.
            if (fnmatch(pattern, e->d_name, 0) != 0) continue;
            dir_item it;
            it.name = e->d_name;
            const std::string path = std::string(folder) + (folder[std::strlen(folder) - 1] == '/' ? "" : "/") + it.name;
            struct stat st {};
            // stat describes the target of a link. When that fails, as for a link whose target is
            // gone, lstat describes the link itself so that it is still listed. An entry that
            // fails both, for instance one deleted since readdir returned it, is left out.
            if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;
            it.folder = S_ISDIR(st.st_mode);
            it.size = (unsigned long long)st.st_size;
            it.mtime = st.st_mtime;
            items.push_back(std::move(it));
        }
        closedir(d);
    }
    // The system returns entries in no useful order: byte order of names.
    std::sort(items.begin(), items.end(), [](const dir_item &a, const dir_item &b) { return a.name < b.name; });
    const int per_line = wide ? 3 : 1;
    int on_line = 0;
    for (const dir_item &it : items) {
        char size[16];
        dir_size_text(size, it.size, it.folder);
        std::string t = size;
        if (wide) {
            t += " ";
        } else {
            struct tm tmv {};
            localtime_r(&it.mtime, &tmv);
            char when[48];
            // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the remainder: March
            // 2024 is held as 2 and 124 and shown as 3 and 24.
            std::snprintf(when, sizeof when, "  %2d/%02d/%02d %2d:%02d  ", tmv.tm_mon + 1, tmv.tm_mday,
                          tmv.tm_year % 100, tmv.tm_hour, tmv.tm_min);
            t += when;
        }
        disp_text_at(LEVEL_TEXT, t);
        // Names of up to 18 bytes are padded to 18, so a wide entry takes 7 + 1 + 18 = 26 columns
        // and three of them 78. A longer name would push the later columns out of place, so it is
        // shown in full and counted as filling the line.
        if (it.name.size() < 19) {
            char name[32];
            std::snprintf(name, sizeof name, "%-18s", it.name.c_str());
            disp_text_at(LEVEL_RESULT, name);
            ++on_line;
        } else {
            disp_text_at(LEVEL_RESULT, it.name);
            on_line = per_line;
        }
        if (on_line >= per_line) {
            disp_text_at(LEVEL_TEXT, "\n");
            on_line = 0;
        }
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
    }
    // A wide listing can stop with one or two entries on its last line; only then is a closing
    // line end still owed.
    if (on_line != 0) disp_text_at(LEVEL_TEXT, "\n");
    if (items.empty()) err_print("file not found\n");
    return 0;
}

int cmd_dir(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options_using_first(pc, SYNTAX_ALLOWED)) return rc;
    parse_ctx tok{};
    const bool wide = opt_find(&tok, sc, "wide", 1, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    std::string spec;
    // Without a file name the command lists the current folder, because "." is a folder once it
    // has been made absolute.
    if (!absolute_name(sc->using_name[0] ? sc->using_name : ".", &spec)) {
        err_print("file not found\n");
        return 0;
    }
    // A folder lists its entries; anything else is a folder and a pattern.
    if (is_folder(spec)) return dir_list(spec.c_str(), "*", wide);
    const size_t slash = spec.rfind('/');
    const std::string folder = slash == 0 ? "/" : spec.substr(0, slash);
    return dir_list(folder.c_str(), spec.c_str() + slash + 1, wide);
}

int cmd_erase(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options_using_first(pc, SYNTAX_REQUIRED, SYNTAX_NOT_ALLOWED)) return rc;
    const std::string typed = sc->using_name;
    if (path_is_url(typed.c_str())) return file_error_rc(608, typed.c_str());
    std::string path;
    if (!absolute_name(typed, &path)) return file_error_rc(601, typed.c_str());
    // Existence is tested without opening the file, so a file this user
    // may not read is erased rather than reported missing.
    struct stat st {};
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    // unlink likewise removes the link and leaves its target alone.
    if (::lstat(path.c_str(), &st) != 0) return file_error_rc(601, typed.c_str());
    if (::unlink(path.c_str()) == 0) return 0;
    if (errno == EROFS) return file_error_rc(608, typed.c_str());
    return file_erase_refused(typed.c_str());
}

int cmd_datatimer(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    // These settings tell syntax_parse what the command accepts, so they have to be in place
    // before the call.
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) {
        datatimer_usage();
        return rc;
    }
    parse_ctx tok{};
    // The default of 0 lies outside the range 1 to 1000000 checked below, so leaving out rep() is
    // refused in the same way as a bad number.
    const int rep = opt_int_arg(&tok, sc, "rep", 3, 0);
    const bool store = opt_find(&tok, sc, "store", 3, false) != 0;
    // null is looked up only when store is absent. Given together, null is not picked up here and
    // remains for the leftover check.
    const bool null_run = !store && opt_find(&tok, sc, "null", 3, false) != 0;
    const bool loop = opt_find(&tok, sc, "loop", 4, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (sc->var_count > 1) return err_report(103);
    if (int rc = int_range_check("rep", rep, 1, 1000000)) return rc;
    const bool has_exp = sc->has_weight != 0;
    if (null_run) {
        if (!has_exp) return 0;
        err_print("may not specify =<exp> with datatime, null\n");
        return 198;
    }
    if (!store) {
        if (!has_exp) return 0;
        err_print("may not specify =<exp> without sto option\n");
        return 198;
    }
    if (!has_exp) {
        err_print("must specify =<exp> with datatime, sto\n");
        return 198;
    }
    dsa_store *s = dsa_sys.cur;
    // Variable numbers count from 1 and the type array from 0, hence v - 1.
    const int v = sc->varlist[0];
    const storage_type t = s->typ[v - 1];
    if (!storage_type_is_numeric(t)) return err_report(109);
    // An empty range has to leave here, since the plain run below stores into sc->first without
    // testing it again.
    if (sc->first > sc->last) return 0;
    // The expression is evaluated once, before either loop, so the repetitions spend their time on
    // storing and not on evaluation.
    const double x = expr_eval_obs(sc, sc->exp_expr, 1);
    if (loop) {
        for (int r = 0; r < rep; ++r) {
            // With loop, rep() counts whole passes over the range, and Break is polled after each
            // pass rather than after each store.
            for (int64_t i = sc->first; i <= sc->last; ++i) dsa_put_number(s, v, (uint64_t)i, t, x);
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
        }
        return 0;
    }
    // The cast comes before the multiplication because the largest product, 1000000 * 1000000,
    // does not fit in 32 bits.
    const int64_t count = (int64_t)rep * 1000000;
    for (int64_t k = 0; k < count; ++k) {
        dsa_put_number(s, v, (uint64_t)sc->first, t, x);
        // The mask lets the poll through once in 1048576 stores, keeping its cost out of the
        // timing. rep(1) makes 1000000 stores and ends before the first poll; rep(2) polls once,
        // at k = 1048575.
        if ((k & 0xFFFFF) == 0xFFFFF) {
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
        }
    }
    return 0;
}
