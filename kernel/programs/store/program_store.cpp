// The program store: lookup, definition, body reading, listing and
// dropping of programs, and the plugin command's dispatch.
#include "kernel/programs/store/program_store.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/flow/program_hooks.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/commands.h"
#include "kernel/programs/plugin/plugin_load.h"
#include "kernel/programs/store/program_lookup.h"

pgm_state pgm;

namespace {

constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

// The command-word separators with the dot added: names read where a dot
// separates a class from its member.
const std::string &sep_with_dot()
{
    static const std::string s = std::string(TOK_SEP_COMMAND) + ".";
    return s;
}

program_record *prog_of(nobj_rec *r)
{
    return static_cast<program_record *>(nobj_payload(r));
}

plugin_program *plug_of(nobj_rec *r)
{
    return static_cast<plugin_program *>(nobj_payload(r));
}

// The scope field of either kind of record.
const char *scope_of(void *payload, int kind)
{
    return kind == NOBJ_PROGRAM ? static_cast<program_record *>(payload)->scope
                                : static_cast<plugin_program *>(payload)->scope;
}

// Searches one kind through the store's chain of objects of that name.
void *find_in_kind(const char *name, const char *scope, int kind)
{
    void *pub = nullptr;
    for (void *p = nobj_find(name, kind, nullptr); p; p = nobj_next_same(p)) {
        const char *s = scope_of(p, kind);
        if (scope && std::strcmp(s, scope) == 0)
            return p;
        if (!pub && s[0] == '\0')
            pub = p;
    }
    return pub;
}

// Only the given scope's entry, no public fallback.
void *find_exact(const char *name, const char *scope, int kind)
{
    for (void *p = nobj_find(name, kind, nullptr); p; p = nobj_next_same(p))
        if (std::strcmp(scope_of(p, kind), scope) == 0)
            return p;
    return nullptr;
}

// Error-level KMCL message: "program {bf}name{sf}" + tail.
int program_msg(const char *name, const char *tail, int rc)
{
    interp.output_level = LEVEL_ERROR;
    disp_kmcl_header();
    disp_text("program ");
    disp_kmcl("{bf}");
    disp_text(name);
    disp_kmcl("{sf}");
    disp_text(tail);
    return rc;
}

// Brace depth of a line: "{" minus "}" outside double and compound quotes.
int brace_depth_of(const char *s)
{
    int depth = 0, compound = 0;
    bool plain = false;
    for (const char *p = s; *p; ++p) {
        if (compound) {
            if (p[0] == '`' && p[1] == '"') {
                ++compound;
                ++p;
            } else if (p[0] == '"' && p[1] == '\'') {
                --compound;
                ++p;
            }
            continue;
        }
        if (plain) {
            if (*p == '"')
                plain = false;
            continue;
        }
        if (p[0] == '`' && p[1] == '"') {
            compound = 1;
            ++p;
        } else if (*p == '"') {
            plain = true;
        } else if (*p == '{') {
            ++depth;
        } else if (*p == '}') {
            --depth;
        }
    }
    return depth;
}

bool first_word_is_end(const char *line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    if (std::strncmp(line, "end", 3) != 0)
        return false;
    return line[3] == '\0' || line[3] == ' ' || line[3] == '\t';
}

// True when the word of length n at p abbreviates word to at least min
// characters.
bool word_abbreviates(const char *p, size_t n, const char *word, size_t min)
{
    return n >= min && n <= std::strlen(word) && std::strncmp(p, word, n) == 0;
}

// True when a line opens a kavu block: the command kavu (or k) with
// nothing after it but an optional colon, behind any capture, quietly and
// noisily prefixes. The lines up to the block's end are Kavu code.
bool opens_kavu_block(const char *line)
{
    const char *p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char *w = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ':')
            ++p;
        const size_t n = (size_t)(p - w);
        if (word_abbreviates(w, n, "capture", 3) || word_abbreviates(w, n, "quietly", 1) ||
            word_abbreviates(w, n, "noisily", 1))
            continue;
        if (!(n == 4 && std::strncmp(w, "kavu", 4) == 0) && !(n == 1 && *w == 'k'))
            return false;
        break;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == ':')
        ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

