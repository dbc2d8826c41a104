#include "kernel/programs/net/pkg_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/expr/dates/date_names.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/net/url_download.h"

toc_desc net_toc;
char pkg_platform_extra[64] = "";

namespace {

// The next line as the readers see it: at most 199 characters (the rest
// of a longer line skipped), tabs as blanks. 1 for a line, 0 at the end,
// negative on a read error.
int next_line(textline_reader *r, std::string &line)
{
    char buf[PKG_LINE_MAX + 1];
    int rc = textline_read_nonblank(r, buf, sizeof buf);
    if (rc <= 0) return rc;
    line = buf;
    for (char &c : line)
        if (c == '\t') c = ' ';
    return 1;
}

// The next token of a text with the narrow separator set; empty at the end.
std::string next_token(parse_ctx *pc) { return tok_next(pc, TOK_SEP_STRING); }

int toc_pool_copy(toc_desc *toc, const std::string &text)
{
    int n = static_cast<int>(text.size());
    if (toc->pool_use + n + 1 >= TOC_POOL_SIZE) return -1;
    int ref = toc->pool_use;
    std::memcpy(toc->pool + ref, text.c_str(), static_cast<size_t>(n) + 1);
    toc->pool_use += n + 1;
    return ref;
}

void version_message(int version, const char *what, bool header)
{
    if (header) disp_kmcl_header();
    err_print("your version of Korva does not understand version " + std::to_string(version) + what + "\n");
    err_print_kmcl("you should update your copy of Korva -- see help {help update}\n");
}

// The base name: the part after the last "/", ":" or "\".
const char *base_of(const char *name)
{
    const char *b = name;
    for (const char *p = name; *p; ++p)
        if (*p == '/' || *p == ':' || *p == '\\') b = p + 1;
    return b;
}

// Prints one link line of a site page's block.
void p2col_link(const char *format, const char *name, const char *desc)
{
    char arg[PKG_LINE_MAX + 16];
    std::snprintf(arg, sizeof arg, format, name);
    std::string k = "{p2col :{net ";
    k += arg;
    k += ":";
    k += name;
    k += "}}";
    k += desc;
    k += "{p_end}\n";
    disp_kmcl(k.c_str());
}

}  // namespace

int toc_version(const char *line)
{
    std::string rest = text_trim(line + 1);
    if (rest.empty() || int_text_check(rest.c_str()) != 0 || rest[0] == '-' || rest[0] == '+') return 0;
    if (rest.size() > 9) return 1000000000;
    return std::atoi(rest.c_str());
}

int toc_read(toc_desc *toc, textline_reader *reader)
{
    toc->off = false;
    toc->pool_use = 0;
    toc->n_entries = toc->n_desc = 0;
    toc->version = 1;
    std::string line;
    while (next_line(reader, line) > 0) {
        if (line == "OFF") {
            toc->off = true;
            break;
        }
        if (line.empty()) continue;
        const char kind = line[0];
        const char second = line.size() > 1 ? line[1] : '\0';
        if (kind == 'v' && second == ' ') {
            int v = toc_version(line.c_str());
            if (v > 3) {
                version_message(v, " korva.toc files;", true);
                return 610;
            }
            if (v > 0) toc->version = v;
        } else if (kind == 'd' && (second == ' ' || second == '\0')) {
            if (toc->n_desc >= TOC_DESC_MAX) continue;
            int ref = toc_pool_copy(toc, text_trim(line.substr(1)));
            if (ref >= 0) toc->desc[toc->n_desc++] = ref;
        } else if ((kind == 'p' || kind == 't' || kind == 'l') && second == ' ') {
            if (toc->n_entries >= TOC_ENTRIES_MAX) break;
            std::string rest = line.substr(2);
            parse_ctx pc;
            parse_ctx_point(&pc, rest.data());
            std::string name = next_token(&pc);
            std::string target = kind == 'l' ? next_token(&pc) : std::string();
            std::string desc = text_trim(pc.position ? pc.position : "");
            int i = toc->n_entries;
            toc->kind[i] = kind == 't' ? TOC_DIR : kind == 'p' ? TOC_PKG : TOC_LINK;
            toc->name[i] = toc_pool_copy(toc, name);
            toc->description[i] = toc->name[i] < 0 ? -1 : toc_pool_copy(toc, desc);
            toc->target[i] = -1;
            if (kind == 'l' && toc->description[i] >= 0) toc->target[i] = toc_pool_copy(toc, target);
            if (toc->name[i] < 0 || toc->description[i] < 0 || (kind == 'l' && toc->target[i] < 0)) break;
            ++toc->n_entries;
        }
    }
    return 0;
}

int pkg_pool_copy(pkg_desc *pkg, const char *text)
{
    int n = static_cast<int>(std::strlen(text));
    if (pkg->pool_use + n + 1 >= PKG_POOL_SIZE) return -1;
    int ref = pkg->pool_use;
    std::memcpy(pkg->pool + ref, text, static_cast<size_t>(n) + 1);
    pkg->pool_use += n + 1;
    return ref;
}

