// The folder and file commands: mkdir, rmdir, __rmall, copy (also cp) and
// _renamefile. Each reads one or two file names and a few options and calls
// the file layer.
#include "kernel/programs/commands.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/path_dirs.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/programs/net/net_cmd.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/net/url_download.h"
#include "platform/fs.h"

namespace {


// The next file name of the line, one leading double quote dropped.
std::string raw_name(parse_ctx *pc)
{
    std::string name = tok_next(pc, TOK_SEP_STRING);
    if (!name.empty() && name[0] == '"') name.erase(0, 1);
    return name;
}

// 0 when the name may be used, else 198 after the message.
int name_rule(const std::string &name)
{
    std::string checked;
    return path_arg_check(&checked, name.c_str());
}

int read_name(parse_ctx *pc, std::string *out)
{
    *out = raw_name(pc);
    return name_rule(*out);
}

// A leading "~" expanded, keeping a final ".".
std::string expanded(const std::string &name)
{
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    path_expand_home(buf, 1);
    return buf;
}

int remove_failed(const std::string &name)
{
    err_print("could not remove directory " + name + "\n");
    return 693;
}

}  // namespace

int cmd_mkdir(int)
{
    parse_ctx *pc = &interp.parse;
    std::string name;
    if (int rc = read_name(pc, &name)) return rc;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    const bool pub = opt_switch(&tok, &syntax_global, "public", 3, 0) == 1;
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    const std::string path = expanded(name);
    bool ok = path_make_dir(path.c_str(), 0) == 0;
    if (ok && pub) {
        // A public folder is readable and searchable by all, writable by
        // its owner only.
        std::string p = path;
        if (p.size() > 1 && p.back() == '/') p.pop_back();
        ok = chmod(p.c_str(), 0755) == 0;
    }
    if (ok) return 0;
    err_print("could not create directory " + name + "\n");
    return 693;
}

int cmd_rmdir(int)
{
    parse_ctx *pc = &interp.parse;
    std::string name;
    if (int rc = read_name(pc, &name)) return rc;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED, SYNTAX_NOT_ALLOWED)) return rc;
    if (path_remove_dir(expanded(name).c_str()) != 0) return remove_failed(name);
    return 0;
}

int cmd_rmall(int)
{
    parse_ctx *pc = &interp.parse;
    std::string name;
    if (int rc = read_name(pc, &name)) return rc;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED, SYNTAX_NOT_ALLOWED)) return rc;
    const std::string path = expanded(name);
    if (!plat_is_dir(path.c_str()) || path_remove_tree(path.c_str()) != 0) return remove_failed(name);
    return 0;
}

int cmd_copy(int)
{
    parse_ctx *pc = &interp.parse;
    std::string source = raw_name(pc), target = raw_name(pc);
    if (target.empty()) return err_report(7197);
    // A target that names a folder receives the source's file name.
    if (target == ".") target = path_basename(source.c_str());
    else if (target.back() == '/') target += path_basename(source.c_str());
    if (int rc = name_rule(source)) return rc;
    if (int rc = name_rule(target)) return rc;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    const bool replace = opt_switch(&tok, sc, "replace", 7, 0) == 1;
    const bool append = opt_switch(&tok, sc, "append", 6, 0) == 1;
    const bool pub = opt_switch(&tok, sc, "public", 3, 0) == 1;
    const bool text = opt_switch(&tok, sc, "text", 1, 0) == 1;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    int flags = replace ? FOPEN_REPLACE : append ? FOPEN_APPEND : 0;
    if (pub) flags |= FOPEN_PUBLIC;
    if (!text) return url_copy_checked(source.c_str(), target.c_str(), flags);
    // Line ends are made CR LF in a temporary copy, which is deleted
    // whatever happens.
    char tmp[PATH_BUF_SIZE];
    if (temp_file_next(tmp) != 0) return file_error_rc(603, target.c_str());
    int rc = copytextfile(source.c_str(), tmp);
    if (rc == 0) rc = url_copy_checked(tmp, target.c_str(), flags);
    file_unlink(tmp);
    return rc;
}

int cmd_renamefile(int)
{
    parse_ctx *pc = &interp.parse;
    std::string from = raw_name(pc), to = raw_name(pc);
    if (to.empty() && !from.empty()) return err_report(7197);
    if (int rc = name_rule(from)) return rc;
    if (int rc = name_rule(to)) return rc;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    if (!plat_file_opens(from.c_str())) return file_error_rc(601, from.c_str());
    if (plat_file_opens(to.c_str())) return file_error_rc(602, to.c_str());
    // A target that appears after the test is not replaced either.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return file_error_rc(602, to.c_str());
        err_print_kmcl("{p 0 4 2}\nfile\n" + kmcl_escape(from) + "\ncould not be renamed to \n" + kmcl_escape(to) +
                       "\n{p_end}\n");
        return 603;
    }
    return 0;
}