// Reads a name list of program list or drop into names/scopes; leaves the
// parse position where it was. 0 or the code after the message.
int read_name_list(bool for_drop, std::vector<std::string> *names, std::vector<std::string> *scopes,
                   bool *all)
{
    char *const start = interp.parse.position;
    char *const start_token = interp.parse.token_start;
    *all = false;
    int rc = 0;
    for (bool first = true;; first = false) {
        std::string tok = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (tok.empty())
            break;
        if (first && tok == "_all") {
            std::string extra = tok_next(&interp.parse, TOK_SEP_COMMAND);
            if (!extra.empty())
                rc = err_msg_arg(extra.c_str(), 25, 101);
            *all = true;
            break;
        }
        std::string scope, name = tok;
        size_t dot = tok.find('.');
        if (dot != std::string::npos) {
            scope = tok.substr(0, dot);
            name = tok.substr(dot + 1);
            if ((rc = program_name_check(scope.c_str())) != 0)
                break;
        }
        if ((rc = program_name_check(name.c_str())) != 0)
            break;
        if (for_drop && !scope.empty()) {
            interp.output_level = LEVEL_ERROR;
            disp_text("subprograms not allowed:  ");
            disp_text(scope.c_str());
            disp_text(".");
            disp_text(name.c_str());
            disp_text("\n");
            rc = 198;
            break;
        }
        if (!program_find(name.c_str(), scope.c_str(), for_drop ? 3 : 1)) {
            char disp[300];
            program_display_name(name.c_str(), scope.c_str(), disp, sizeof disp);
            rc = program_msg(disp, " not found\n", 111);
            break;
        }
        names->push_back(name);
        scopes->push_back(scope);
    }
    interp.parse.position = start;
    interp.parse.token_start = start_token;
    interp.parse.pushed_back = 0;
    return rc;
}

// program dir
int program_dir()
{
    std::string extra = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (!extra.empty())
        return err_msg_arg(extra.c_str(), 25, 101);
    int64_t sum = 0;
    char line[400];
    interp.output_level = LEVEL_RESULT;
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PROGRAM]; r; r = r->kind_next) {
        if (interp.break_flag)
            return 1;
        const program_record *p = prog_of(r);
        const char *kind = p->ado_serial == 0 ? " " : p->class_program ? "class" : "ado";
        char disp[300];
        program_display_name(r->name, p->scope, disp, sizeof disp);
        std::snprintf(line, sizeof line, "%5s %8d  %s\n", kind, (int)r->length, disp);
        disp_text(line);
        sum += (int64_t)r->length;
        // A public program's file may have compiled Kavu functions of its own.
        if (p->scope[0] == '\0' && program_hook.kavu_members) {
            struct listing {
                const char *program;
                int64_t *sum;
            } each_ctx{r->name, &sum};
            program_hook.kavu_members(
                r->name,
                [](void *ctx, const char *fn, int64_t bytes) {
                    const listing *c = static_cast<const listing *>(ctx);
                    char text[400];
                    std::snprintf(text, sizeof text, "%5s %8lld  %s.%s()\n", "kavu", (long long)bytes, c->program, fn);
                    disp_text(text);
                    *c->sum += bytes;
                },
                &each_ctx);
        }
    }
    if (sum != 0) {
        disp_text("      ");
        disp_kmcl("{hline 8}");
        disp_text("\n");
        std::snprintf(line, sizeof line, "      %8d\n", (int)sum);
        disp_text(line);
    }
    disp_text("\n");
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PLUGIN_PROGRAM]; r; r = r->kind_next) {
        if (interp.break_flag)
            return 1;
        const plugin_program *p = plug_of(r);
        char disp[300];
        program_display_name(r->name, p->scope, disp, sizeof disp);
        std::string text;
        char buf[6000];
        if (interp.debug)
            std::snprintf(buf, sizeof buf, "%-17s     %llx %s\n", disp,
                          (unsigned long long)(uintptr_t)p->handle, p->file);
        else
            std::snprintf(buf, sizeof buf, "%-17s     |%s|\n", disp, p->file);
        disp_text(buf);
    }
    return interp.break_flag ? 1 : 0;
}

// Lists a public program followed by its file's private programs.
int list_with_subprograms(const char *name)
{
    if (void *p = find_exact(name, "", NOBJ_PROGRAM))
        if (int rc = program_list_one(p))
            return rc;
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PROGRAM]; r; r = r->kind_next)
        if (std::strcmp(prog_of(r)->scope, name) == 0)
            if (int rc = program_list_one(nobj_payload(r)))
                return rc;
    return 0;
}

