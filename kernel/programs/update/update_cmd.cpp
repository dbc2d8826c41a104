#include "kernel/programs/update/update_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/commands.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/files/textline_reader.h"
#include "kernel/programs/update/component_update.h"
#include "kernel/programs/update/exe_update.h"
#include "kernel/programs/update/update_all.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/update/update_site.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/interp/core/win_prefs.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int COMMENT_PIECE = 80;   // 79 characters of a comment line are shown

void kmcl(const std::string &k) { disp_kmcl_at(LEVEL_TEXT, k); }
void text(const std::string &t) { disp_text_at(LEVEL_TEXT, t); }

std::string setting(const char *name)
{
    char v[UPDATE_DATE_MAX + 2] = {};
    winpref_get("set_w", name, "", v, sizeof v);
    return v;
}

// A level for r(): the day number, or missing when the text is no date.
double level_value(const std::string &date) { return date_parse_mask(date.c_str(), "dmy", missing_double(0)); }

void rule() { kmcl("{.-}\n"); }

void heading(const std::string &title_kmcl)
{
    rule();
    kmcl(title_kmcl + "\n");
    rule();
}

struct component_dates {
    std::string ado, docs, utilities, docs_dir, util_dir;
};

component_dates installed_dates()
{
    component_dates d;
    d.ado = update_date_base();
    d.docs = update_date_docs(&d.docs_dir);
    d.utilities = update_date_utilities(&d.util_dir);
    return d;
}

void store_folders(const component_dates &d, bool with_class)
{
    ret_set_macro("dir_docs", d.docs_dir.c_str(), RESULT_VISIBLE);
    ret_set_macro("dir_utilities", d.util_dir.c_str(), RESULT_VISIBLE);
    ret_set_macro("dir_ado", update_base_dir().c_str(), RESULT_VISIBLE);
    ret_set_macro("dir_exe", update_install_dir().c_str(), RESULT_VISIBLE);
    ret_set_macro("name_exe", UPDATE_EXE_NAME, RESULT_VISIBLE);
    if (with_class) {
        ret_set_macro("class_exe", UPDATE_PLATFORM, RESULT_VISIBLE);
        ret_set_macro("genclass_exe", UPDATE_GENCLASS, RESULT_VISIBLE);
    }
}

// The site's comment: update.msg when an update is available, else
// noupdate.msg; shown as text, four blanks in front of each line.
void comment_file(bool available)
{
    if (!update_state.valid) return;
    const std::string src = update_folder_join(update_state.folder, available ? "update.msg" : "noupdate.msg");
    char tmp[PATH_BUF_SIZE];
    if (src.empty() || temp_file_next(tmp) != 0) return;
    if (url_copy(src.c_str(), tmp, FOPEN_QUIET) != 0) return;
    textline_reader r;
    if (textline_open(&r, tmp, TEXTLINE_READ, 0)) {
        file_unlink(tmp);
        return;
    }
    text("\nComment\n");
    char line[COMMENT_PIECE];
    while (textline_read_nonblank(&r, line, sizeof line) > 0) text(std::string("    ") + line + "\n");
    textline_close(&r);
    file_unlink(tmp);
}

// update from site: the site word (a path or URL stays one word).
int from_word(std::string *site)
{
    parse_ctx *pc = &interp.parse;
    std::string w = tok_next(pc, TOK_SEP_STRING);
    if (w.empty() || (w.size() == 1 && w[0] == '"')) return err_report(198);
    if (int rc = update_site_normalise(site, update_site_word(w), true)) return rc;
    if (*tok_next(pc, TOK_SEP_COMMAND) != '\0') return err_report(198);
    return 0;
}

int status_cmd()
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    const bool with_class = opt_find(&tok, &syntax_global, "class", 1, false) != 0;
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    const bool page = page_mode();
    if (page) heading("{hilite:update}");
    int rc = update_status(with_class);
    if (page) rule();
    return rc;
}

