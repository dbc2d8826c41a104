#include "kernel/programs/net/pkg_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/path_dirs.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/programs/net/net_cmd.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/programs/net/trk_file.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

void text_line(const std::string &kmcl) { disp_kmcl_at(1, kmcl + "\n"); }

const char *base_of(const char *name)
{
    const char *b = name;
    for (const char *p = name; *p; ++p)
        if (*p == '/' || *p == ':' || *p == '\\') b = p + 1;
    return b;
}

// A file name a package may install: not empty, "." or "..", and without
// control bytes.
bool valid_base(const char *base)
{
    if (!base[0] || std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0) return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(base); *p; ++p)
        if (*p < 0x20 || *p == 0x7f) return false;
    return true;
}

bool has_ext_nocase(const char *name, const char *ext, int lookback)
{
    char e[40];
    file_extension(e, name, lookback);
    if (std::strlen(e) != std::strlen(ext)) return false;
    for (size_t i = 0; e[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(e[i])) != ext[i]) return false;
    return true;
}

std::string joined(const char *folder, const char *name)
{
    char out[PATH_BUF_SIZE];
    if (!folder || !folder[0]) return name;
    if (path_join(out, folder, name) != 0) return std::string();
    return out;
}

std::string expand_home(const std::string &path)
{
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", path.c_str());
    path_expand_home(buf, 1);
    return buf;
}

}  // namespace

void pkg_temp_path(char *out, int n)
{
    temp_filename(out, '_', n + 1, 0, PATH_BUF_SIZE);
    path_make_absolute(out, PATH_BUF_SIZE);
}

void pkg_name_default_ext(char *name)
{
    size_t n = std::strlen(name);
    if (n == 0) return;
    if (name[n - 1] == '.') {
        name[n - 1] = '\0';
        return;
    }
    // A dot from the name's second character on gives it its extension
    // (a leading dot alone does not).
    const char *base = base_of(name);
    if (base[0] && std::strchr(base + 1, '.')) return;
    if (n + 4 >= 5287) return;
    std::strcat(name, ".pkg");
}

int pkg_text_convert(pkg_desc *pkg, int i)
{
    char first[PATH_BUF_SIZE], second[PATH_BUF_SIZE];
    pkg_temp_path(first, pkg->temp[i]);
    const int number = interp.tempfile_count;
    if (temp_file_next(second) != 0) return file_error_rc(603, second);
    int rc = copytextfile(first, second);
    file_unlink(first);
    if (rc) return rc;
    pkg->temp[i] = number;
    return 0;
}