// program list
int program_list()
{
    std::vector<std::string> names, scopes;
    bool all = false;
    if (int rc = read_name_list(false, &names, &scopes, &all))
        return rc;
    if (!names.empty()) {
        for (size_t i = 0; i < names.size(); ++i) {
            int rc;
            if (!scopes[i].empty()) {
                void *p = find_exact(names[i].c_str(), scopes[i].c_str(), NOBJ_PROGRAM);
                if (!p)
                    p = find_exact(names[i].c_str(), "", NOBJ_PROGRAM);
                rc = p ? program_list_one(p) : 0;
            } else {
                rc = list_with_subprograms(names[i].c_str());
            }
            if (rc)
                return rc;
        }
        return 0;
    }
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PROGRAM]; r; r = r->kind_next) {
        const program_record *p = prog_of(r);
        int rc = 0;
        if (p->class_program)
            rc = program_list_one(p);
        else if (p->scope[0] == '\0')
            rc = list_with_subprograms(r->name);
        if (rc)
            return rc;
    }
    return 0;
}

// Drops public programs and plug-ins matching the test, rescanning from the
// start after each successful drop.
template <class Test>
void drop_matching(Test test)
{
    for (bool again = true; again;) {
        again = false;
        for (int kind : {(int)NOBJ_PROGRAM, NOBJ_PLUGIN_PROGRAM}) {
            for (nobj_rec *r = nobj_tables.kind_heads[kind]; r; r = r->kind_next) {
                if (scope_of(nobj_payload(r), kind)[0] != '\0' || !test(r, kind))
                    continue;
                char name[NOBJ_NAME_MAX + 1];
                std::memcpy(name, r->name, sizeof name);
                if (program_drop(name)) {
                    again = true;
                    break;
                }
            }
            if (again)
                break;
        }
    }
}

// program drop
int program_drop_cmd()
{
    char *const start = interp.parse.position;
    std::string first = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (first == "_allado") {
        std::string extra = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (!extra.empty())
            return err_msg_arg(extra.c_str(), 25, 101);
        drop_matching([](nobj_rec *r, int kind) {
            return kind == NOBJ_PROGRAM && prog_of(r)->ado_serial != 0 && !prog_of(r)->running;
        });
        return 0;
    }
    interp.parse.position = start;
    interp.parse.pushed_back = 0;
    std::vector<std::string> names, scopes;
    bool all = false;
    if (int rc = read_name_list(true, &names, &scopes, &all))
        return rc;
    if (all) {
        drop_matching([](nobj_rec *, int) { return true; });
        return 0;
    }
    if (names.empty())
        return err_msg_arg("name or _all", 26, 100);
    for (const std::string &n : names)
        program_drop(n.c_str());
    return 0;
}

// The byable() text: kind 1..3, or 0 when it is not valid.
int byable_kind(const char *text)
{
    const std::string t = text_trim(text);
    std::string word = t, rest;
    size_t comma = t.find(',');
    if (comma != std::string::npos) {
        word = t.substr(0, comma);
        rest = t.substr(comma + 1);
    }
    word = text_trim(word);
    rest = text_trim(rest);
    auto abbrev = [](const std::string &w, const char *full, size_t min) {
        return w.size() >= min && w.size() <= std::strlen(full) && std::strncmp(w.c_str(), full, w.size()) == 0;
    };
    if (abbrev(word, "recall", 1)) {
        if (comma == std::string::npos)
            return PGM_BY_RECALL;
        if (abbrev(rest, "noheader", 1))
            return PGM_BY_RECALL_NOHEADER;
        if (abbrev(rest, "header", 3))
            return PGM_BY_RECALL;
        return 0;
    }
    if (abbrev(word, "onecall", 1) && comma == std::string::npos)
        return PGM_BY_ONECALL;
    return 0;
}

// An option with a parenthesised text; true when it was given (its text,
// possibly empty, in dst).
bool raw_option(parse_ctx *tok, syntax_ctx *sc, const char *name, int min, char *dst, int size)
{
    if (!opt_string_arg_raw(tok, sc, name, min, dst, size))
        return false;
    return interp.opt_last_matched != 0;
}

// The version in force as c(version) shows it.
std::string version_text()
{
    char buf[64];
    buf[0] = '\0';
    const char *v = creturn_value_text("version", buf, sizeof buf);
    if (v && *v)
        return v;
    char alt[32];
    int whole = interp.version / 100, frac = interp.version % 100;
    if (frac == 0)
        std::snprintf(alt, sizeof alt, "%d", whole);
    else if (frac % 10 == 0)
        std::snprintf(alt, sizeof alt, "%d.%d", whole, frac / 10);
    else
        std::snprintf(alt, sizeof alt, "%d.%02d", whole, frac);
    return alt;
}

