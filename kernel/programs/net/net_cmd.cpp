#include "kernel/programs/net/net_cmd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/commands.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/programs/net/ado_cmd.h"
#include "kernel/programs/net/http_client.h"
#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/programs/net/net_search.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/programs/net/pkg_files.h"
#include "kernel/programs/net/pkg_install.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/files/textline_reader.h"
#include "kernel/programs/net/url_download.h"

net_state netst = [] {
    net_state s;
    s.site = NET_HOME_SITE;
    return s;
}();

bool page_mode() { return interp.current_stream != interp.results_stream; }

bool pkg_command_running() { return netst.inside; }

remote_links::remote_links()
{
    if (kmcl_stream *s = interp.current_stream) {
        saved_korva = s->korva_link_kind;
        saved_kavucmd = s->kavucmd_link_kind;
        s->korva_link_kind = 22;
        s->kavucmd_link_kind = 24;
        active = true;
    }
}

remote_links::~remote_links()
{
    if (active && interp.current_stream) {
        interp.current_stream->korva_link_kind = saved_korva;
        interp.current_stream->kavucmd_link_kind = saved_kavucmd;
    }
}

void net_write_lines(uint8_t *cr_state, const char *bytes, int count)
{
    // No style is written here: a block of a file may end inside a
    // directive, which the next block completes, and the file's own styles
    // hold across blocks. Callers bring the style in line once, first.
    if (interp.output_level < interp.quiet_level || !interp.current_stream || count <= 0) return;
    kmcl_write_lines(cr_state, interp.current_stream, bytes, count);
}

namespace {
constexpr uint8_t LEVEL_TEXT = 1;
}  // namespace

net_scope::net_scope(bool text_level) : saved_inside(netst.inside), temp_level(interp.tempfile_count)
{
    netst.inside = true;
    if (text_level) interp.output_level = LEVEL_TEXT;
}

net_scope::~net_scope()
{
    temp_files_drop(temp_level);
    netst.inside = saved_inside;
}

page_parse_scope::page_parse_scope(const char *page_text) : text(page_text ? page_text : ""), saved(new parse_ctx)
{
    std::memcpy(saved, &interp.parse, sizeof(parse_ctx));
    parse_ctx_point(&interp.parse, text.data());
    syntax_ctx_reset(&syntax_global);
}

page_parse_scope::~page_parse_scope()
{
    syntax_ctx_reset(&syntax_global);
    std::memcpy(&interp.parse, saved, sizeof(parse_ctx));
    delete static_cast<parse_ctx *>(saved);
}

void page_error_lines(int rc)
{
    if (!rc) return;
    disp_newline();
    char buf[64];
    std::snprintf(buf, sizeof buf, "{search r(%d):r(%d);}\n", rc, rc);
    disp_kmcl_at(LEVEL_TEXT, buf);
    disp_kmcl_at(LEVEL_TEXT, "{.-}\n");
}