int pkg_add_file(pkg_desc *pkg, const char *name, bool always_installable)
{
    if (pkg->n_files >= PKG_FILES_MAX) return err_report(640);
    int ref = pkg_pool_copy(pkg, name);
    if (ref < 0) return err_report(640);
    int i = pkg->n_files++;
    pkg->files[i] = ref;
    pkg->site_names[i] = -1;
    pkg->temp[i] = -1;
    pkg->kinds[i] = always_installable || file_kind_installable(name) ? 1 : 0;
    return 0;
}

bool pkg_platform_matches(const char *word)
{
    static const std::string own = std::string("linux64_") + (edition::code == 3 ? "vx" : edition::code == 2 ? "vy" : "vz");
    return std::strcmp(word, "LINUX64") == 0 || own == word || (pkg_platform_extra[0] && std::strcmp(word, pkg_platform_extra) == 0);
}

int pkg_add_platform_file(pkg_desc *pkg, char letter, const char *rest)
{
    std::string text = rest;
    size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return 0;
    size_t b = text.find(' ', a);
    std::string word = text.substr(a, b == std::string::npos ? std::string::npos : b - a);
    // A line that ends right after its platform word is passed over, as is
    // one for another platform.
    if (b == std::string::npos || !pkg_platform_matches(word.c_str())) return 0;
    std::string names = text.substr(b);
    parse_ctx pc;
    parse_ctx_point(&pc, names.data());
    std::string first = text_trim(next_token(&pc));
    std::string second = text_trim(next_token(&pc));
    if (first.empty()) {
        err_print(std::string("\"") + letter + " " + word + "\"\n");
        return err_report(641);
    }
    const std::string &installed = second.empty() ? first : second;
    if (int rc = pkg_add_file(pkg, installed.c_str(), letter == 'G')) return rc;
    if (!second.empty()) {
        int ref = pkg_pool_copy(pkg, first.c_str());
        if (ref < 0) {
            --pkg->n_files;
            return err_report(640);
        }
        pkg->site_names[pkg->n_files - 1] = ref;
    }
    return 0;
}

int pkg_read(pkg_desc *pkg, textline_reader *reader, int mode)
{
    pkg->serial = -1;
    pkg->version = 1;
    const bool tracking = mode == PKG_MODE_TRACKING;
    if (tracking) {
        pkg->n_files = pkg->n_desc = 0;
        pkg->pool_use = 0;
        pkg->source = pkg->name = -1;
        pkg->date[0] = '\0';
    }
    std::string line;
    for (;;) {
        int rc = next_line(reader, line);
        if (rc == 0) return -1;
        if (rc < 0) return err_report(692);
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        const char kind = line[0];
        const char second = line.size() > 1 ? line[1] : '\0';
        const std::string rest = line.size() > 2 ? line.substr(2) : std::string();
        if (kind == '*') continue;
        if (kind == 'e' && (second == ' ' || second == '\0')) return 0;
        if (kind == 'v' && second == ' ') {
            int v = toc_version(line.c_str());
            if (v > 3) {
                version_message(v, " package files;", false);
                return 610;
            }
            if (v > 0) pkg->version = v;
            continue;
        }
        if (kind == 'd' && (second == ' ' || second == '\0')) {
            if (pkg->n_desc >= PKG_DESC_MAX) continue;
            int ref = pkg_pool_copy(pkg, text_trim_right(rest).c_str());
            if (ref < 0) return err_report(640);
            pkg->desc[pkg->n_desc++] = ref;
            continue;
        }
        if ((kind == 'f' || kind == 'F') && second == ' ') {
            std::string name = text_trim(rest);
            // Paths in the tracking file are read with either separator.
            if (tracking)
                for (char &c : name)
                    if (c == '\\') c = '/';
            if (int rc2 = pkg_add_file(pkg, name.c_str(), tracking || kind == 'F')) return rc2;
            continue;
        }
        if (!tracking && (kind == 'g' || kind == 'G') && second == ' ') {
            if (int rc2 = pkg_add_platform_file(pkg, kind, rest.c_str())) return rc2;
            continue;
        }
        if (!tracking && kind == 'h' && second == ' ') {
            std::string need = text_trim(rest);
            bool found = false;
            for (int i = 0; i < pkg->n_files && !found; ++i) found = need == base_of(pkg->text(pkg->files[i]));
            if (!found) {
                err_print_kmcl("{p 0 4 2}\n");
                err_print("package does not contain\n" + need + "\nfor LINUX64 platform\n");
                err_print_kmcl("{p_end}\n");
                return 601;
            }
            continue;
        }
        if (tracking && second == ' ' && (kind == 'S' || kind == 'N' || kind == 'D' || kind == 'U')) {
            std::string value = text_trim(rest);
            if (kind == 'S') pkg->source = pkg_pool_copy(pkg, value.c_str());
            else if (kind == 'N') pkg->name = pkg_pool_copy(pkg, value.c_str());
            else if (kind == 'D') std::snprintf(pkg->date, sizeof pkg->date, "%.11s", rest.c_str());
            else pkg->serial = !value.empty() && int_text_check(value.c_str()) == 0 && value.size() < 10 ? std::atoi(value.c_str()) : -1;
            continue;
        }
        // Any other line is a description line as a whole.
        if (pkg->n_desc >= PKG_DESC_MAX) continue;
        int ref = pkg_pool_copy(pkg, text_trim_right(line).c_str());
        if (ref >= 0) pkg->desc[pkg->n_desc++] = ref;
    }
}

