#include "kernel/programs/net/ado_cmd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/commands.h"
#include "kernel/programs/net/net_cmd.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/programs/net/pkg_install.h"
#include "kernel/programs/net/trk_file.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
// The wide separators less "-" and "+", for the number inside brackets.
const char SEP_NUMBER[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";

std::string lower(std::string s)
{
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool same_nocase(const char *a, const char *b) { return lower(a) == lower(b); }

void kmcl(const std::string &k) { disp_kmcl_at(LEVEL_TEXT, k); }

std::string hilite(int version, const std::string &t)
{
    return version > 1 ? "{hilite:" + t + "}" : "^" + t + "^";
}

// The markup of a package: KMCL for versions above 1, the old help
// markup otherwise.
void markup_switch(int version)
{
    disp_kmcl_header();
    if (version > 1) {
        interp.output_level = LEVEL_TEXT;
        disp_set_style();
    } else {
        kmcl("{k6hlp}\n");
    }
}

const char *title_of(const pkg_desc *pkg) { return pkg->n_desc > 0 ? pkg->text(pkg->desc[0]) : ""; }

std::string folder_of(const std::string &from)
{
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", from.empty() ? "PLUS" : from.c_str());
    sysdir_expand(buf);
    path_expand_home(buf, 1);
    return buf;
}

bool help_file(const char *name)
{
    char ext[16];
    file_extension(ext, name, 12);
    return std::strcmp(ext, ".krhlp") == 0 || std::strcmp(ext, ".hlp") == 0;
}

// Reads the options of a listing or an uninstallation.
int read_options(bool with_find, std::string *find, std::string *from)
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    if (with_find) {
        char f[PKG_NAME_MAX + 1];
        if (!opt_string_arg(&tok, sc, "find", 1, f, sizeof f, 1)) return 909;
        *find = f;
    }
    char fr[NET_SITE_MAX + 1];
    if (!opt_string_arg(&tok, sc, "from", 2, fr, sizeof fr, 1)) return 909;
    *from = fr;
    return opt_report_leftover(&tok, sc);
}

int trk_list(textline_reader *r, const pkg_selector *sel, int *count, const std::string &find, bool describe)
{
    const int flags = page_mode() ? (describe ? 35 : 18) : (describe ? 3 : 2);
    *count = 0;
    pkg_desc pkg;
    for (int number = 1;; ++number) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        int rc = pkg_read(&pkg, r, PKG_MODE_TRACKING);
        if (rc > 0) return rc;
        const bool empty = rc < 0 && pkg.source < 0 && pkg.name < 0 && pkg.n_files == 0 && pkg.n_desc == 0;
        if (!empty) {
            pkg.entry = number;
            if (pkg_selector_match(&pkg, sel) && pkg_find_match(&pkg, find)) {
                if (int b = pkg_page(&pkg, flags)) return b;
                ++*count;
            }
        }
        if (rc < 0) break;
    }
    if (page_mode() && !describe) kmcl("{.-}\n");
    return 0;
}

}  // namespace

namespace {

// The hint beside a site package's file list: what to type, or in page
// mode a link (net install or net get); the hint ends in column width.
void site_hint(int v, bool page, const char *name, const char *verb, int width)
{
    if (!page) {
        const int len = static_cast<int>(std::strlen(name));
        disp_text_at(LEVEL_TEXT, std::string(len < width ? width - len : 0, ' '));
        kmcl("(type " + hilite(v, std::string("net ") + verb) + " " + kmcl_escape(name) + ")");
        return;
    }
    disp_text_at(LEVEL_TEXT, std::string(width - 7, ' ') + "(");
    link_cmd(v, "net", std::string(verb) + " " + name, std::string("click here to ") + verb);
    disp_text_at(LEVEL_TEXT, ")");
}

}  // namespace

void link_cmd(int version, const char *command, const std::string &argument, const std::string &text)
{
    if (version > 1) kmcl(std::string("{") + command + " " + argument + ":" + text + "}");
    else kmcl(std::string("@") + command + ":" + argument + "!" + text + "@");
}

void link_help(int version, const std::string &topic, const std::string &text)
{
    if (version > 1) kmcl("{help " + topic + ":" + text + "}");
    else kmcl("@" + topic + "!" + text + "@");
}