// The check of a member program's name: the general name rule, and none
// of the words the class system keeps for itself.
int member_name_check(const char *name)
{
    if (int rc = name_check(name, true))
        return rc;
    return cls_is_reserved(false, name, true);
}

// Defines name (already checked) with the options on the rest of the line.
int define_checked(const char *name)
{
    return program_define_options(name);
}

}  // namespace

void *program_find(const char *name, const char *scope, int mode, int *kind_out)
{
    if (!name || !*name)
        return nullptr;
    if (!scope)
        scope = "";
    void *p = nullptr;
    int kind = 0;
    if (mode == 3) {
        // The scope's entry of either kind first, then a public one.
        for (int k : {(int)NOBJ_PROGRAM, NOBJ_PLUGIN_PROGRAM})
            if ((p = find_exact(name, scope, k))) {
                kind = k;
                break;
            }
        if (!p)
            for (int k : {(int)NOBJ_PROGRAM, NOBJ_PLUGIN_PROGRAM})
                if ((p = find_exact(name, "", k))) {
                    kind = k;
                    break;
                }
    } else {
        kind = mode == 2 ? NOBJ_PLUGIN_PROGRAM : NOBJ_PROGRAM;
        p = find_in_kind(name, scope, kind);
    }
    if (kind_out)
        *kind_out = p ? kind : 0;
    return p;
}

void *program_find_visible(const char *name, const char *scope, int *found)
{
    if (!scope)
        scope = "";
    if (std::strcmp(name, scope) == 0) {
        void *p = program_find(name, "", 1);
        if (found)
            *found = p != nullptr;
        return p;
    }
    void *p = find_exact(name, scope, NOBJ_PROGRAM);
    if (p) {
        if (found)
            *found = 1;
        return p;
    }
    if (found)
        *found = scope[0] && find_exact(scope, "", NOBJ_PROGRAM) != nullptr;
    return nullptr;
}

bool program_drop(const char *name_in)
{
    const std::string name = name_in;
    int kind = 0;
    void *p = program_find(name.c_str(), "", 3, &kind);
    if (!p)
        return false;
    if (kind == NOBJ_PROGRAM) {
        const program_record *rec = static_cast<program_record *>(p);
        if (rec->running)
            return false;
        if (rec->class_program)
            for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PROGRAM]; r; r = r->kind_next)
                if (std::strcmp(prog_of(r)->scope, name.c_str()) == 0 && prog_of(r)->running)
                    return false;
    }
    // The public program and its file's private programs.
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PROGRAM]; r;) {
        nobj_rec *next = r->kind_next;
        const program_record *rec = prog_of(r);
        if ((rec->scope[0] == '\0' && name == r->name) || name == rec->scope)
            nobj_free(nobj_payload(r));
        r = next;
    }
    // The compiled Kavu functions of the file.
    stored_program_kavu_members_drop(name.c_str());
    // The plug-ins of that name or scope, their libraries released first.
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PLUGIN_PROGRAM]; r;) {
        nobj_rec *next = r->kind_next;
        plugin_program *pl = plug_of(r);
        if ((pl->scope[0] == '\0' && name == r->name) || name == pl->scope) {
            plugin_release(pl);
            nobj_free(pl);
        }
        r = next;
    }
    return true;
}

const char *program_line(const void *record, int index)
{
    if (!record || index < 0)
        return nullptr;
    const nobj_rec *r = nobj_record(const_cast<void *>(record));
    if (index >= r->attribute)
        return nullptr;
    const char *base = static_cast<const char *>(record);
    const int32_t *offsets = reinterpret_cast<const int32_t *>(base + PROGRAM_FIXED_SIZE);
    return base + offsets[index];
}

const char *program_properties(void *program)
{
    return program ? static_cast<program_record *>(program)->properties : "";
}

int program_line_count(const void *record)
{
    return record ? nobj_record(const_cast<void *>(record))->attribute : 0;
}

void program_display_name(const char *name, const char *scope, char *out, size_t size)
{
    if (scope && scope[0])
        std::snprintf(out, size, "%s.%s", scope, name);
    else
        std::snprintf(out, size, "%s", name);
}

