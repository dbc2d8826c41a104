// The _search and lookup commands and the search page.
#include "kernel/interp/help/search_cmd.h"

#include <cstring>
#include <string>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/help/search_index.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"

search_web_hooks search_web_hook;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;

void raw(const char *text) { disp_kmcl_at(LEVEL_TEXT, text); }

void set_counts(int matches, int entries)
{
    ret_drop("matches");
    ret_drop("entries");
    ret_set_scalar("matches", matches, RESULT_VISIBLE);
    ret_set_scalar("entries", entries, RESULT_VISIBLE);
    legacy_result_set(1, matches);
    legacy_result_set(2, entries);
}

// Where the search goes: the options given, else the search-default
// setting (1 local, 2 net, any other value both).
void search_places(bool all, bool net, bool local, bool implies_local, bool *index_files, bool *web)
{
    if (!all && !net && !local && !implies_local) {
        const int sd = perm_settings.searchdefault;
        *index_files = sd != 2;
        *web = sd != 1;
        return;
    }
    *index_files = all || local || implies_local;
    *web = all || net;
}

// The using file: a name holding "/" is read as named (with ".key" when it
// has no extension), any other name is looked for along the ado path.
int using_file(const std::string &name, std::string *path)
{
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (slash != std::string::npos) {
        *path = has_ext ? name : name + ".key";
        return 0;
    }
    char found[PATH_BUF_SIZE];
    const std::string base = has_ext ? name.substr(0, dot) : name;
    const std::string ext = has_ext ? name.substr(dot + 1) : "key";
    if (!adopath_find(base.c_str(), ext.c_str(), 1, found)) {
        file_error_msg(name.c_str(), "not found");
        return 601;
    }
    *path = found;
    return 0;
}

int read_all_index_files(search_query *q, bool stop_at_error)
{
    for (const std::string &f : search_index_files()) {
        const int rc = search_read_index(q, f.c_str());
        if (rc && stop_at_error) return rc;
        if (interp.break_flag) return interp.break_flag;
    }
    return 0;
}

void index_title() { raw("\n{title:Search of official help files, FAQs, Examples, ZTs, and ZQRs}\n"); }
void web_title() { raw("\n{title:Web resources from Korva and other users}\n\n"); }

}  // namespace

int cmd_search(int)
{
    parse_ctx *pc = &interp.parse;
    char *rest = pc->position ? pc->position : const_cast<char *>("");
    char *comma = std::strchr(rest, ',');
    std::string words = text_trim(comma ? std::string(rest, comma) : std::string(rest));
    if (words.empty()) return err_report(198);
    if (words.size() > static_cast<size_t>(SEARCH_TEXT_MAX)) words.resize(SEARCH_TEXT_MAX);
    pc->position = comma ? comma : rest + std::strlen(rest);
    pc->token_start = nullptr;
    pc->pushed_back = 0;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    search_query q;
    q.text = words;
    q.detail = opt_switch(&tok, sc, "detail", 1, 1) == 1;
    q.any = opt_switch(&tok, sc, "or", 2, 0) == 1;
    const bool all = opt_switch(&tok, sc, "all", 2, 0) == 1;
    const bool net = opt_switch(&tok, sc, "net", 1, 0) == 1;
    const bool local = opt_switch(&tok, sc, "local", 1, 0) == 1;
    bool implies_local = false;
    std::string using_name;
    bool author = false, entry = false;
    if (!all && !net) {
        author = opt_switch(&tok, sc, "author", 1, 0) == 1;
        entry = opt_switch(&tok, sc, "entry", 3, 0) == 1;
        q.historical = opt_switch(&tok, sc, "historical", 1, 0) == 1;
        q.separate = opt_switch(&tok, sc, "separate", 3, 1) == 1;
        q.exact = opt_switch(&tok, sc, "exact", 2, 0) == 1;
        char klass[SEARCH_CLASS_MAX + 1];
        if (!opt_string_arg(&tok, sc, "class", 1, klass, sizeof klass, 1)) return 909;
        q.class_filter = klass;
        static const char *const classes[] = {"manual", "zqr", "faq", "zt"};
        static const int minimums[] = {3, 3, 3, 2};
        bool named = false;
        for (int i = 0; i < 4; ++i)
            if (opt_switch(&tok, sc, classes[i], minimums[i], 0) == 1 && !named) {
                q.class_filter = classes[i];
                named = true;
            }
        char file[PATH_BUF_SIZE];
        if (!opt_string_arg(&tok, sc, "using", 5, file, sizeof file, 1)) return 909;
        using_name = file;
        implies_local = author || entry || q.historical || !q.class_filter.empty() || !using_name.empty();
    }
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    q.mode = author ? SEARCH_AUTHOR : entry ? SEARCH_ENTRY : SEARCH_KEYWORD;
    bool index_files = false, web = false;
    search_places(all, net, local, implies_local, &index_files, &web);

    result_clear_all();
    set_counts(0, 0);
    interp.output_level = LEVEL_TEXT;
    q.words = search_split_words(words, false);
    if (index_files) {
        index_title();
        if (!using_name.empty()) {
            std::string path;
            if (int rc = using_file(using_name, &path)) return rc;
            if (int rc = search_read_index(&q, path.c_str())) return rc;
        } else if (int rc = read_all_index_files(&q, true)) {
            return rc;
        }
    }
    if (web) {
        web_title();
        if (search_web_hook.search)
            if (int rc = search_web_hook.search(false, words, "", "bds", false, false)) return rc;
        interp.output_level = LEVEL_TEXT;
    }
    disp_newline();
    disp_text_at(LEVEL_TEXT, "(end of search)\n");
    set_counts(q.matches, q.entries);
    return 0;
}