int pkg_name_check(std::string *out, const char *text)
{
    std::string t = text[0] == '"' ? text + 1 : text;
    if (t.empty() || t.size() > PKG_NAME_MAX || t[0] == '/' || t[0] == ':' || t[0] == '\\') return err_report(198);
    *out = t;
    return 0;
}

int pkg_selector_parse(pkg_selector *sel, bool required)
{
    *sel = pkg_selector{};
    parse_ctx *pc = &interp.parse;
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty() || w == ",") {
        if (required) return err_report(198);
        if (!w.empty()) tok_push_back(pc);
        return 0;
    }
    if (w == "[") {
        std::string n = tok_next(pc, SEP_NUMBER);
        bool serial = n == "*";
        if (serial) n = tok_next(pc, SEP_NUMBER);
        if (n.empty() || n.size() > 9 || int_text_check(n.c_str()) != 0) return err_report(198);
        if (std::string(tok_next(pc, TOK_SEP_COMMAND)) != "]") return err_report(198);
        (serial ? sel->serial : sel->entry) = std::atoi(n.c_str());
        return 0;
    }
    char name[PATH_BUF_SIZE];
    std::snprintf(name, sizeof name, "%s", w.c_str());
    pkg_name_default_ext(name);
    if (int rc = pkg_name_check(&sel->name, name)) return rc;
    std::string next = tok_next(pc, TOK_SEP_COMMAND);
    if (next == "from") {
        if (int rc = path_arg_check(&sel->site, tok_next(pc, TOK_SEP_STRING))) return rc;
    } else if (!next.empty()) {
        tok_push_back(pc);
    }
    return 0;
}

bool pkg_selector_match(const pkg_desc *pkg, const pkg_selector *sel)
{
    if (sel->entry != -1 && sel->entry != pkg->entry) return false;
    if (sel->serial != -1 && sel->serial != pkg->serial) return false;
    if (!sel->name.empty() && !same_nocase(sel->name.c_str(), pkg->text(pkg->name))) return false;
    if (!sel->site.empty() && !same_nocase(sel->site.c_str(), pkg->text(pkg->source))) return false;
    return true;
}

bool pkg_find_match(const pkg_desc *pkg, const std::string &find)
{
    if (find.empty()) return true;
    auto has = [&](const char *t) { return lower(t).find(find) != std::string::npos; };
    if (has(pkg->text(pkg->source)) || has(pkg->text(pkg->name)) || has(pkg->date)) return true;
    for (int i = 0; i < pkg->n_files; ++i)
        if (has(pkg->text(pkg->files[i]))) return true;
    for (int i = 0; i < pkg->n_desc; ++i)
        if (has(pkg->text(pkg->desc[i]))) return true;
    return false;
}