int query_cmd()
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    std::string site;
    bool given = false;
    if (int rc = update_site_from(&site, &given)) return rc;
    parse_ctx tok{};
    const bool with_class = opt_find(&tok, &syntax_global, "class", 1, false) != 0;
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    const bool page = page_mode();
    if (page) heading("{hilite:update query}");
    int rc = update_site_contact(given ? site : update_state.site, false);
    if (rc == 0) rc = update_query(with_class);
    if (page) rule();
    return rc == 0 ? interp.break_flag : rc;
}

int from_cmd()
{
    std::string site;
    if (int rc = from_word(&site)) return rc;
    if (page_mode()) {
        rule();
        kmcl("{hilite:update from }{hilite:" + kmcl_escape(site) + "}\n");
        rule();
    }
    int rc = update_site_contact(site, false);
    if (rc == 0) rc = update_query(false);
    return rc == 0 ? interp.break_flag : rc;
}

// update ado, utilities and executable: a note unless update_oride.
int deprecated(const char *word)
{
    kmcl(std::string("\n{reset}{hi:update ") + word + "} has been deprecated. Use {hi:update all} instead.\n");
    return 0;
}

}  // namespace

int update_status(bool with_class)
{
    const component_dates d = installed_dates();
    if (!page_mode()) {
        ret_clear();
        ret_set_scalar("inst_exe", level_value(UPDATE_EXE_LEVEL), RESULT_VISIBLE);
        ret_set_scalar("inst_ado", level_value(d.ado), RESULT_VISIBLE);
        ret_set_scalar("inst_utilities", level_value(d.utilities), RESULT_VISIBLE);
        ret_set_scalar("inst_docs", level_value(d.docs), RESULT_VISIBLE);
        store_folders(d, with_class);
    }
    return update_status_display(false);
}

int update_query(bool with_class)
{
    const component_dates d = installed_dates();
    const std::string exe = update_date_site_exec(UPDATE_PLATFORM);
    const std::string ado = update_date_site_ado();
    const std::string util = update_date_site_utility(UPDATE_UTIL_CLASS);
    const std::string docs = update_date_site_docs();
    if (!page_mode()) {
        ret_clear();
        ret_set_scalar("inst_exe", level_value(UPDATE_EXE_LEVEL), RESULT_VISIBLE);
        ret_set_scalar("avbl_exe", level_value(exe), RESULT_VISIBLE);
        ret_set_scalar("inst_ado", level_value(d.ado), RESULT_VISIBLE);
        ret_set_scalar("avbl_ado", level_value(ado), RESULT_VISIBLE);
        ret_set_scalar("inst_utilities", level_value(d.utilities), RESULT_VISIBLE);
        ret_set_scalar("avbl_utilities", level_value(util), RESULT_VISIBLE);
        ret_set_scalar("inst_docs", level_value(d.docs), RESULT_VISIBLE);
        ret_set_scalar("avbl_docs", level_value(docs), RESULT_VISIBLE);
        store_folders(d, with_class);
    }
    winpref_set("set_w", "update_query_date", update_today().c_str());
    return update_status_display(true);
}

