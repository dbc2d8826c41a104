// postfile, post, postclose and postutil: see the header.
//
// The handle keeps the file's absolute path, so that a change of the
// working folder between posts cannot send blocks into another file.
#include "kernel/data/copies/postfile_cmd.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_record.h"
#include "kernel/interp/parse/drop_names.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/break_poll.h"

// ---- the handle's layout ------------------------------------------------------------

namespace {

// Rounds n up to the next multiple of 8: 13 gives 20 with its low three bits cleared, which is 16,
// while 16 stays 16.
constexpr uint64_t align8(uint64_t n) { return (n + 7) & ~uint64_t(7); }

// The parts follow the fixed struct in one block, each starting on a multiple of 8. With n = 3 the
// offsets take 12 bytes padded to 16, the types 6 padded to 8 and the names 387 padded to 392, so
// the buffer begins 416 bytes after the offsets. The allocation size and all accessors are built
// on these four functions, so a change of layout belongs here.
uint64_t offsets_at() { return align8(sizeof(postfile_handle)); }
uint64_t types_at(int n) { return offsets_at() + align8(4ull * (uint64_t)n); }
uint64_t names_at(int n) { return types_at(n) + align8(2ull * (uint64_t)n); }
uint64_t buffer_at(int n) { return names_at(n) + align8((uint64_t)POSTFILE_NAME_SLOT * (uint64_t)n); }

char *base(postfile_handle *h) { return reinterpret_cast<char *>(h); }

}  // namespace

uint32_t *postfile_offsets(postfile_handle *h) { return reinterpret_cast<uint32_t *>(base(h) + offsets_at()); }
// Reads h->n to find its place, as the name and record accessors do, so n must be set in a new
// handle before any of them is called.
storage_type *postfile_types(postfile_handle *h)
{
    return reinterpret_cast<storage_type *>(base(h) + types_at(h->n));
}
char *postfile_name(postfile_handle *h, int i)
{
    return base(h) + names_at(h->n) + (uint64_t)i * POSTFILE_NAME_SLOT;
}
// Record b starts b * W bytes into the buffer, so W must be set as well. b must stay below F, the
// number of records the payload has room for.
uint8_t *postfile_record(postfile_handle *h, int64_t b)
{
    return reinterpret_cast<uint8_t *>(base(h) + buffer_at(h->n)) + (uint64_t)b * (uint64_t)h->W;
}
uint64_t postfile_payload_size(int n, int F, int W) { return buffer_at(n) + (uint64_t)F * (uint64_t)W; }