namespace {

// The end of the string token that starts at `at` (just past its closing
// quote), or npos when none starts there or it does not close. Compound
// quotes nest; their depth is bounded by the text's length.
size_t token_end(const std::string &t, size_t at)
{
    if (at < t.size() && t[at] == '"') {
        const size_t close = t.find('"', at + 1);
        return close == std::string::npos ? close : close + 1;
    }
    if (t.compare(at, 2, "`\"") != 0) return std::string::npos;
    size_t depth = 0;
    for (size_t i = at; i + 1 < t.size(); ++i) {
        if (t[i] == '`' && t[i + 1] == '"') {
            ++depth;
            ++i;
        } else if (t[i] == '"' && t[i + 1] == '\'') {
            ++i;
            if (--depth == 0) return i + 1;
        }
    }
    return std::string::npos;
}

}  // namespace

void search_page_split(const std::string &text, std::string *words, std::string *head, std::string *rest)
{
    const size_t at = text.find_first_not_of(' ');
    const size_t end = at == std::string::npos ? at : token_end(text, at);
    if (end != std::string::npos) {
        const size_t after = text.find_first_not_of(' ', end);
        if (after == std::string::npos || text[after] == ',') {
            const size_t quote = text[at] == '"' ? 1 : 2;
            *words = text.substr(at + quote, end - at - 2 * quote);
            *head = text.substr(at, end - at);
            *rest = after == std::string::npos ? std::string() : text.substr(after);
            return;
        }
    }
    const size_t comma = text.find(',');
    *words = text_trim(text.substr(0, comma));
    *head = *words;
    *rest = comma == std::string::npos ? std::string() : text.substr(comma);
}

int search_page(const char *text_in)
{
    std::string text = text_in ? text_in : "";
    std::string words, head, options;
    search_page_split(text, &words, &head, &options);
    if (words.size() > static_cast<size_t>(SEARCH_TEXT_MAX)) words.resize(SEARCH_TEXT_MAX);
    bool all = false, net = false, local = false;
    if (!options.empty()) {
        parse_ctx pc{};
        parse_ctx_point(&pc, options.data());
        if (syntax_parse_options(&pc, SYNTAX_NOT_ALLOWED) != 0) return 0;
        parse_ctx tok{};
        syntax_ctx *sc = &syntax_global;
        all = opt_switch(&tok, sc, "all", 3, 0) == 1;
        net = opt_switch(&tok, sc, "net", 3, 0) == 1;
        local = opt_switch(&tok, sc, "local", 5, 0) == 1;
        syntax_ctx_reset(sc);
    }
    bool index_files = false, web = false;
    search_places(all, net, local, false, &index_files, &web);
    interp.output_level = LEVEL_TEXT;
    raw(("{hline}\nsearch for {hi:" + kmcl_escape(words) + "}{right:(manual:  {hi:[R] search})}\n{hline}\n").c_str());
    search_query q;
    q.text = words;
    q.words = search_split_words(words, false);
    int result = 0;
    if (index_files) {
        index_title();
        read_all_index_files(&q, false);
        result = q.matches;
    }
    if (web) {
        web_title();
        const int site = search_web_hook.link_page ? search_web_hook.link_page(("search " + head).c_str(), 1) : 0;
        result = site < 1 ? 1 : site;
        interp.output_level = LEVEL_TEXT;
    }
    disp_newline();
    disp_text_at(LEVEL_TEXT, "(end of search)\n");
    return result;
}