namespace {

std::string word_wide(parse_ctx *pc) { return tok_next(pc, TOK_SEP_COMMAND); }
std::string word_narrow(parse_ctx *pc) { return tok_next(pc, TOK_SEP_STRING); }

// 198 when another word follows.
int no_more(parse_ctx *pc)
{
    if (!word_wide(pc).empty()) return err_report(198);
    return 0;
}

bool abbrev(const std::string &w, const char *full, size_t min)
{
    return w.size() >= min && w.size() <= std::strlen(full) && std::strncmp(full, w.c_str(), w.size()) == 0;
}

bool begins_separator(const char *s) { return s[0] == '/' || s[0] == ':' || s[0] == '\\'; }

// System-folder words and "~" resolved.
std::string resolved(const std::string &arg)
{
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", arg.c_str());
    sysdir_expand(buf);
    path_expand_home(buf, 1);
    return buf;
}

std::string joined(const std::string &folder, const std::string &name)
{
    char out[PATH_BUF_SIZE];
    if (path_join(out, folder.c_str(), name.c_str()) != 0) return std::string();
    return out;
}

void note_from(std::string *page_text)
{
    if (page_text) *page_text = "from \"" + netst.site + "\"";
}

int net_from(parse_ctx *pc)
{
    std::string arg;
    if (int rc = path_arg_check(&arg, word_narrow(pc).c_str())) return rc;
    if (int rc = no_more(pc)) return rc;
    return net_load_site(arg.c_str(), true);
}

int net_set_dir(parse_ctx *pc, std::string *folder, bool *set_flag)
{
    std::string w = word_narrow(pc);
    if (w.empty()) {
        // Back to the default: PLUS, or the current folder.
        folder->clear();
        *set_flag = false;
        return 0;
    }
    std::string arg;
    if (int rc = path_arg_check(&arg, w.c_str())) return rc;
    if (int rc = no_more(pc)) return rc;
    std::string dir = resolved(arg);
    if (int rc = dir_check_writable(dir.c_str(), 1)) return rc;
    *folder = dir;
    *set_flag = true;
    return 0;
}

int net_cd(const std::string &arg)
{
    std::string a = resolved(arg);
    if (a.empty()) return err_report(198);
    std::string target;
    if (path_is_absolute(a.c_str())) {
        target = a;
    } else {
        if (netst.site.empty()) {
            err_print("from not yet set\n");
            return 198;
        }
        if (a[0] == '.') {
            if (a.size() > 1 && (a.back() == '/' || a.back() == ':' || a.back() == '\\')) a.pop_back();
            if (a == ".") {
                netst.site_loaded = false;
                target = netst.site;
            } else if (a == "..") {
                char dir[PATH_BUF_SIZE];
                path_split(netst.site.c_str(), dir, nullptr);
                target = dir;
            } else {
                return err_report(198);
            }
        } else {
            target = joined(netst.site, a);
            if (target.empty()) return err_report(198);
        }
    }
    return net_load_site(target.c_str(), true);
}

int net_link(parse_ctx *pc)
{
    std::string name = word_narrow(pc);
    if (!name.empty() && name[0] == '"') name.erase(0, 1);
    if (name.empty() || name.size() > PKG_NAME_MAX || begins_separator(name.c_str())) return err_report(198);
    if (int rc = no_more(pc)) return rc;
    if (int rc = net_load_site(netst.site.c_str(), false)) return rc;
    for (int i = 0; i < net_toc.n_entries; ++i) {
        if (net_toc.kind[i] != TOC_LINK || name != net_toc.text(net_toc.name[i])) continue;
        std::string target = net_toc.text(net_toc.target[i]);
        if (!target.empty() && target[0] == '"') target.erase(0, 1);
        if (!path_is_absolute(target.c_str())) target = joined(netst.site, target);
        return net_load_site(target.c_str(), true);
    }
    return err_not_found(name.c_str());
}

// Shows one package of a site in full.
int describe_on(const std::string &site, const char *name)
{
    if (int rc = net_load_site(site.c_str(), false)) return rc;
    pkg_desc pkg;
    if (int rc = pkg_fetch(name, &pkg)) return rc;
    return pkg_page(&pkg, PKGPAGE_FULL | PKGPAGE_SITE);
}

int net_describe(parse_ctx *pc)
{
    char token[PARSE_TOKEN_SIZE];
    if (tok_next_string(pc, token) != 0) return err_report(198);
    std::string site, name;
    if (int rc = pkg_argument_parse(token, &site, &name)) return rc;
    char pkgname[PATH_BUF_SIZE];
    std::snprintf(pkgname, sizeof pkgname, "%s", name.c_str());
    pkg_name_default_ext(pkgname);
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    if (site.empty()) {
        char from[NET_SITE_MAX + 1];
        if (!opt_string_arg(&tok, &syntax_global, "from", 2, from, sizeof from, 1)) return 909;
        site = from;
    }
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    return describe_on(site.empty() ? netst.site : site, pkgname);
}

// The two periodicals: the bulletin by issue number, the journal by
// volume and number.
int net_periodical(parse_ctx *pc, bool journal)
{
    const char *abbr = journal ? "kj" : "kb";
    std::string issue = word_narrow(pc);
    std::string s = issue;
    if (s.compare(0, 2, abbr) == 0) s.erase(0, 2);
    auto digits = [](const std::string &t) {
        return !t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    std::string folder;
    if (!journal) {
        if (!s.empty() && s[0] == '-') s.erase(0, 1);
        if (!digits(s)) return err_report(198);
        folder = std::string(abbr) + std::to_string(std::atoi(s.c_str()));
    } else {
        size_t minus = s.find('-');
        if (minus == std::string::npos || !digits(s.substr(0, minus)) || !digits(s.substr(minus + 1)))
            return err_report(198);
        folder = std::string(abbr) + std::to_string(std::atoi(s.substr(0, minus).c_str())) + "-" +
                 std::to_string(std::atoi(s.substr(minus + 1).c_str()));
    }
    const char *m = mac_value(journal ? JOURNAL_MACRO : BULLETIN_MACRO);
    std::string site = joined(m && m[0] ? m : journal ? JOURNAL_ARCHIVE : BULLETIN_ARCHIVE, folder);
    std::string pkg = word_narrow(pc);
    if (!pkg.empty() && pkg[0] == '"') pkg.erase(0, 1);
    if (pkg.empty()) return net_load_site(site.c_str(), true);
    if (pkg.size() > PKG_NAME_MAX || begins_separator(pkg.c_str())) return err_report(198);
    if (int rc = no_more(pc)) return rc;
    for (char &c : pkg)
        if (c == '.') c = '_';
    pkg += ".pkg";
    return describe_on(site, pkg.c_str());
}

int net_query()
{
    net_default_ado_dir();
    disp_kmcl_at(LEVEL_TEXT, "from    {hilite:" + kmcl_escape(netst.site) + "}\n");
    disp_kmcl_at(LEVEL_TEXT, "ado     {hilite:" + kmcl_escape(netst.ado_dir) + "}\n");
    disp_kmcl_at(LEVEL_TEXT, netst.other_dir.empty() ? std::string("other   (current directory)\n")
                                                      : "other   {hilite:" + kmcl_escape(netst.other_dir) + "}\n");
    return 0;
}

void history_note()
{
    if (!netst.site_loaded) return;
    int &i = netst.history_index;
    if (i >= 0 && netst.history[i] == netst.site) return;
    i = i < 0 || i >= NET_HISTORY - 1 ? 0 : i + 1;
    netst.history[i] = netst.site;
}

int page_number() { return netst.history_index < 0 ? 1 : netst.history_index + 2; }

// The page of a remote help file.
int net_remote_help(parse_ctx *pc)
{
    disp_newline();
    disp_kmcl_at(LEVEL_TEXT, "{.-}\n{hilite:display remote help file}\n{.-}\n");
    disp_newline();
    std::string url;
    std::string w = word_narrow(pc);
    if (int rc = path_arg_check(&url, w.c_str())) return rc;
    char tmp[PATH_BUF_SIZE];
    if (temp_file_next(tmp) != 0) return file_error_rc(603, tmp);
    if (int rc = url_copy_checked(url.c_str(), tmp, 0)) return rc;
    textline_reader r;
    if (textline_open(&r, tmp, TEXTLINE_READ, 0)) return 601;
    char line[1024];
    int got = textline_read_nonblank(&r, line, sizeof line);
    std::string first = got > 0 ? line : "";
    bool have_first = got > 0;
    if (first.compare(0, 3, ".h ") == 0) {
        std::string target = first.substr(3, 36);
        while (!target.empty() && (target.back() == '\r' || target.back() == '\n')) target.pop_back();
        char ext[16];
        file_extension(ext, url.c_str(), 12);
        char dir[PATH_BUF_SIZE];
        path_split(url.c_str(), dir, nullptr);
        std::string next = joined(dir, target + ext);
        textline_close(&r);
        disp_text_at(LEVEL_TEXT, url + " redirects to " + next + "\n\n");
        char tmp2[PATH_BUF_SIZE];
        if (temp_file_next(tmp2) != 0) return file_error_rc(603, tmp2);
        if (int rc = url_copy_checked(next.c_str(), tmp2, 0)) return rc;
        if (textline_open(&r, tmp2, TEXTLINE_READ, 0)) return 601;
        url = next;
        have_first = false;
    }
    disp_kmcl_at(LEVEL_TEXT, "{p 0 7}\nNote:  Some links below may not work because you have not yet chosen to install "
                             "this package.\n\n");
    disp_kmcl_at(LEVEL_TEXT, "{hilite:" + kmcl_escape(url) + "}:\n");
    disp_kmcl_header();
    disp_kmcl_at(LEVEL_TEXT, "{k6hlp}\n");
    uint8_t cr = 0;
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    auto show = [&](const std::string &l) {
        std::string t = l + "\n";
        net_write_lines(&cr, t.data(), static_cast<int>(t.size()));
    };
    if (have_first) show(first);
    while (!interp.break_flag) {
        int rc = textline_read_nonblank(&r, line, sizeof line);
        if (rc <= 0) break;
        show(line);
    }
    textline_close(&r);
    disp_kmcl_header();
    if (!interp.break_flag) disp_kmcl_at(LEVEL_TEXT, "{hilite:(remote file ends)}\n");
    disp_kmcl_at(LEVEL_TEXT, "{.-}\n");
    return interp.break_flag;
}

}  // namespace

int pkg_argument_parse(const char *token, std::string *site, std::string *name)
{
    if (path_is_url(token) || begins_separator(token)) {
        char dir[PATH_BUF_SIZE], file[PATH_BUF_SIZE];
        path_split(token, dir, file);
        if (std::strlen(file) >= 80) {
            err_print(std::string(file) + ": filename too long\n");
            return 198;
        }
        if (!file[0]) return err_report(198);
        *site = dir;
        *name = file;
        return 0;
    }
    std::string n = token[0] == '"' ? token + 1 : token;
    if (n.empty() || n.size() > PKG_NAME_MAX || begins_separator(n.c_str())) return err_report(198);
    *name = n;
    return 0;
}

void net_default_ado_dir()
{
    if (netst.ado_dir_set) return;
    char plus[PATH_BUF_SIZE] = "PLUS";
    sysdir_expand(plus);
    netst.ado_dir = plus;
}

int path_arg_check(std::string *out, const char *text)
{
    std::string t = text ? text : "";
    if (!t.empty() && t[0] == '"') t.erase(0, 1);
    if (!t.empty() && t.size() < NET_SITE_MAX + 1) {
        *out = t;
        return 0;
    }
    if (!netst.inside) return err_report(198);
    disp_kmcl_header();
    std::string shown = t.empty() ? "<nothing>" : t.substr(0, 19) + "..." + t.substr(t.size() - 15);
    err_print("The file or URL specified, " + shown + ", is invalid\n");
    return 198;
}

int net_load_site(const char *site_in, bool show)
{
    std::string requested = site_in ? site_in : "";
    if (requested == netst.site && netst.site_loaded) return show ? site_page(&net_toc) : 0;
    std::string arg;
    if (int rc = path_arg_check(&arg, requested.c_str())) return rc;
    const std::string typed = arg;
    arg = resolved(arg);
    const bool web = path_is_url(arg.c_str());
    if (!web && arg[0] != '/') {
        err_print(typed + " is not an absolute path or a URL\n");
        return 198;
    }
    if (netst.site_loaded && arg == netst.site) return show ? site_page(&net_toc) : 0;
    char tmp[PATH_BUF_SIZE];
    int rc = temp_file_next(tmp) ? file_error_rc(603, tmp) : 0;
    if (rc == 0) {
        const std::string toc = joined(arg, "korva.toc");
        rc = toc.empty() ? err_report(198) : url_copy_checked(toc.c_str(), tmp, 0);
    }
    if (rc) {
        disp_kmcl_header();
        std::string k = "{hilite:" + kmcl_escape(arg) + "} either\n";
        k += web ? "  1)  is not a valid URL, or\n  2)  could not be contacted, or\n"
                   "  3)  is not a Korva download site (has no korva.toc file).\n"
                 : "  1)  does not exist or\n  2)  is not a Korva download directory (has no korva.toc file).\n";
        err_print_kmcl(k);
        if (netst.site_loaded) err_print("\ncurrent site is still " + netst.site + "\n");
        return rc;
    }
    textline_reader r;
    if (textline_open(&r, tmp, TEXTLINE_READ, 0)) return 9610;
    netst.site_loaded = false;
    rc = toc_read(&net_toc, &r);
    textline_close(&r);
    file_unlink(tmp);
    if (rc) return rc;
    if (net_toc.off) {
        err_print(arg + " is temporarily unavailable\n");
        return 696;
    }
    netst.site = arg;
    netst.site_loaded = true;
    return show ? site_page(&net_toc) : 0;
}

int net_dispatch(int run, std::string *page_text)
{
    parse_ctx *pc = &interp.parse;
    const std::string w = word_wide(pc);
    if (w.empty()) return net_load_site(netst.site.c_str(), true);
    if (w == "cd") {
        if (page_text) netst.site_loaded = false;
        std::string a = word_narrow(pc), arg;
        if (a.empty()) return err_report(198);
        if (int rc = path_arg_check(&arg, a.c_str())) return rc;
        if (int rc = no_more(pc)) return rc;
        int rc = net_cd(arg);
        if (rc == 0) note_from(page_text);
        return rc;
    }
    if (abbrev(w, "describe", 1)) return net_describe(pc);
    if (w == "kb" || w == "kj") return net_periodical(pc, w == "kj");
    if (w == "from") {
        if (page_text) netst.site_loaded = false;
        int rc = net_from(pc);
        if (rc == 0) note_from(page_text);
        return rc;
    }
    if (w == "get") return run ? net_install(0) : net_describe(pc);
    if (abbrev(w, "install", 3)) return run ? net_install(1) : net_describe(pc);
    if (w == "uninstall") return run ? ado_uninstall() : ado_list(false);
    if (w == "link") {
        int rc = net_link(pc);
        if (rc == 0) note_from(page_text);
        return rc;
    }
    if (abbrev(w, "query", 1)) return net_query();
    if (w == "set") {
        const std::string what = word_wide(pc);
        if (what.empty()) return err_report(198);
        if (what == "from") return net_from(pc);
        if (what == "ado") return net_set_dir(pc, &netst.ado_dir, &netst.ado_dir_set);
        if (what == "other") return net_set_dir(pc, &netst.other_dir, &netst.other_dir_set);
        return err_report(198);
    }
    if (w == "clear") {
        host_lookup_cache_clear();
        return 0;
    }
    if (w == "news") {
        netst.news_page = true;
        return news_page();
    }
    if (abbrev(w, "search", 3)) return net_search();
    return page_mode() ? 198 : err_report(198);
}

int cmd_net(int)
{
    net_scope scope(true);
    int rc = net_dispatch(1, nullptr);
    disp_kmcl_header();
    return rc;
}

int cmd_news(int)
{
    net_scope scope(true);
    return news_page();
}

int news_page()
{
    char tmp[PATH_BUF_SIZE];
    if (temp_file_next(tmp) != 0) return file_error_rc(603, tmp);
    int rc = url_copy_checked(NEWS_URL, tmp, FOPEN_QUIET);
    if (rc) {
        if (page_mode()) disp_kmcl_at(LEVEL_TEXT, "{.-}\n");
        // Not found: 601, or 661 when asked through a proxy.
        if (rc == 601 || rc == 661) {
            disp_text_at(LEVEL_TEXT, "(no news)\n");
            if (page_mode()) disp_kmcl_at(LEVEL_TEXT, "{.-}\n");
            return 0;
        }
        if ((rc = url_copy_checked(NEWS_URL, tmp, 0))) return rc;
    }
    textline_reader r;
    if (textline_open(&r, tmp, TEXTLINE_READ, 0)) return 9610;
    disp_kmcl_header();
    disp_kmcl_at(LEVEL_TEXT, "{k6hlp}\n");
    {
        remote_links remote;
        interp.output_level = LEVEL_TEXT;
        disp_set_style();
        uint8_t cr = 0;
        char line[PKG_LINE_MAX + 1];
        for (;;) {
            int got = textline_read_nonblank(&r, line, sizeof line);
            if (got <= 0) break;
            if (got == 2) continue;  // longer than 199 characters: not shown
            std::string t = std::string(line) + "\n";
            net_write_lines(&cr, t.data(), static_cast<int>(t.size()));
        }
    }
    textline_close(&r);
    disp_kmcl_header();
    if (page_mode()) disp_kmcl_at(LEVEL_TEXT, "{.-}\n");
    return 0;
}

int net_link_page(const char *text, int run)
{
    page_parse_scope parse(text);
    std::string page_text = text ? text : "";
    int rc;
    {
        net_scope scope(true);
        netst.news_page = false;
        rc = net_dispatch(run, &page_text);
    }
    disp_kmcl_header();
    page_error_lines(rc);
    if (!netst.news_page) disp_kmcl_at(LEVEL_TEXT, "({back:click here to return to the previous screen})\n");
    netst.news_page = false;
    history_note();
    return page_number();
}

int net_show_page(const char *text)
{
    page_parse_scope parse(text);
    int rc;
    {
        net_scope scope(true);
        remote_links remote;
        rc = net_remote_help(&interp.parse);
    }
    disp_kmcl_header();
    page_error_lines(rc);
    disp_kmcl_at(LEVEL_TEXT, "({back:click here to return to the previous screen})\n");
    return rc;
}

void net_page_site_restore(int number)
{
    if (number < 1 || number - 2 == netst.history_index || number - 2 == -1) return;
    if (number - 2 >= NET_HISTORY) return;
    netst.history_index = number - 2;
    const std::string &entry = netst.history[netst.history_index];
    if (entry != netst.site) {
        netst.site = entry;
        netst.site_loaded = false;
    }
}