int pkg_page(const pkg_desc *pkg, int flags)
{
    remote_links remote;
    const int v = pkg->version;
    const bool page = page_mode();
    const char *name = pkg->text(pkg->name);
    disp_newline();
    disp_kmcl_header();
    auto number_prefix = [&] {
        if (pkg->entry > 0 && !(flags & PKGPAGE_NO_NUMBER)) disp_text_at(LEVEL_TEXT, "[" + std::to_string(pkg->entry) + "] ");
    };
    auto package_line = [&] {
        disp_text_at(LEVEL_TEXT, "package ");
        pkg_name_disp(v, name);
        disp_text_at(LEVEL_TEXT, std::string(" from ") + pkg->text(pkg->source) + "\n");
    };
    const std::string title = title_of(pkg);
    if (!(flags & PKGPAGE_FULL)) {
        markup_switch(v);
        number_prefix();
        package_line();
        if (flags & PKGPAGE_DESC_LINK) {
            disp_text_at(LEVEL_TEXT, "      ");
            link_cmd(v, "ado", "describe [*" + std::to_string(pkg->serial) + "]",
                     title.empty() ? "(click here to list files)" : title);
            disp_newline();
        } else if (!title.empty()) {
            disp_text_at(LEVEL_TEXT, "      ");
            kmcl(hilite(v, title) + "\n");
        }
        disp_kmcl_header();
        return 0;
    }
    // In the old markup a rule is ".-" and the title an indented line.
    const char *rule = v > 1 ? "{.-}\n" : ".-\n";
    interp.output_level = LEVEL_TEXT;
    kmcl("{.-}\n");
    markup_switch(v);
    number_prefix();
    package_line();
    kmcl(rule);
    markup_switch(v);
    disp_newline();
    kmcl(hilite(v, "TITLE"));
    if (flags & PKGPAGE_UNINSTALL) {
        disp_text_at(LEVEL_TEXT, std::string(48, ' '));
        link_cmd(v, "adorm", "uninstall [*" + std::to_string(pkg->serial) + "]", "(click here to uninstall)");
    }
    const std::string shown = title.empty() ? std::string("(none)") : title;
    kmcl(v > 1 ? "\n{p 6 8}\n" + shown + "\n{p_end}\n" : "\n      " + shown + "\n");
    markup_switch(v);
    disp_newline();
    kmcl(hilite(v, "DESCRIPTION/AUTHOR(S)") + "\n");
    if (pkg->n_desc <= 1) kmcl("      (none)\n");
    for (int i = 1; i < pkg->n_desc; ++i) {
        if (interp.break_flag) return interp.break_flag;
        kmcl(std::string("      ") + pkg->text(pkg->desc[i]) + "\n");
    }
    int installable = 0, ancillary = 0;
    for (int i = 0; i < pkg->n_files; ++i) ++(pkg->kinds[i] ? installable : ancillary);
    if (pkg->n_files == 0) {
        disp_newline();
        kmcl(hilite(v, "INSTALLATION AND ANCILLARY FILES") + "\n      (none)\n");
    }
    if (installable) {
        disp_newline();
        kmcl(hilite(v, "INSTALLATION FILES"));
        if (flags & PKGPAGE_SITE) site_hint(v, page, name, "install", 41);
        disp_newline();
        for (int i = 0; i < pkg->n_files; ++i) {
            if (!pkg->kinds[i]) continue;
            const char *f = pkg->text(pkg->files[i]);
            disp_text_at(LEVEL_TEXT, "      ");
            char url[PATH_BUF_SIZE] = "";
            if ((flags & PKGPAGE_SITE) && path_join(url, netst.site.c_str(), f) != 0) url[0] = '\0';
            if (page && help_file(f) && pkg_link_safe(f) && (!(flags & PKGPAGE_SITE) || (url[0] && pkg_link_safe(url)))) {
                if (flags & PKGPAGE_SITE) {
                    link_cmd(v, "rnethelp", "\"" + std::string(url) + "\"", f);
                } else {
                    std::string topic = path_basename(f);
                    topic = topic.substr(0, topic.find('.'));
                    link_help(v, topic, f);
                }
                disp_newline();
            } else {
                disp_text_at(LEVEL_TEXT, std::string(f) + "\n");
            }
        }
    }
    if (ancillary) {
        disp_newline();
        kmcl(hilite(v, "ANCILLARY FILES"));
        if (flags & PKGPAGE_SITE) site_hint(v, page, name, "get", 44);
        disp_newline();
        for (int i = 0; i < pkg->n_files; ++i)
            if (!pkg->kinds[i]) disp_text_at(LEVEL_TEXT, std::string("      ") + pkg->text(pkg->files[i]) + "\n");
    }
    if (flags & PKGPAGE_INSTALLED) {
        disp_newline();
        kmcl(hilite(v, "INSTALLED ON") + "\n");
        const char *d = pkg->date;
        while (*d == ' ') ++d;
        disp_text_at(LEVEL_TEXT, std::string("      ") + d + "\n");
    }
    disp_kmcl_header();
    kmcl("{.-}\n");
    return 0;
}