int pkg_fetch(const char *name, pkg_desc *pkg)
{
    pkg->n_files = pkg->n_desc = 0;
    pkg->entry = 0;
    pkg->pool_use = 0;
    char joined[PATH_BUF_SIZE], dir[PATH_BUF_SIZE], file[PATH_BUF_SIZE];
    if (path_join(joined, netst.site.c_str(), name) != 0) return err_report(640);
    path_split(joined, dir, file);
    pkg->source = pkg_pool_copy(pkg, dir);
    pkg->name = pkg_pool_copy(pkg, file);
    if (pkg->source < 0 || pkg->name < 0) return err_report(640);
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    date_dmy_text(pkg->date, t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    char tmp[PATH_BUF_SIZE];
    int rc = temp_file_next(tmp) ? 603 : url_copy_checked(joined, tmp, 0);
    if (rc == 0) {
        textline_reader r;
        if (textline_open(&r, tmp, TEXTLINE_READ, 0)) return 9610;
        rc = pkg_read(pkg, &r, PKG_MODE_PACKAGE);
        textline_close(&r);
        if (rc <= 0) return 0;
    }
    disp_kmcl_header();
    disp_kmcl_at(3, "could not load {hilite:" + kmcl_escape(file) + "} from {hilite:" + kmcl_escape(netst.site) + "}\n");
    return rc;
}

bool pkg_link_safe(const std::string &text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || std::strchr("\"{}@!^", c)) return false;
    return true;
}

void pkg_name_disp(int version, const char *name)
{
    std::string n = name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pkg") == 0) n.resize(n.size() - 4);
    disp_hilite(version, n.c_str());
}

int site_page(const toc_desc *toc)
{
    disp_kmcl_header();
    remote_links remote;
    const char *rule = toc->version == 1 ? ".-\n" : "{.-}\n";
    if (toc->version == 1) disp_kmcl("{k6hlp}\n");
    disp_kmcl(rule);
    disp_text(netst.site.c_str());
    disp_newline();
    if (toc->n_desc > 0) disp_hilite(toc->version, toc->text(toc->desc[0]));
    else disp_text("(no title)");
    disp_newline();
    disp_kmcl(rule);
    // The rest of the page is KMCL whatever the version.
    disp_kmcl_header();
    if (interp.break_flag) return interp.break_flag;
    if (toc->n_desc >= 2) {
        disp_newline();
        for (int i = 1; i < toc->n_desc; ++i) {
            disp_kmcl(toc->text(toc->desc[i]));
            disp_newline();
        }
    }
    int count[3] = {0, 0, 0};
    for (int i = 0; i < toc->n_entries; ++i) ++count[toc->kind[i]];
    if (count[TOC_DIR] == 0 && count[TOC_PKG] == 0) {
        if (count[TOC_LINK] == 0) {
            disp_newline();
            disp_text("This site provides additions and other materials for use with Korva but\n"
                      "provides no table of contents.  No doubt you have a memo from somebody\n");
            disp_kmcl("telling you what you can -{hilite:net install}- and -{hilite:net get}-.\n");
            disp_kmcl("{.-}\n");
            return 0;
        }
    }
    struct block {
        uint8_t kind;
        const char *heading, *format;
    };
    static const block blocks[] = {
        {TOC_LINK, "PLACES you could -{hilite:net link}- to:\n", "link %s"},
        {TOC_DIR, "DIRECTORIES you could -{hilite:net cd}- to:\n", "cd %s"},
        {TOC_PKG, "PACKAGES you could -{hilite:net describe}-:\n", "describe %s"},
    };
    for (const block &b : blocks) {
        if (count[b.kind] == 0) continue;
        disp_newline();
        disp_kmcl(b.heading);
        disp_kmcl("{p2colset 5 23 25 2}{...}\n");
        for (int i = 0; i < toc->n_entries; ++i) {
            if (interp.break_flag) return interp.break_flag;
            if (toc->kind[i] != b.kind) continue;
            const char *name = toc->text(toc->name[i]);
            const char *desc = toc->text(toc->description[i]);
            if (b.kind == TOC_PKG && (name[0] == '\0' || std::strcmp(name, "-") == 0)) {
                disp_kmcl((std::string("{p2col :}{space 2}") + desc + "{p_end}\n").c_str());
                continue;
            }
            p2col_link(b.format, name, desc);
        }
        disp_kmcl("{p2colreset}{...}\n");
    }
    disp_kmcl("{.-}\n");
    return 0;
}