int program_name_check(const char *token)
{
    if (!token || !*token)
        return err_nothing_found_name("");
    int64_t invalid = 0;
    int64_t chars = ustr_count_chars(token, -1, &invalid) + invalid;
    bool ok = chars <= 32 && !std::strpbrk(token, "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") &&
              (token[0] == '_' || ustr_starts_with_letter(token, -1) == 1);
    if (ok)
        return 0;
    return err_name_msg(1, token);
}

int program_line_store(const char *line, char *out, int room)
{
    if (room < 2)
        return -1000;
    int lead = 0;
    while (line[lead] == ' ')
        ++lead;
    std::string text;
    int compound = 0;
    bool plain = false, blank = false;
    for (const char *p = line + lead; *p; ++p) {
        if (compound) {
            if (p[0] == '`' && p[1] == '"') {
                ++compound;
                text += *p++;
            } else if (p[0] == '"' && p[1] == '\'') {
                --compound;
                text += *p++;
            }
            text += *p;
            continue;
        }
        if (plain) {
            if (*p == '"')
                plain = false;
            text += *p;
            continue;
        }
        if (*p == ' ') {
            if (!blank)
                text += ' ';
            blank = true;
            continue;
        }
        blank = false;
        if (p[0] == '`' && p[1] == '"') {
            compound = 1;
            text += *p++;
        } else if (*p == '"') {
            plain = true;
        }
        text += *p;
    }
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    const size_t need = text.size() + 2;
    if (need > (size_t)room)
        return -1000;
    out[0] = (char)(unsigned char)(lead > 255 ? 255 : lead);
    std::memcpy(out + 1, text.c_str(), text.size() + 1);
    return (int)need;
}

int program_read_line(char *buffer, int room, int line_number, const char *first_line, int brace_mode)
{
    if (room < 2)
        return -1000;
    if (brace_mode) {
        if (line_number == 1 && first_line) {
            pgm.brace_depth = brace_depth_of(first_line);
            pgm.kavu_block = false;
            return program_line_store(first_line, buffer, room);
        }
        if (pgm.brace_depth <= 0 && !pgm.kavu_block)
            return 0;
    }
    const bool typed = !interp.from_program && !interp.file_reader;
    const uint8_t quiet = interp.quiet_level;
    if (typed) {
        if (interp.quiet_level < 2) {
            char num[16];
            std::snprintf(num, sizeof num, "%3d", line_number);
            interp.output_level = LEVEL_TEXT;
            disp_text(num);
        }
    } else {
        interp.quiet_level = 5;
    }
    int none = cmd_next_line(1, 0);
    interp.quiet_level = quiet;
    if (none) {
        disp_newline();
        return interp.break_flag ? -1 : -612;
    }
    // A refused line reads as empty; the definition fails once its end
    // has been read, rather than keeping a body with a line missing.
    if (const int refused = line_refusal_take(); refused && !pgm.refused)
        pgm.refused = refused;
    const char *line = interp.cmdline;
    if (brace_mode && pgm.kavu_block) {
        // Kavu code: its braces are the language's own, and its end line
        // belongs to the body, where the kavu command reads it again.
        if (first_word_is_end(line))
            pgm.kavu_block = false;
        return program_line_store(line, buffer, room);
    }
    if (first_word_is_end(line))
        return brace_mode ? -1 : 0;
    if (brace_mode) {
        if (opens_kavu_block(line))
            pgm.kavu_block = true;
        else
            pgm.brace_depth += brace_depth_of(line);
    }
    return program_line_store(line, buffer, room);
}

bool program_already_defined(const char *name)
{
    int kind = 0;
    void *p = program_find(name, interp.program_scope, 3, &kind);
    if (!p)
        return false;
    if (std::strcmp(scope_of(p, kind), interp.program_scope) != 0 && std::strcmp(name, interp.program_scope) != 0)
        return false;
    program_msg(name, " already defined\n", 110);
    return true;
}

void *program_find_in_scope(const char *name, const char *scope)
{
    return find_exact(name, scope ? scope : "", NOBJ_PROGRAM);
}