int update_status_display(bool after_check)
{
    const std::string q = setting("update_query_date");
    const std::string a = setting("adosourcedate");
    const std::string i = update_date_base();
    const bool available = update_day(a) > update_day(i);
    const bool page = page_mode();

    text("\nUpdate status\n\n");
    text("    Last check for updates:  ");
    if (text_trim(q, TEXT_BLANKS_TABS).empty()) {
        kmcl("{hilite:not checked}\n");
        text("    New update available:    ");
        kmcl("{hilite:not checked}\n");
    } else {
        kmcl("{hilite:" + kmcl_escape(q) + "}\n");
        text("    New update available:    ");
        if (available) {
            kmcl("{hilite:" + kmcl_escape(a) + "}");
            if (update_state.contacted && update_state.valid) {
                const std::string news = update_folder_join(update_state.folder, "ado/whatsnew.krhlp");
                if (!news.empty() && news.find_first_of("\"{}") == std::string::npos)
                    kmcl("  {view \"" + news + "\":(what's new)}");
            }
        } else {
            kmcl("{hilite:none}");
            text("         (as of " + text_trim(q, TEXT_BLANKS_TABS) + ")");
        }
        text("\n");
    }
    text("    Current update level:    ");
    kmcl("{hilite:" + kmcl_escape(i) + "}");
    if (update_day(i) > 0) kmcl("  {help whatsnew:(what's new)}");
    text("\n\n");

    if (after_check) comment_file(available);
    if (int rc = update_consistency_check()) return rc;

    text("\nPossible actions\n\n    ");
    if (available) {
        if (page) {
            kmcl("{update all:Install available updates}");
        } else {
            kmcl("{korva update all:Install available updates}");
            text("             (or type -update all-)");
        }
    } else if (after_check) {
        text("Do nothing; all files are up to date.");
    } else if (page) {
        kmcl("{update query:Check for available updates}");
    } else {
        kmcl("{korva update query:Check for available updates}");
        text("           (or type -update query-)");
    }
    text("\n");
    return 0;
}

int update_consistency_check()
{
    const double a = update_day(setting("adosourcedate"));
    const double d = update_day(setting("docsourcedate"));
    const double u = update_day(setting("utilsourcedate"));
    const double x = update_day(setting("xeqsourcedate"));
    const double ado = update_day(update_date_base());
    const double docs = update_day(update_date_docs(nullptr));
    const double util = update_day(update_date_utilities(nullptr));
    const double exe = update_day(UPDATE_EXE_LEVEL);
    // The ado files are installed last: after a complete update no other
    // component is newer than they are.
    const bool ahead = exe > ado || util > ado || docs > ado;
    const bool bad = a > ado ? ahead : (d > docs || u > util || x > exe || ahead);
    if (!bad) return 0;
    disp_newline();
    kmcl("{error:An update to Korva was not completed properly.}\n");
    kmcl(std::string("{error:You should ") + (page_mode() ? "{update all:update all}" : "{korva update all:update all}") +
         " to bring Korva up to date.}\n\n");
    return 2100;
}

int update_run()
{
    parse_ctx *pc = &interp.parse;
    parse_save at;
    parse_ctx_save(pc, &at);
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty() || w[0] == ',') {
        parse_ctx_restore(pc, &at);
        return status_cmd();
    }
    auto prefix = [&](const char *full, size_t min) {
        return w.size() >= min && w.size() <= std::strlen(full) && std::strncmp(full, w.c_str(), w.size()) == 0;
    };
    if (w == "from") return from_cmd();
    if (prefix("query", 1)) return query_cmd();
    if (w == "all") return update_all();
    if (prefix("documentation", 3)) {
        if (!ksettings.update_oride) return err_report(198);
        return update_component_cmd(COMP_DOCS);
    }
    if (w == "executable") return ksettings.update_oride ? update_executable_cmd() : deprecated("executable");
    if (w == "utilities") return ksettings.update_oride ? update_component_cmd(COMP_UTILITIES) : deprecated("utilities");
    if (w == "ado") return ksettings.update_oride ? update_component_cmd(COMP_ADO) : deprecated("ado");
    if (w == "swap") {
        kmcl("\n{reset}{hi:update swap} has been deprecated because the operation is no longer necessary.\n");
        return 0;
    }
    return err_report(198);
}

int cmd_update(int)
{
    const int32_t temp_level = interp.tempfile_count;
    kmcl_stream *s = interp.current_stream;
    const uint8_t more = s ? s->more_enabled : 0;
    if (s) s->more_enabled = 0;
    const int rc = update_run();
    if (s && interp.current_stream == s) s->more_enabled = more;
    temp_files_drop(temp_level);
    if (LEVEL_TEXT >= interp.quiet_level) {
        disp_kmcl_header();
        disp_flush();
    }
    return rc;
}