int pkg_download(pkg_desc *pkg)
{
    for (int i = 0; i < pkg->n_files; ++i)
        if (!valid_base(base_of(pkg->text(pkg->files[i])))) return err_report(641);
    for (int i = 0; i < pkg->n_files; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        pkg->temp[i] = interp.tempfile_count;
        char tmp[PATH_BUF_SIZE];
        if (temp_file_next(tmp) != 0) return file_error_rc(603, tmp);
        const char *site_name = pkg->site_names[i] >= 0 ? pkg->text(pkg->site_names[i]) : pkg->text(pkg->files[i]);
        const std::string source = joined(pkg->text(pkg->source), site_name);
        int rc = source.empty() ? 198 : url_copy_checked(source.c_str(), tmp, 0);
        if (rc) {
            disp_kmcl_header();
            disp_kmcl_at(3, "could not copy {hilite:" + kmcl_escape(source) + "}\n");
            return rc;
        }
        if (file_kind_text(pkg->text(pkg->files[i])))
            if (int rc2 = pkg_text_convert(pkg, i)) return rc2;
        // The file is installed under its base name, in lower case except
        // for Java archives.
        char *name = pkg->pool + pkg->files[i];
        char *base = const_cast<char *>(base_of(name));
        pkg->files[i] = static_cast<int>(base - pkg->pool);
        if (!has_ext_nocase(base, ".jar", 32))
            for (char *p = base; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return 0;
}

void pkg_dest_path(char *out, const char *ado, const char *other, const char *name, int kind)
{
    // Only the folder's leading "~" is the home folder: a name from the
    // package that stands alone is a file of the current directory, and
    // the file layer would read a leading "~" of it as a home folder too.
    std::string path;
    if (kind) {
        char sub[16];
        adopath_subdir(name, sub);
        path = joined(joined(expand_home(ado).c_str(), sub).c_str(), name);
    } else if (other && other[0]) {
        path = joined(expand_home(other).c_str(), name);
    } else {
        path = name[0] == '~' ? std::string("./") + name : std::string(name);
    }
    std::snprintf(out, PATH_BUF_SIZE, "%s", path.c_str());
}

int file_compare(const char *a, const char *b, bool skip)
{
    // Opened without waiting: a FIFO in the place of a file is none.
    int fa = plat_open_regular(a);
    if (fa < 0) return file_error_rc(603, a);
    int fb = plat_open_regular(b);
    if (fb < 0) {
        close(fa);
        return file_error_rc(603, b);
    }
    int result = skip ? -1 : 0;
    while (result == 0) {
        char x[1024], y[1024];
        int n = fd_read_all(fa, x, sizeof x), m = fd_read_all(fb, y, sizeof y);
        if (n != m || n < 0 || std::memcmp(x, y, static_cast<size_t>(n)) != 0) result = -1;
        else if (n == 0) break;
    }
    close(fa);
    close(fb);
    return result;
}

void pkg_conflict_line(const char *path, bool replace, bool first)
{
    if (first) {
        disp_newline();
        disp_text_at(1, replace ? "the following files will be replaced:\n"
                                : "the following files already exist and are different:\n");
    }
    std::string p = kmcl_escape(path);
    if (replace) {
        text_line("    {hilite:" + p + "}");
    } else if (!page_mode() || !pkg_link_safe(base_of(path)) || !pkg_link_safe(path)) {
        disp_text_at(1, "    ");
        disp_text_at(3, std::string(path) + "\n");
    } else {
        text_line("    {ado dir, find(\"" + kmcl_escape(base_of(path)) + "\"):" + p + "}");
    }
}

int pkg_conflicts(pkg_desc *pkg, bool replace, bool force)
{
    bool conflict = false;
    for (int i = 0; i < pkg->n_files; ++i) {
        if (pkg->temp[i] == -1) continue;
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        char dest[PATH_BUF_SIZE], tmp[PATH_BUF_SIZE];
        pkg_dest_path(dest, netst.ado_dir.c_str(), netst.other_dir.c_str(), pkg->text(pkg->files[i]), pkg->kinds[i]);
        if (!plat_file_opens(dest)) continue;
        pkg_temp_path(tmp, pkg->temp[i]);
        int rc = file_compare(dest, tmp, force);
        if (rc > 0) return rc;
        if (rc == 0) {
            pkg->temp[i] = -1;
            continue;
        }
        pkg_conflict_line(dest, replace, !conflict);
        disp_flush();
        conflict = true;
    }
    if (!conflict) return 0;
    disp_newline();
    if (replace) return 0;
    disp_kmcl_header();
    err_print("no files installed or copied\n");
    if (!page_mode()) return 602;
    const std::string name = kmcl_escape(pkg->text(pkg->name));
    static const char *const fixed[] = {
        "",
        "Possible things to do:",
        "",
        "    1.  {back:Forget it}",
        "        (best choice if any of the above files were written by you and just",
        "        happen to have the same name or you do not want the originals changed)",
        "",
    };
    for (const char *l : fixed) text_line(l);
    text_line("    2.  {ado dir, find(\"" + name + "\"):Look for an already-installed package of the same name}");
    text_line("        (which you might then choose to uninstall)");
    text_line("");
    text_line("    3.  Search installed packages for the duplicate file(s) by clicking");
    text_line("        on the file names above");
    text_line("");
    text_line("    4.  {net install " + name + ", replace:Force installation replacing already-installed files}");
    text_line("        (if this is an update, this would be a safe choice; you will end");
    text_line("        up with the original and the update apparently installed, but it");
    text_line("        doesn't matter; you can even uninstall the original later)");
    text_line("");
    interp.output_level = 3;
    return 602;
}

int pkg_make_dirs(const pkg_desc *pkg, const char *ado, const char *other)
{
    bool installable = false, ancillary = false;
    for (int i = 0; i < pkg->n_files; ++i) {
        if (pkg->temp[i] == -1) continue;
        (pkg->kinds[i] ? installable : ancillary) = true;
    }
    if (installable) {
        if (!plat_is_dir(ado)) textwin_shortcut_copy(ado);
        for (int i = 0; i < pkg->n_files; ++i) {
            if (pkg->temp[i] == -1 || !pkg->kinds[i]) continue;
            char sub[16];
            adopath_subdir(pkg->text(pkg->files[i]), sub);
            const std::string dir = joined(ado, sub);
            if (!plat_is_dir(dir.c_str())) path_make_dir(dir.c_str(), 0);
            if (int rc = dir_check_writable(dir.c_str(), 1)) return rc;
        }
    }
    if (ancillary)
        if (int rc = dir_check_writable(other && other[0] ? other : ".", 1)) return rc;
    return 0;
}

int pkg_place_files(const char *folder, pkg_desc *pkg, int kind)
{
    bool klib = false;
    for (int i = 0; i < pkg->n_files; ++i) {
        if (pkg->kinds[i] != kind) continue;
        const char *name = pkg->text(pkg->files[i]);
        if (pkg->temp[i] == -1) {
            if (!kind) {
                text_line("      skipping {hilite:" + kmcl_escape(name) + "} (already exists and the same)");
                disp_flush();
            }
            continue;
        }
        if (!kind) {
            text_line("      copying  {hilite:" + kmcl_escape(name) + "}");
            disp_flush();
        }
        char dest[PATH_BUF_SIZE], tmp[PATH_BUF_SIZE];
        pkg_dest_path(dest, folder, folder, name, kind);
        pkg_temp_path(tmp, pkg->temp[i]);
        file_unlink(dest);
        if (int rc = url_copy_checked(tmp, dest, 0)) return rc;
        char ext[16];
        if (std::strcmp(file_extension(ext, name, 12), ".klib") == 0) klib = true;
    }
    if (klib) settings_kavu_library_index();
    return 0;
}

int pkg_install_files(pkg_desc *pkg)
{
    disp_kmcl_header();
    bool installable = false, ancillary = false;
    for (int i = 0; i < pkg->n_files; ++i) {
        if (pkg->temp[i] == -1) continue;
        (pkg->kinds[i] ? installable : ancillary) = true;
    }
    if (!installable && !ancillary) {
        disp_text_at(1, "all files already exist and are up to date.\n");
        return 0;
    }
    const char *ado = netst.ado_dir.c_str();
    const char *other = netst.other_dir.c_str();
    if (int rc = pkg_make_dirs(pkg, ado, other)) return rc;
    program_drop_unused();
    if (installable) {
        if (int rc = install_lock(ado, 0)) return rc;
        const std::string lock = joined(ado, "locked");
        const int previous = break_enable(0);
        disp_text_at(1, "installing into " + netst.ado_dir + "...\n");
        disp_flush();
        int rc = trk_add_entry(ado, pkg);
        if (rc == 0) rc = pkg_place_files(ado, pkg, 1);
        file_unlink(lock.c_str());
        if (rc) {
            break_enable(previous);
            return rc;
        }
        disp_text_at(1, "installation complete.\n");
        disp_flush();
        break_enable(previous);
    }
    if (ancillary) {
        disp_newline();
        text_line("copying into {hilite:" + kmcl_escape(other[0] ? other : "current directory") + "}...");
        disp_flush();
        if (int rc = pkg_place_files(other, pkg, 0)) return rc;
        disp_text_at(1, "ancillary files successfully copied.\n");
        disp_flush();
    }
    return 0;
}

int net_install(int install)
{
    parse_ctx *pc = &interp.parse;
    if (page_mode()) {
        disp_newline();
        text_line("{.-}");
        text_line(install ? "{hilite:package installation}" : "{hilite:copying of ancillary files}");
        text_line("{.-}");
        disp_newline();
    }
    net_default_ado_dir();
    char token[PARSE_TOKEN_SIZE];
    if (tok_next_string(pc, token) != 0) return err_report(198);
    std::string site, name;
    if (int rc = pkg_argument_parse(token, &site, &name)) return rc;
    if (page_mode()) text_line("package name:  {hilite:" + kmcl_escape(name) + "}");
    char pkgname[PATH_BUF_SIZE];
    std::snprintf(pkgname, sizeof pkgname, "%s", name.c_str());
    pkg_name_default_ext(pkgname);
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    const bool all = opt_switch(&tok, sc, "all", 3, 0) == 1;
    bool replace = opt_switch(&tok, sc, "replace", 7, 0) == 1;
    const bool force = opt_switch(&tok, sc, "force", 5, 0) == 1;
    if (force) replace = true;
    if (site.empty()) {
        char from[NET_SITE_MAX + 1];
        if (!opt_string_arg(&tok, sc, "from", 2, from, sizeof from, 1)) return 909;
        site = from;
    }
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (site.empty()) site = netst.site;
    if (int rc = net_load_site(site.c_str(), false)) return rc;
    if (page_mode()) {
        text_line("        from:  {hilite:" + kmcl_escape(netst.site) + "}");
        disp_newline();
    }
    netst.ado_dir = expand_home(netst.ado_dir);
    netst.other_dir = expand_home(netst.other_dir);
    pkg_desc pkg;
    if (int rc = pkg_fetch(pkgname, &pkg)) return rc;
    int kept = 0;
    for (int i = 0; i < pkg.n_files; ++i) {
        if (!all && pkg.kinds[i] != (install ? 1 : 0)) continue;
        pkg.files[kept] = pkg.files[i];
        pkg.site_names[kept] = pkg.site_names[i];
        pkg.kinds[kept] = pkg.kinds[i];
        pkg.temp[kept] = pkg.temp[i];
        ++kept;
    }
    pkg.n_files = kept;
    if (kept == 0) {
        disp_text_at(1, install ? "nothing to install\n" : "nothing to copy\n");
        return 0;
    }
    interp.output_level = 1;
    disp_text("checking ");
    pkg_name_disp(pkg.version, pkg.text(pkg.name));
    disp_text_at(1, " consistency and verifying not already installed...\n");
    disp_flush();
    int rc = pkg_download(&pkg);
    if (rc == 0) rc = pkg_conflicts(&pkg, replace, force);
    if (rc) {
        disp_kmcl_header();
        disp_text_at(1, "(no action taken)\n");
        return rc;
    }
    if ((rc = pkg_install_files(&pkg))) return rc;
    disp_kmcl_header();
    if (page_mode()) text_line("{.-}");
    return 0;
}