int program_define_line(const char *name, const char *line)
{
    if (void *old = find_exact(name, "", NOBJ_PROGRAM)) {
        if (static_cast<program_record *>(old)->running)
            return 0;
        nobj_free(old);
    }
    char stored[PROGRAM_FIXED_SIZE];
    const int n = program_line_store(line, stored, (int)sizeof stored);
    if (n < 0)
        return err_report(-n);
    const size_t start = PROGRAM_FIXED_SIZE + 2 * sizeof(int32_t);
    const size_t size = start + (size_t)n;
    void *obj = nobj_alloc(name, NOBJ_PROGRAM, 1, size);
    if (!obj)
        return 950;
    std::memset(obj, 0, start);
    program_record *rec = static_cast<program_record *>(obj);
    rec->ado_serial = ado.file_id;
    rec->last_use = interp.use_clock;
    rec->class_program = 1;
    rec->version = interp.version;
    int32_t *offsets = reinterpret_cast<int32_t *>(static_cast<char *>(obj) + PROGRAM_FIXED_SIZE);
    offsets[0] = (int32_t)start;
    offsets[1] = (int32_t)size;
    std::memcpy(static_cast<char *>(obj) + start, stored, (size_t)n);
    return 0;
}

int program_store_body(const char *name_in, int return_class, int byable, int sortpreserve,
                       const char *properties, const char *first_line)
{
    const std::string name = name_in;
    // 1. Already defined in this scope? A class file read again keeps the
    // class programs it defined before and discards the new bodies.
    bool discard = false;
    {
        int kind = 0;
        void *p = program_find(name.c_str(), interp.program_scope, 3, &kind);
        if (p && (std::strcmp(scope_of(p, kind), interp.program_scope) == 0 ||
                  name == interp.program_scope)) {
            if (ado.class_load && kind == NOBJ_PROGRAM && static_cast<program_record *>(p)->class_program)
                discard = true;
            else
                return program_msg(name.c_str(), " already defined\n", 110);
        }
    }

    // 2. The work buffer.
    workbuf_scope wb(PROGRAM_BODY_BUFFER);
    if (!wb.p)
        return 9710;
    char *buf = wb.p;
    size_t used = 0;
    std::vector<int32_t> pos;

    // 3. and 4. The lines.
    if (ado.class_load && !discard) {
        std::string v = "version " + version_text();
        buf[0] = 8;
        std::memcpy(buf + 1, v.c_str(), v.size() + 1);
        pos.push_back((int32_t)used);
        used += v.size() + 2;
    }
    if (first_line && ado.class_load) {
        int n = program_line_store(first_line, buf + used, (int)(PROGRAM_BODY_BUFFER - used));
        if (n < 0)
            return err_report(-n);
        pos.push_back((int32_t)used);
            used += (size_t)n;
    } else {
        const bool brace = first_line != nullptr;
        pgm.refused = 0;
        for (int number = 1;; ++number) {
            size_t left = PROGRAM_BODY_BUFFER - used;
            size_t room = interp.line_cap && interp.line_cap < left ? interp.line_cap : left;
            int n = program_read_line(buf + used, (int)room, number, first_line, brace);
            if (n == 0)
                break;
            if (n < 0) {
                if (n == -1)
                    return 1;
                return err_report(-n);
            }
            if (pos.size() >= (size_t)PROGRAM_MAX_LINES)
                return err_report(1000);
            pos.push_back((int32_t)used);
            used += (size_t)n;
        }
        if (const int refused = pgm.refused) {
            pgm.refused = 0;
            return err_report(refused);
        }
    }
    if (discard)
        return 0;

    // 5. An empty body creates nothing.
    if (pos.empty())
        return 0;

    // 6. The record.
    const size_t table = (pos.size() + 1) * sizeof(int32_t);
    const size_t start = PROGRAM_FIXED_SIZE + table;
    const size_t size = start + used;
    void *obj = nobj_alloc(name.c_str(), NOBJ_PROGRAM, (int32_t)pos.size(), size);
    if (!obj)
        return 950;
    std::memset(obj, 0, PROGRAM_FIXED_SIZE);
    program_record *rec = static_cast<program_record *>(obj);
    rec->ado_serial = ado.file_id;
    rec->last_use = interp.use_clock;
    rec->running = 0;
    rec->file_scope = interp.program_scope[0] ? 1 : 0;
    if (name != interp.program_scope)
        std::snprintf(rec->scope, sizeof rec->scope, "%s", interp.program_scope);
    rec->sortpreserve = sortpreserve ? 1 : 0;
    rec->class_program = ado.class_load ? 1 : 0;
    rec->return_class = (uint8_t)return_class;
    rec->byable = (uint8_t)byable;
    rec->version = interp.version;
    if (properties) {
        while (*properties == ' ')
            ++properties;
        std::snprintf(rec->properties, sizeof rec->properties, "%s", properties);
    }
    int32_t *offsets = reinterpret_cast<int32_t *>(static_cast<char *>(obj) + PROGRAM_FIXED_SIZE);
    for (size_t i = 0; i < pos.size(); ++i)
        offsets[i] = (int32_t)(start + pos[i]);
    offsets[pos.size()] = (int32_t)(start + used);
    std::memcpy(static_cast<char *>(obj) + start, buf, used);
    return 0;
}