int trk_find_one(pkg_desc *pkg, const pkg_selector *sel, const char *folder)
{
    textline_reader r;
    if (trk_open(&r, folder)) {
        err_print("package not found\n");
        return 111;
    }
    const bool by_name = sel->entry == -1 && sel->serial == -1;
    bool found = false;
    pkg_desc cur;
    for (int number = 1;; ++number) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            textline_close(&r);
            return interp.break_flag;
        }
        int rc = pkg_read(&cur, &r, PKG_MODE_TRACKING);
        if (rc > 0) {
            textline_close(&r);
            return rc;
        }
        const bool empty = rc < 0 && cur.source < 0 && cur.name < 0 && cur.n_files == 0 && cur.n_desc == 0;
        cur.entry = number;
        if (!empty && pkg_selector_match(&cur, sel)) {
            if (found) {
                textline_close(&r);
                err_print("criterion matches more than one package\n");
                return 111;
            }
            std::memcpy(static_cast<void *>(pkg), &cur, sizeof cur);
            found = true;
            if (!by_name) break;
        }
        if (rc < 0) break;
    }
    textline_close(&r);
    if (!found) {
        err_print("package not found\n");
        return 111;
    }
    return 0;
}

int ado_list(bool describe)
{
    const bool page = page_mode();
    if (page && !describe) {
        disp_newline();
        kmcl("{.-}\n{hilite:directory of installed community-contributed packages}\n");
        kmcl("{.-}\n");
    }
    pkg_selector sel;
    if (int rc = pkg_selector_parse(&sel, false)) return rc;
    std::string find, from;
    if (int rc = read_options(true, &find, &from)) return rc;
    find = lower(find);
    if (page && !find.empty()) kmcl("all packages containing \"" + kmcl_escape(find) + "\":\n");
    const std::string folder = folder_of(from);
    int count = 0;
    textline_reader r;
    if (!trk_open(&r, folder.c_str())) {
        int rc = trk_list(&r, &sel, &count, find, describe);
        textline_close(&r);
        if (rc) return rc;
    }
    if (!page || count > 0) return 0;
    if (describe) {
        kmcl("{.-}\n{hilite:describe installed package(s)}\n{.-}\n\n");
        if (!sel.name.empty())
            kmcl("the package {hilite:" + kmcl_escape(sel.name) + "} is not or is no longer installed\n");
        else if (sel.entry != -1 || sel.serial != -1)
            kmcl("this page previously contained a description of a package that\nyou recently uninstalled\n");
        else
            kmcl("(none)\n");
    } else {
        disp_newline();
        kmcl("(none)\n");
    }
    kmcl("{.-}\n");
    return 0;
}

int ado_uninstall()
{
    const bool page = page_mode();
    if (page) {
        disp_newline();
        kmcl("{.-}\n{hilite:uninstall package}\n");
        kmcl("{.-}\n");
    }
    pkg_selector sel;
    if (int rc = pkg_selector_parse(&sel, true)) return rc;
    std::string from;
    if (int rc = read_options(false, nullptr, &from)) return rc;
    const std::string folder = folder_of(from);
    pkg_desc pkg;
    if (int rc = trk_find_one(&pkg, &sel, folder.c_str())) return rc;
    pkg_page(&pkg, PKGPAGE_INSTALLED | PKGPAGE_NO_NUMBER);
    if (int rc = trk_remove_entry(&pkg, folder.c_str())) return rc;
    disp_kmcl_header();
    disp_newline();
    disp_text_at(LEVEL_TEXT, "(package uninstalled)\n");
    if (page) kmcl("{.-}\n");
    return 0;
}

int ado_dispatch(int mode, int run)
{
    parse_ctx *pc = &interp.parse;
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (mode != 2) {
        if (w.empty() || w == ",") {
            if (!w.empty()) tok_push_back(pc);
            return ado_list(false);
        }
        if (w == "dir") return ado_list(false);
        if (w.size() <= 8 && std::strncmp("describe", w.c_str(), w.size()) == 0) return ado_list(true);
    }
    if (mode != 1 && w == "uninstall") return run ? ado_uninstall() : ado_list(false);
    return page_mode() ? 198 : err_report(198);
}

int cmd_ado(int)
{
    net_scope scope(false);
    int rc = ado_dispatch(3, 1);
    disp_kmcl_header();
    return rc;
}

int ado_show_page(const char *text, int uninstall, int run)
{
    page_parse_scope parse(text);
    int rc;
    {
        net_scope scope(false);
        rc = ado_dispatch(uninstall ? 2 : 1, run);
    }
    disp_kmcl_header();
    page_error_lines(rc);
    kmcl("({back:click here to return to the previous screen})\n");
    return rc;
}