namespace {

postfile_handle *find_handle(const char *name)
{
    return static_cast<postfile_handle *>(nobj_find_payload(name, NOBJ_POSTFILE));
}

// The whole handle is one named object, so this single free releases the names, types and buffer
// too. Records still buffered are lost unless postfile_write_buffer ran before.
void drop_handle(postfile_handle *h)
{
    if (h) nobj_free(h);
}

// The postname: 1 to 32 characters, none of the special characters.
int read_postname(parse_ctx *pc, std::string *out)
{
    *out = tok_next(pc, SYNTAX_SEP_STD);
    if (!object_name_ok(out->c_str())) return err_nothing_found_name(out->c_str());
    return 0;
}

int handle_not_found(const std::string &name) { return err_not_found(("post " + name).c_str()); }

// ---- the new-variable list ----------------------------------------------------------------

struct new_var {
    std::string name;
    storage_type type;   // 0: untyped (float, or double with the double option)
};

// The list of new variables ends at the end of the input, at an opening bracket or at a syntax
// word such as using.
bool is_list_end(const std::string &t) { return t.empty() || t == "[" || name_is_syntax_word(t.c_str()); }

// "str" followed by a digit 1 to 9 and digits only.
bool is_str_word(const std::string &t)
{
    if (t.size() < 4 || t.compare(0, 3, "str") != 0 || t[3] < '1' || t[3] > '9') return false;
    for (size_t i = 4; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// The storage type a type word names, or 0.
storage_type type_word(const std::string &t)
{
    if (t == "byte") return ST_BYTE;
    if (t == "int") return ST_INT;
    if (t == "long") return ST_LONG;
    if (t == "float") return ST_FLOAT;
    if (t == "double") return ST_DOUBLE;
    // The length limit keeps the number to four digits at most. For str# the storage type is the
    // width itself, so str12 gives 12. A width above ST_STR_MAX gives 0, and the caller then takes
    // the word for a variable name and checks it as one.
    if (is_str_word(t) && t.size() <= 7) {
        long w = std::strtol(t.c_str() + 3, nullptr, 10);
        if (w >= 1 && w <= ST_STR_MAX) return (storage_type)w;
    }
    return 0;
}

int strl_refused()
{
    err_print_kmcl("{bf:strL} variables not allowed\n{p 4 4 2}\nYou may include {bf:str}{it:#} variables in\n"
                   "datasets created by {bf:postfile}, but you may\nnot include {bf:strL} variables.\n{p_end}\n");
    return 109;
}

// A variable of the file: a name `use` reads back, whatever the version in
// force (the file is an ordinary dataset file).
int check_var_name(const std::string &name)
{
    if (name == "_all") return err_msg_arg("_all", 25, 101);
    switch (name_rule_var(name.c_str())) {
    case NAME_OK: return 0;
    case NAME_INVALID: return err_nothing_found_name(name.c_str());
    case NAME_RESERVED: break;
    }
    // A reserved name that reads as a string type gets its own message and code 198; the other
    // reserved names get the general message below.
    if (name_is_str_type_word(name.c_str())) {
        err_print(name + " invalid variable name\n");
        return 198;
    }
    return err_name_msg(2, name.c_str());
}

// Reads the list up to its end; the position is left at the token that
// ended it.
int read_new_vars(parse_ctx *pc, std::vector<new_var> *vars)
{
    // Each round takes one name, a type with one name, or a type with a bracketed group. From
    // "str5 a double(b c) d" come a with type 5, b and c as doubles, and d with type 0, which
    // cmd_postfile settles once it has read the double option.
    for (;;) {
        parse_save at;
        parse_ctx_save(pc, &at);
        std::string t = tok_next(pc, SYNTAX_SEP_STD);
        if (is_list_end(t)) {
            // The ending token is handed back because syntax_parse has to read it, usually the
            // word using.
            parse_ctx_restore(pc, &at);
            return 0;
        }
        // Tested before type_word, which returns 0 for strL and would let it pass on as a variable
        // name.
        if (t == "strL") return strl_refused();
        storage_type type = type_word(t);
        std::vector<std::string> names;
        if (type) {
            parse_save after_type;
            parse_ctx_save(pc, &after_type);
            std::string u = tok_next(pc, SYNTAX_SEP_STD);
            if (u == "(") {
                for (;;) {
                    std::string w = tok_next(pc, SYNTAX_SEP_STD);
                    if (w == ")") break;
                    // The input ended inside the brackets; without this test the loop would never
                    // leave.
                    if (w.empty()) return err_report(198);
                    names.push_back(w);
                }
            } else {
                // A type word must be followed by a name.
                if (is_list_end(u)) return err_report(198);
                names.push_back(u);
            }
        } else {
            names.push_back(t);
        }
        for (const std::string &nm : names) {
            if (int rc = check_var_name(nm)) return rc;
            vars->push_back({nm, type});
            if ((int64_t)vars->size() >= setting_maxvar()) return err_report(103);
        }
    }
}

}  // namespace

// ---- postfile -------------------------------------------------------------------------------

int cmd_postfile(int)
{
    parse_ctx *pc = &interp.parse;
    std::string postname;
    if (int rc = read_postname(pc, &postname)) return rc;
    std::vector<new_var> vars;
    if (int rc = read_new_vars(pc, &vars)) return rc;
    if (vars.empty()) return err_report(198);

    syntax_ctx *sc = &syntax_global;
    // The variable list has already been consumed, so what remains may only be a using file and
    // options. The settings must be in place before syntax_parse reads them.
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    const bool replace = opt_find(&tok, sc, "replace", 7, false) != 0;
    const bool dbl = opt_find(&tok, sc, "double", 1, false) != 0;
    // Absent counts as every(-1).
    int every = -1;
    opt_int_arg_given(&tok, sc, "every", 1, &every);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (every == 0) {
        err_print("every(0) invalid; must be greater than 0\n");
        return 198;
    }
    if (path_default_ext(sc, "dta")) return err_report(7197);
    // The absolute form is made in a local copy; the name as typed is still needed for the
    // messages of postfile_create.
    char path[PATH_BUF_SIZE];
    str_copy_n(path, sc->using_name, sizeof path);
    if (path_make_absolute(path, sizeof path)) return err_report(7197);

    // Compares each name with those before it, so a repeated name is caught at its second
    // appearance, before any handle or file exists.
    for (size_t i = 0; i < vars.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (vars[i].name == vars[j].name) {
                err_print("postfile: variable " + vars[i].name + " already exists\n");
                return 110;
            }
    const int n = (int)vars.size();
    int64_t W = 0;
    for (new_var &v : vars) {
        // The width can only be summed once untyped variables have their final type, since W fixes
        // both the blocking factor and the record layout.
        if (v.type == 0) v.type = dbl ? ST_DOUBLE : ST_FLOAT;
        W += storage_type_width(v.type);
    }
    // Without every() the buffer holds about 16 * maxvar bytes: with maxvar 5000 and W = 12 that
    // is 80000 / 12 = 6666 observations. The result is then kept between 1 and POSTFILE_BLOCK_MAX.
    int64_t F = every > 0 ? every : every == -1 ? 16LL * setting_maxvar() / W : 1;
    if (F < 1) F = 1;
    if (F > POSTFILE_BLOCK_MAX) F = POSTFILE_BLOCK_MAX;
    // Checked before the file is created, so a postname already in use stops the command without
    // touching the file named.
    if (find_handle(postname.c_str())) {
        err_print("postfile " + postname + " already exists\n");
        return 110;
    }
    auto *h = static_cast<postfile_handle *>(
        nobj_alloc(postname.c_str(), NOBJ_POSTFILE, n, postfile_payload_size(n, (int)F, (int)W)));
    if (!h) return 950;
    // n comes first, because the accessors used below compute their addresses from it.
    h->n = n;
    h->F = (int32_t)F;
    h->W = (int32_t)W;
    h->buffered = 0;
    str_copy_n(h->path, path, sizeof h->path);
    // Fields are packed without padding: a double, a str5 and an int get the offsets 0, 8 and 13
    // in a record of 15 bytes. Fields may therefore be unaligned and have to be written bytewise.
    uint32_t at = 0;
    for (int i = 0; i < n; ++i) {
        postfile_offsets(h)[i] = at;
        postfile_types(h)[i] = vars[(size_t)i].type;
        std::memset(postfile_name(h, i), 0, POSTFILE_NAME_SLOT);
        str_copy_n(postfile_name(h, i), vars[(size_t)i].name.c_str(), POSTFILE_NAME_SLOT);
        at += (uint32_t)storage_type_width(vars[(size_t)i].type);
    }
    // The handle is filled before the file is created because postfile_create takes the variables
    // from it. If creation fails the handle goes too, so no postname is left without its file.
    if (int rc = postfile_create(h, replace, path_typed_name(sc))) {
        drop_handle(h);
        return rc;
    }
    return 0;
}

// ---- post -------------------------------------------------------------------------------------

namespace {

const char *expression_word(int n) { return n == 1 ? "expression" : "expressions"; }

// Writes what is complete, drops the handle and returns code.
int post_fail(postfile_handle *h, int code)
{
    // The record being filled is not yet counted in buffered, so only earlier, complete
    // observations reach the file. The write's own code is ignored in favour of the one that
    // caused the failure.
    postfile_write_buffer(h);
    drop_handle(h);
    return code;
}

}  // namespace

int cmd_post(int)
{
    if (interp.by_phase != 0) return err_report(190);
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    // This command does not run syntax_parse, so it sets the observation range for the expressions
    // itself.
    sc->first = 1;
    sc->last = (int64_t)dsa_sys.mirror.N;
    std::string name;
    if (int rc = read_postname(pc, &name)) return rc;
    postfile_handle *h = find_handle(name.c_str());
    if (!h) return handle_not_found(name);

    expr_record_holder holder;
    // One compiled record serves all the expressions in turn; its values are freed after each.
    if (!holder.rec) return err_report(950);
    const int n = h->n;
    // The first free slot of the buffer. It lies inside the buffer because a full one is written
    // out at the end of the post that filled it, and a failed write drops the handle.
    uint8_t *rec = postfile_record(h, h->buffered);
    for (int i = 0; i < n; ++i) {
        parse_save at;
        parse_ctx_save(pc, &at);
        std::string t = tok_next(pc, SYNTAX_SEP_STD);
        if (t.empty()) {
            // The input ended early. The complete records are written, then the message counts
            // what was found: with n = 3 and the input ending at i = 2 it reports 3 expected and
            // only 2 found.
            postfile_write_buffer(h);
            err_print("post:  " + std::to_string(n) + " " + expression_word(n) + " expected and only " +
                      std::to_string(i) + " found\n");
            drop_handle(h);
            return 198;
        }
        // From version 700 on each expression must open with a parenthesis, which is handed back
        // so that the compiler reads the bracketed expression whole. Earlier versions accept an
        // optional equals sign, which is skipped; any other token is handed back.
        if (interp.version >= 700) {
            if (t != "(") {
                err_print("post command requires expressions be bound in parenthesis\n");
                return post_fail(h, 198);
            }
            parse_ctx_restore(pc, &at);
        } else if (t != "=") {
            parse_ctx_restore(pc, &at);
        }
        const storage_type type = postfile_types(h)[i];
        const bool text = storage_type_is_str(type);
        compiled_expr *e = holder.rec;
        // The variable's type decides whether a string or a number is expected, so a mismatch is
        // reported here with the position and name of the variable.
        if (int rc = expr_compile(pc, e, text ? EXPR_EXPECT_STRING : EXPR_EXPECT_NUMERIC, 0, 0, nullptr, 0)) {
            err_print("post:  above message corresponds to expression " + std::to_string(i + 1) + ", variable " +
                      postfile_name(h, i) + "\n");
            return post_fail(h, rc);
        }
        uint8_t *field = rec + postfile_offsets(h)[i];
        if (text) {
            char buf[EXPR_STRING_BUF];
            expr_eval_string(e, 1, buf);
            // The type doubles as the field width for str# variables, so longer text is cut to it.
            postfile_store_text(field, type, buf, std::strlen(buf));
        } else {
            // Expressions are evaluated once, at observation 1, whatever the number of
            // observations in memory.
            postfile_store_number(field, type, expr_eval_obs(sc, e, 1));
        }
        expr_free_values(e);
    }
    // Anything left after the last expression is an error. The record just filled is given up,
    // since it has not been counted yet.
    if (*tok_next(pc, SYNTAX_SEP_STD)) {
        postfile_write_buffer(h);
        err_print("post:  " + std::to_string(n) + " " + expression_word(n) + " expected and more than " +
                  std::to_string(n) + " found\n");
        drop_handle(h);
        return 198;
    }
    // Only now does the record count. Every error return above comes before this line, so a partly
    // filled record is never written.
    h->buffered++;
    // With F = 1 each post goes straight to the file; with F = 100 the hundredth does.
    if (h->buffered >= h->F) {
        if (int rc = postfile_write_buffer(h)) {
            drop_handle(h);
            return rc;
        }
    }
    return interp.break_flag ? 1 : 0;
}

// ---- postclose and postutil ----------------------------------------------------------------

int cmd_postclose(int)
{
    parse_ctx *pc = &interp.parse;
    std::string name;
    if (int rc = read_postname(pc, &name)) return rc;
    if (*tok_next(pc, SYNTAX_SEP_STD)) return err_report(198);
    postfile_handle *h = find_handle(name.c_str());
    if (!h) return handle_not_found(name);
    // The handle is dropped even when this last write fails, so the postname is free again and the
    // caller still gets the code.
    int rc = postfile_write_buffer(h);
    drop_handle(h);
    return rc;
}

void postfile_close_all()
{
    // The search restarts from the beginning each time because the object just found is freed. It
    // ends because every round removes one handle.
    while (void *p = nobj_iterate(nullptr, nullptr, NOBJ_POSTFILE, nullptr)) {
        postfile_handle *h = static_cast<postfile_handle *>(p);
        // Put back after each write, so that one postfile's write cannot change the display level
        // for the next or for the caller.
        const uint8_t quiet = interp.quiet_level;
        postfile_write_buffer(h);
        interp.quiet_level = quiet;
        drop_handle(h);
    }
}

int cmd_postutil(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string sub = tok_next(pc, SYNTAX_SEP_STD);
    if (sub == "clear" || sub == "dir") {
        if (*tok_next(pc, SYNTAX_SEP_STD)) return err_report(198);
        if (sub == "clear") {
            postfile_close_all();
            return 0;
        }
        char name[NOBJ_NAME_MAX + 1];
        // Nothing is freed here, so the walk can continue from the previous object.
        for (void *p = nullptr; (p = nobj_iterate(p, name, NOBJ_POSTFILE, nullptr)) != nullptr;) {
            disp_text_at(1, std::string(name) + "\n");
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
        }
        return 0;
    }
    // Accepts any leading part of describe, from d up to the full word. The empty word is excluded
    // first, since a comparison of length 0 would match.
    if (!sub.empty() && sub.size() <= 8 && std::strncmp(sub.c_str(), "describe", sub.size()) == 0) {
        std::string name;
        if (int rc = read_postname(pc, &name)) return rc;
        postfile_handle *h = find_handle(name.c_str());
        if (!h) return handle_not_found(name);
        // The buffer figure is the capacity F * W in bytes, not what is waiting: F = 6666 and W =
        // 12 show 79992. The product is taken in 64 bits.
        std::string out = "\n" + name + ":\n    " + h->path + "\n    " + std::to_string(h->n) + " variable" +
                          (h->n == 1 ? "" : "s") + "\n    blocking_factor = " + std::to_string(h->F) +
                          "  width=" + std::to_string(h->W) +
                          "  buffer=" + std::to_string((int64_t)h->F * h->W) + "\n";
        disp_text_at(1, out);
        return 0;
    }
    return err_report(198);
}