// A file name typed in quotes, using("my plug.plugin") or with compound
// quotes, names the file between them, as file names elsewhere do.
static void unquote_file_name(char *text)
{
    size_t n = std::strlen(text);
    size_t open = 0, close = 0;
    if (n >= 2 && text[0] == '"' && text[n - 1] == '"')
        open = close = 1;
    else if (n >= 4 && text[0] == '`' && text[1] == '"' && text[n - 2] == '"' && text[n - 1] == '\'')
        open = close = 2;
    if (!open) return;
    std::memmove(text, text + open, n - open - close);
    text[n - open - close] = '\0';
}

int program_define_options(const char *name_in)
{
    const std::string name = name_in;
    syntax_ctx *sc = &syntax_global;
    // The option texts point into this copy of the rest of the line.
    std::vector<char> rest(interp.parse.position, interp.parse.position + std::strlen(interp.parse.position) + 1);
    parse_ctx pc{};
    parse_ctx_point(&pc, rest.data());
    if (int rc = syntax_parse_options(&pc, SYNTAX_NOT_ALLOWED))
        return rc;

    parse_ctx tok{};
    if (opt_find(&tok, sc, "plugin", 4, false)) {
        std::vector<char> file(PARSE_STRING_MAX + 1, '\0');
        bool have_file = raw_option(&tok, sc, "using", 5, file.data(), (int)file.size()) && file[0];
        if (have_file) unquote_file_name(file.data());
        opt_find(&tok, sc, "rclass", 1, false);
        if (int rc = opt_report_leftover(&tok, sc))
            return rc;
        return plugin_load(name.c_str(), PGM_RCLASS, have_file ? file.data() : nullptr);
    }

    int rclass = PGM_NCLASS;
    if (opt_find(&tok, sc, "rclass", 1, false))
        rclass = PGM_RCLASS;
    else if (opt_find(&tok, sc, "eclass", 1, false))
        rclass = PGM_ECLASS;
    else if (opt_find(&tok, sc, "sclass", 1, false))
        rclass = PGM_SCLASS;
    else if (opt_find(&tok, sc, "return", 2, false))
        rclass = PGM_RCLASS;
    else
        opt_find(&tok, sc, "nclass", 1, false);

    int byable = PGM_BY_NONE;
    char bytext[40] = {};
    if (raw_option(&tok, sc, "byable", 2, bytext, sizeof bytext)) {
        byable = byable_kind(bytext);
        if (byable == 0) {
            interp.output_level = LEVEL_ERROR;
            disp_text("option byable() incorrectly specified\n");
            return 198;
        }
    }
    int sortpreserve = opt_find(&tok, sc, "sortpreserve", 4, false) ? 1 : 0;
    char props[81] = {};
    if (raw_option(&tok, sc, "properties", 4, props, sizeof props)) {
        parse_ctx words{};
        std::vector<char> copy(props, props + std::strlen(props) + 1);
        parse_ctx_point(&words, copy.data());
        for (;;) {
            const char *w = tok_next(&words, " ");
            if (!*w)
                break;
            if (int rc = program_name_check(w))
                return rc;
        }
    }
    if (int rc = opt_report_leftover(&tok, sc))
        return rc;
    return program_store_body(name.c_str(), rclass, byable, sortpreserve, props, nullptr);
}

int program_define()
{
    parse_ctx *pc = &interp.parse;
    // 1. Leading dots mark a member program.
    while (*pc->position == ' ')
        ++pc->position;
    bool member = false;
    while (*pc->position == '.') {
        member = true;
        ++pc->position;
    }
    // 2. The name; the dot separates only outside a file scope.
    const bool in_scope = interp.program_scope[0] != '\0';
    const char *seps = in_scope ? TOK_SEP_COMMAND : sep_with_dot().c_str();
    const std::string name = tok_next(pc, seps);
    if (name.empty())
        return err_report(198);
    // 3. Member names follow the general name rule.
    if (ado.class_load || member) {
        if (int rc = member_name_check(name.c_str()))
            return rc;
    } else if (int rc = program_name_check(name.c_str())) {
        return rc;
    }
    // 4. a.b: b is a member program of class a.
    if (!in_scope) {
        char *before = pc->position;
        std::string next = tok_next(pc, seps);
        if (next == ".") {
            if (int rc = member_name_check(name.c_str()))
                return rc;
            const std::string member_name = tok_next(pc, seps);
            if (member_name.empty())
                return err_report(198);
            if (int rc = member_name_check(member_name.c_str()))
                return rc;
            const uint8_t class_load = ado.class_load;
            std::snprintf(interp.program_scope, sizeof interp.program_scope, "%s", name.c_str());
            ado.class_load = 1;
            int rc = define_checked(member_name.c_str());
            ado.class_load = class_load;
            interp.program_scope[0] = '\0';
            return rc;
        }
        pc->position = before;
        pc->pushed_back = 0;
    }
    return define_checked(name.c_str());
}

int program_list_one(const void *record)
{
    const program_record *p = static_cast<const program_record *>(record);
    nobj_rec *r = nobj_record(const_cast<void *>(record));
    char disp[300];
    program_display_name(r->name, p->scope, disp, sizeof disp);
    static const char *const classes[] = {"", ", rclass", ", sclass", ", eclass"};
    interp.output_level = LEVEL_TEXT;
    disp_text("\n");
    std::string head = std::string(disp) + (p->return_class < 4 ? classes[p->return_class] : "") + ":\n";
    disp_text(head.c_str());
    interp.output_level = LEVEL_RESULT;
    const int n = r->attribute;
    for (int i = 0; i < n; ++i) {
        if (interp.break_flag)
            return 1;
        const char *line = program_line(record, i);
        char num[16];
        std::snprintf(num, sizeof num, "%3d. ", i + 1);
        std::string text = num;
        text.append((size_t)(unsigned char)line[0], ' ');
        text += line + 1;
        text += '\n';
        disp_text(text.c_str());
    }
    return interp.break_flag ? 1 : 0;
}

int cmd_program(int arg)
{
    (void)arg;
    parse_ctx *pc = &interp.parse;
    const std::string word = tok_next(pc, TOK_SEP_COMMAND);
    if (word.empty())
        return err_report(198);
    if (word == "di" || word == "dir")
        return program_dir();
    if (word.size() <= 4 && std::strncmp(word.c_str(), "list", word.size()) == 0)
        return program_list();
    if (word == "drop")
        return program_drop_cmd();
    if (word.size() >= 2 && word.size() <= 6 && std::strncmp(word.c_str(), "define", word.size()) == 0)
        return program_define();
    // Any other word is the name of the program being defined.
    pc->position = pc->token_start ? pc->token_start : pc->position;
    pc->pushed_back = 0;
    return program_define();
}

int cmd_plugin(int arg)
{
    (void)arg;
    const std::string sub = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (sub == "xeq") {
        const std::string name = tok_next(&interp.parse, TOK_SEP_COMMAND);
        void *p = name.empty() ? nullptr : plugin_find_visible(name.c_str());
        if (!p)
            return err_report(199);
        plugin_program copy;
        std::memcpy(&copy, p, sizeof copy);
        return plugin_invoke(&copy, PLUGIN_CALL_EXPORT, 0, nullptr);
    }
    if (sub == "call")
        return plugin_call_args();
    return err_report(198);
}

int cls_pgmdir()
{
    ret_clear();
    parse_ctx *pc = &interp.parse;
    while (*pc->position == ' ' || *pc->position == '.')
        ++pc->position;
    const std::string name = tok_next(pc, TOK_SEP_COMMAND);
    if (name.empty())
        return err_report(198);
    if (int rc = program_name_check(name.c_str()))
        return rc;
    if (*tok_next(pc, TOK_SEP_COMMAND))
        return err_report(198);
    std::string names;
    const size_t cap = interp.mac_cap ? (size_t)interp.mac_cap - 1 : 5000;
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PROGRAM]; r; r = r->kind_next) {
        const program_record *p = prog_of(r);
        if (!p->class_program || name != p->scope)
            continue;
        std::string entry = std::string(".") + r->name;
        size_t extra = entry.size() + (names.empty() ? 0 : 1);
        if (names.size() + extra > cap)
            continue;
        if (!names.empty())
            names += ' ';
        names += entry;
    }
    ret_set_macro("names", names.c_str(), RESULT_VISIBLE);
    return 0;
}
