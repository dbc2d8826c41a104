// The _label command and its subcommands.
#include "kernel/data/vars/label_cmds.h"
#include "kernel/data/vars/label_language.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/label_lang.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/parse/drop_names.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_ext_fn.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Reads a subcommand word and hands the rest of the line to its handler. The handlers take their
// tokens from the single parse position in interp.parse, so the order of the reads is the grammar,
// and some move that position back to read names or pairs a second time, first to check and then
// to act. Long texts pass through a borrowed work buffer that has to be released afterwards.
// Handlers that change labels advance a change counter when they are done.
constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;
constexpr int VLAB_ECLASS_KIND = 60;

// Text in the style of a level, braces shown as typed.
void say(uint8_t level, const std::string &text)
{
    interp.output_level = level;
    disp_text(text.c_str());
}

void note_truncated()
{
    say(LEVEL_TEXT, "note: label truncated to " + std::to_string(VARLAB_MAX_CHARS) + " characters\n");
}

parse_ctx *pc() { return &interp.parse; }

// True when word is a prefix of full of at least min characters.
bool word_is(const char *word, const char *full, size_t min)
{
    size_t n = std::strlen(word);
    // With full "values" and min 3, "val" and "values" match; "va" is too short and "valuesx" too
    // long. The length test also turns away an empty word.
    return n >= min && n <= std::strlen(full) && std::strncmp(word, full, n) == 0;
}

// The end of the command: 198 when a token is left.
int require_end()
{
    if (*tok_next(pc(), TOK_SEP_COMMAND) != '\0') return err_report(198);
    return 0;
}

// Reads the variable name that a subcommand requires: its number, or minus
// the return code after the message.
int read_varname()
{
    std::string name = tok_next(pc(), MACFN_SEP_NOTILDE);
    if (name.empty()) return -err_msg_arg("varname", 26, 100);
    // A failed lookup comes back negative too, so callers treat both failures alike: v < 0 means
    // return -v.
    return varname_lookup_wild(name.c_str());
}

// A set name as typed in label values, label define and label copy: one
// the rule for value-label names admits.
int set_name_check(const char *name)
{
    if (name_rule_label(name) != NAME_OK) return err_nothing_found_name(name);
    return 0;
}

// Variables are numbered from 1 and their slots lie end to end, each DSA_LBL_SLOT bytes: variable
// 3 starts two slots in.
char *lbl_slot(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

// Bytes of text that fit in max bytes, moved back to the start of a
// character that the cut would split.
size_t utf8_cut(const char *text, size_t len, size_t max)
{
    if (len <= max) return len;
    // text[cut] is the first byte dropped. If it is a UTF-8 continuation byte, its character began
    // earlier and must go as a whole. In "abcdé" with max 5, é fills bytes 4 and 5, so the cut
    // moves from 5 back to 4.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

bool option_given(parse_ctx *tok, const char *name, int min)
{
    return opt_find(tok, &syntax_global, name, min, false) > 0;
}

// Walks the value-label sets in the store's order.
template <typename F>
int for_each_set(F &&f)
{
    char name[NOBJ_NAME_MAX + 1];
    for (void *p = nobj_iterate(nullptr, name, VLAB_KIND, nullptr); p;
         p = nobj_iterate(p, name, VLAB_KIND, nullptr)) {
        // The walk steps on from p after f returns, so f must not free the set it is given. A
        // nonzero result stops the walk and becomes the return code.
        if (int rc = f(static_cast<vlab_set *>(p), name)) return rc;
    }
    return 0;
}

// Reads the names of a checked list again, from the parse position up to
// end (null: the end of the line or a syntax word).
std::vector<std::string> reread_names(const char *end)
{
    std::vector<std::string> names;
    for (;;) {
        if (end && pc()->position >= end) break;
        const char *tok = tok_next(pc(), TOK_SEP_COMMAND);
        if (*tok == '\0' || name_is_syntax_word(tok)) break;
        names.emplace_back(tok);
    }
    return names;
}

}  // namespace

// Leaves the options in syntax_global, where option_given and opt_report_leftover look for them
// afterwards.
int label_parse_options(bool want_using)
{
    return syntax_parse_options(pc(), want_using ? SYNTAX_REQUIRED : SYNTAX_NOT_ALLOWED);
}

const char *data_label_text() { return interp.data_label; }

// Applies two limits in turn, characters and then bytes, since a text within the character limit
// can still be too long in bytes. Returns true if either one cut the text; null clears the label.
bool data_label_set(const char *text)
{
    if (text == nullptr) text = "";
    int64_t len = static_cast<int64_t>(std::strlen(text));
    int64_t keep = len;
    bool cut = false;
    if (ustr_len(text, len) > VARLAB_MAX_CHARS) {
        keep = ustr_char_offset(text, len, VARLAB_MAX_CHARS);
        cut = true;
    }
    if (keep > VARLAB_MAX_BYTES) {
        keep = static_cast<int64_t>(utf8_cut(text, static_cast<size_t>(keep), VARLAB_MAX_BYTES));
        cut = true;
    }
    // memmove allows text to overlap the label's own buffer.
    std::memmove(interp.data_label, text, static_cast<size_t>(keep));
    interp.data_label[keep] = '\0';
    return cut;
}

// buf must have room for VARLAB_MAX_BYTES and a terminator. Only the byte limit is applied here;
// the character limit belongs to the setter that follows, which reports its own cut.
int label_text_arg(char *buf, bool *cut)
{
    *cut = false;
    buf[0] = '\0';
    char *block = workbuf_take();
    if (block == nullptr) return 9710;
    tok_next_bracketed_n(pc(), block, static_cast<long>(mac_capacity()), TOK_SEP_COMMAND, 0, 0);
    // A quoted text still has its opening quote in front, which is skipped so that quoted and bare
    // words store alike.
    const char *text = block[0] == '"' ? block + 1 : block;
    size_t len = std::strlen(text);
    size_t keep = utf8_cut(text, len, VARLAB_MAX_BYTES);
    std::memcpy(buf, text, keep);
    buf[keep] = '\0';
    *cut = keep < len;
    workbuf_release(block);
    return 0;
}

// ---- label variable, label values, label data ---------------------------------

int label_variable()
{
    int v = read_varname();
    if (v < 0) return -v;
    char text[VARLAB_BUF_SIZE];
    bool cut = false, cut2 = false;
    if (int rc = label_text_arg(text, &cut)) return rc;
    // Comes before the label is stored, so stray words after the text leave the old label in
    // place.
    if (int rc = require_end()) return rc;
    var_label_set(v, text, &cut2);
    label_counter_advance();
    if (cut || cut2) note_truncated();
    return 0;
}

int label_values()
{
    int v = read_varname();
    if (v < 0) return -v;
    storage_type t = dsa_sys.mirror.typ[v - 1];
    if (!storage_type_is_numeric(t)) return err_report(181);
    std::string name = tok_next(pc(), TOK_SEP_COMMAND);
    // No set name after the variable means detach: the slot is emptied.
    if (name.empty()) {
        lbl_slot(v)[0] = '\0';
        vlname_counter_advance();
        return 0;
    }
    if (int rc = set_name_check(name.c_str())) return rc;
    // The format is widened unless nofix is typed; the word fix just states the default.
    bool fix = true;
    const char *tok = tok_next(pc(), TOK_SEP_COMMAND);
    if (*tok != '\0') {
        if (std::strcmp(tok, ",") != 0) return err_report(198);
        tok = tok_next(pc(), TOK_SEP_COMMAND);
        if (std::strcmp(tok, "nofix") == 0) {
            fix = false;
        } else if (std::strcmp(tok, "fix") != 0) {
            // A word is an option this subcommand does not know; anything
            // else is a syntax error.
            if (*tok == '\0' || std::strchr(TOK_SEP_COMMAND, *tok)) return err_report(198);
            return err_msg_arg(tok, 25, 101);
        }
        if (int rc = require_end()) return rc;
    }
    std::snprintf(lbl_slot(v), DSA_LBL_SLOT, "%s", name.c_str());
    // Has to follow the store of the name: the call gets variable numbers alone and depends on the
    // slot to know the set.
    if (fix) dfmt_widen_for_labels(v, v);
    vlname_counter_advance();
    return 0;
}

int label_data()
{
    char text[VARLAB_BUF_SIZE];
    bool cut = false;
    if (int rc = label_text_arg(text, &cut)) return rc;
    if (int rc = require_end()) return rc;
    if (data_label_set(text)) cut = true;
    label_counter_advance();
    if (cut) note_truncated();
    return 0;
}

// ---- label dir, label list, label drop ------------------------------------------

int label_dir()
{
    const char *tok = tok_next(pc(), TOK_SEP_COMMAND);
    if (*tok != '\0') return err_msg_arg(tok, 25, 101);
    ret_clear();
    char *block = workbuf_take();
    if (block == nullptr) return 9710;
    uint64_t cap = mac_capacity();
    uint64_t used = 0;
    block[0] = '\0';
    int rc = for_each_set([&](vlab_set *, const char *name) {
        say(LEVEL_TEXT, std::string(name) + "\n");
        size_t n = std::strlen(name);
        // Leaves room for the name, a blank and the terminator. A name that does not fit is still
        // displayed but is missing from the stored list.
        if (used + n + 1 < cap) {
            std::memcpy(block + used, name, n);
            used += n;
            block[used++] = ' ';
            block[used] = '\0';
        }
        return interp_poll_break(winpoll.pollrate[0]);
    });
    if (rc == 0 && used > 0) {
        // Each name was followed by a blank: sets a and bc give "a bc " with used = 5, and the
        // terminator at index 4 removes the last blank.
        block[used - 1] = '\0';
        ret_set_macro("names", block, RESULT_VISIBLE);
    }
    workbuf_release(block);
    return rc;
}

int label_list_one(const vlab_set *set)
{
    const char *name = nobj_record(const_cast<vlab_set *>(set))->name;
    say(LEVEL_TEXT, std::string(name) + ":\n");
    for (int i = 0; i < set->n; ++i) {
        char num[DISPLAY_BUFFER_SIZE];
        dfmt_number_to(num, "%12.0g", vlab_code_value(vlab_val(set)[i]));
        say(LEVEL_RESULT, std::string(num) + " " + vlab_entry_text(set, i) + "\n");
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    }
    return 0;
}

int label_list()
{
    ret_clear();
    int how = parse_drop_names(VLAB_KIND, true, false, "value label");
    if (how > 0) return how;
    // The stored results describe the last set listed, not all of them together.
    const vlab_set *last = nullptr;
    int rc = 0;
    if (how == DROP_NAMES_ALL || how == DROP_NAMES_EMPTY) {
        rc = for_each_set([&](vlab_set *set, const char *) {
            last = set;
            return label_list_one(set);
        });
    } else {
        for (const std::string &name : reread_names(nullptr)) {
            const vlab_set *set = vlab_find(name.c_str());
            if (set == nullptr) continue;
            last = set;
            if ((rc = label_list_one(set)) != 0) break;
        }
    }
    // When no set was listed there is nothing to describe, and the cleared results stay empty.
    if (rc != 0 || last == nullptr) return rc;
    double min, max;
    bool has_missing;
    int count;
    vlab_entry(last, &min, &max, &has_missing, &count);
    ret_set_scalar("k", count, RESULT_VISIBLE);
    ret_set_scalar("min", min, RESULT_VISIBLE);
    ret_set_scalar("max", max, RESULT_VISIBLE);
    ret_set_scalar("hasemiss", has_missing ? 1 : 0, RESULT_VISIBLE);
    return 0;
}

int label_drop()
{
    int how = parse_drop_names(VLAB_KIND, false, false, "value label");
    if (how > 0) return how;
    if (how == DROP_NAMES_ALL) {
        nobj_free_kind(VLAB_KIND);
    } else {
        // The lookup is repeated for each name, so a name typed twice finds nothing the second
        // time and is passed over.
        for (const std::string &name : reread_names(nullptr))
            if (vlab_set *set = vlab_find(name.c_str())) nobj_free(set);
    }
    label_counter_advance();
    return 0;
}

// ---- label define -------------------------------------------------------------

void label_define_fix_formats(const char *name)
{
    const vlab_set *set = vlab_find(name);
    const dsa_mirror &m = dsa_sys.mirror;
    // Without variable types, formats or label names there are no formats to adjust.
    if (set == nullptr || !m.typ || !m.fmt || !m.lbl) return;
    int width = vlab_max_text_len(set);
    for (uint32_t v = 1; v <= m.K; ++v) {
        if (!storage_type_is_numeric(m.typ[v - 1])) continue;
        // A format is touched only if its variable is numeric and attached to exactly this set
        // name.
        if (std::strcmp(m.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT, name) != 0) continue;
        dfmt_widen_for(m.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT, width);
    }
}

namespace {

// One pair of label define as read from the line: the value, and the text
// in the block (quotes removed). False at the end of the pairs.
struct pair_reader {
    char *block;
    long cap;
    double value = 0;
    // Points into joined, so it holds only until the next call of next().
    const char *text = nullptr;
    std::string joined;

    // 0 with a pair read, -1 at the end, else a return code. Quoted texts
    // that follow a text directly make one text with it: a value is never
    // quoted, and label save writes a text that no pair of quotes can hold
    // (one with compound quote marks that do not pair up) in pieces.
    int next()
    {
        tok_next_bracketed_n(pc(), block, cap, SYNTAX_SEP_NUM, 0, 0);
        if (block[0] == '\0' || std::strcmp(block, ",") == 0) return -1;
        if (num_text_to_double_opt(block, &value, true)) return err_report(198);
        tok_next_bracketed_n(pc(), block, cap, TOK_SEP_COMMAND, 0, 0);
        // A value must have a text. An empty pair of quotes still passes, because the token then
        // begins with a quote mark.
        if (block[0] == '\0' || std::strcmp(block, ",") == 0) return err_report(198);
        joined.assign(block[0] == '"' ? block + 1 : block);
        for (;;) {
            parse_save before;
            parse_ctx_save(pc(), &before);
            tok_next_bracketed_n(pc(), block, cap, TOK_SEP_COMMAND, 0, 0);
            // An unquoted token is the next value or the comma, so it is given back. In 1 "ab"
            // "cd" 2 "x" the first pair is 1 with abcd, and the 2 is left for the next call.
            if (block[0] != '"') {
                parse_ctx_restore(pc(), &before);
                break;
            }
            joined.append(block + 1);
        }
        text = joined.c_str();
        return 0;
    }
};

// The position of the first "," that stands outside quotes, or null.
char *find_comma(char *block, long cap)
{
    parse_save saved;
    parse_ctx_save(pc(), &saved);
    char *at = nullptr;
    for (;;) {
        tok_next_bracketed_n(pc(), block, cap, TOK_SEP_COMMAND, 0, 0);
        if (block[0] == '\0') break;
        // A comma inside quotes is part of a longer token and does not match here.
        if (std::strcmp(block, ",") == 0) {
            at = pc()->token_start;
            break;
        }
    }
    parse_ctx_restore(pc(), &saved);
    return at;
}

// Reads the line out of order. The options after the comma come first, because they decide whether
// an existing set or value is acceptable. Then the position goes back for the name, and the pairs
// are read twice: once to check them all and once to store them.
int define_with_block(char *block)
{
    long cap = static_cast<long>(mac_capacity());
    bool add = false, modify = false, replace = false, fix = true;
    char *start = pc()->position;
    if (char *comma = find_comma(block, cap)) {
        pc()->position = comma;
        // A pushed-back token belongs to the old position and would otherwise be read before the
        // text at the new one.
        pc()->pushed_back = 0;
        if (int rc = label_parse_options(false)) return rc;
        parse_ctx tok{};
        add = option_given(&tok, "add", 1);
        modify = option_given(&tok, "modify", 6);
        replace = option_given(&tok, "replace", 7);
        fix = opt_switch(&tok, &syntax_global, "fix", 3, 1) != 0;
        if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
        // modify includes add, so an existing set is accepted for either; modify itself stays set
        // and lifts the check on values already labelled.
        if (modify) add = true;
        if (replace && add) {
            err_print("option replace may not be combined with option add or option modify\n");
            return 198;
        }
    }
    pc()->position = start;
    pc()->pushed_back = 0;
    std::string name = tok_next(pc(), TOK_SEP_COMMAND);
    if (int rc = set_name_check(name.c_str())) return rc;
    vlab_set *set = vlab_find(name.c_str());
    if (set != nullptr && !add && !replace) {
        err_print("label " + name + " already defined\n");
        return 110;
    }

    // Every pair is checked before anything changes.
    char *pairs = pc()->position;
    pair_reader rd{block, cap};
    for (;;) {
        int rc = rd.next();
        if (rc == -1) break;
        if (rc) return rc;
        if (vlab_check_value(rd.value, true)) return 198;
        // With add alone, a value that already has a text may not get another, but an empty text
        // passes, since it removes the entry.
        if (!modify && !replace && set != nullptr && *rd.text != '\0' &&
            vlab_text(set, rd.value, nullptr, 0, 0) >= 0)
            return err_report(7196);
    }

    bool created = false;
    if (replace && set != nullptr) {
        // The old set is freed only now, after every pair has passed, so a mistake in the line
        // cannot cost the user the old set.
        nobj_free(set);
        set = nullptr;
    }
    if (set == nullptr) {
        set = vlab_new_empty(name.c_str());
        if (set == nullptr) return err_report(950);
        created = true;
    }

    pc()->position = pairs;
    pc()->pushed_back = 0;
    for (;;) {
        // The same pairs passed in the first round, so a nonzero result here is simply the end of
        // the list.
        if (rd.next() != 0) break;
        size_t len = std::strlen(rd.text);
        std::string text(rd.text, vlab_text_keep(rd.text, len));
        // At or above 0 this is the entry's index; below 0 it encodes the place to insert. For
        // place 2 it is -3, and -at - 1 gives 2 again.
        int at = vlab_text(set, rd.value, nullptr, 0, 0);
        vlab_set *ns = set;
        if (at >= 0) {
            // An existing entry is removed before its new text goes in, and an empty text ends
            // with the removal. The place is then looked up again, because the removal has changed
            // the set.
            ns = vlab_remove_entry(set, at);
            if (ns != nullptr && !text.empty()) {
                set = ns;
                ns = vlab_put(set, -vlab_text(set, rd.value, nullptr, 0, 0) - 1, rd.value, text.c_str());
            }
        } else {
            ns = vlab_put(set, -at - 1, rd.value, text.c_str());
        }
        if (ns == nullptr) {
            int err = vlab.error ? vlab.error : 950;
            // A set made by this command is removed again on failure; one that was there before
            // keeps the pairs stored so far.
            if (created) {
                if (vlab_set *s = vlab_find(name.c_str())) nobj_free(s);
            }
            label_counter_advance();
            return err_report(err);
        }
        // Each edit returns the set to use from now on; the earlier pointer must not be used after
        // it.
        set = ns;
        vlname_counter_advance();
    }
    if (fix) label_define_fix_formats(name.c_str());
    label_counter_advance();
    return 0;
}

}  // namespace

// Takes and releases the work buffer around the real work, so every early return there still gives
// the buffer back.
int label_define()
{
    char *block = workbuf_take();
    if (block == nullptr) return 9710;
    int rc = define_with_block(block);
    workbuf_release(block);
    return rc;
}

// ---- label copy, label save -------------------------------------------------------

int label_copy()
{
    std::string from = tok_next(pc(), TOK_SEP_COMMAND);
    if (int rc = set_name_check(from.c_str())) return rc;
    std::string to = tok_next(pc(), TOK_SEP_COMMAND);
    if (int rc = set_name_check(to.c_str())) return rc;
    if (int rc = label_parse_options(false)) return rc;
    parse_ctx tok{};
    bool replace = option_given(&tok, "replace", 7);
    bool eclass = option_given(&tok, "eclass", 6);
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    if (vlab_find(from.c_str()) == nullptr) {
        err_print("label ");
        return err_not_found(from.c_str());
    }
    // The eclass copy is filed under its own kind, so it does not collide with an ordinary set of
    // the same name.
    int kind = eclass ? VLAB_ECLASS_KIND : VLAB_KIND;
    if (void *old = nobj_find_payload(to.c_str(), kind)) {
        if (!replace) {
            err_print("label " + to + " already defined\n");
            return 110;
        }
        // Copying a set onto itself leaves it as it is.
        if (kind != VLAB_KIND || to != from) nobj_free(old);
    }
    void *copy = nobj_copy(to.c_str(), kind, from.c_str(), VLAB_KIND, 0);
    if (copy == nullptr) return err_report(950);
    if (eclass) nobj_record(copy)->short2 = 20;
    label_counter_advance();
    return 0;
}

int label_save()
{
    // The names are checked in one read and collected in a second, which starts again from here.
    // The position must then stand at the end of the names, where the using part begins.
    char *names_start = pc()->position;
    int how = parse_drop_names(VLAB_KIND, true, true, "value label");
    if (how > 0) return how;
    char *names_end = pc()->position;
    std::vector<std::string> names;
    if (how == 0) {
        pc()->position = names_start;
        names = reread_names(names_end);
        pc()->position = names_end;
    }
    pc()->pushed_back = 0;
    if (int rc = label_parse_options(true)) return rc;
    parse_ctx tok{};
    bool replace = option_given(&tok, "replace", 7);
    if (int rc = opt_report_leftover(&tok, &syntax_global)) return rc;
    path_default_ext(&syntax_global, "do");
    std::string path = path_typed_name(&syntax_global);
    // The do-file is written beside its target and replaces it only when
    // complete: a failed write leaves the old file as it was.
    file_out out;
    if (int rc = file_out_open(&out, path.c_str(), replace)) return rc;
    const int fd = out.fd;
    // The opening quote goes only after the file has been opened under the typed name; from here
    // on the path serves the message alone.
    if (!path.empty() && path[0] == '"') path.erase(0, 1);

    int rc = 0;
    if (how == 0) {
        for (const std::string &name : names) {
            if ((rc = vlab_write_do(fd, vlab_find(name.c_str()))) != 0) break;
        }
    } else {
        rc = for_each_set([&](vlab_set *set, const char *) { return vlab_write_do(fd, set); });
    }
    // A close that fails may have lost buffered bytes: the file is as
    // incomplete as after a failed write.
    if (rc != 0) {
        file_out_abandon(&out);
        // 691 gets its message here; other codes are passed on as they came.
        return rc == 691 ? err_report(rc) : rc;
    }
    if (file_out_commit(&out) != 0) return err_report(691);
    say(LEVEL_TEXT, "file " + path + " saved\n");
    return 0;
}

// ---- the dispatcher ------------------------------------------------------------------

int cmd_label(int)
{
    std::string word = tok_next(pc(), TOK_SEP_COMMAND);
    const char *w = word.c_str();
    // The minimum lengths keep the words apart: "l" is list while language needs "lang", and "da",
    // "di" and "de" differ in their second letter. An empty or unknown word falls through to 198.
    if (word_is(w, "variable", 3)) return label_variable();
    if (word_is(w, "values", 3)) return label_values();
    if (word_is(w, "data", 2)) return label_data();
    if (word_is(w, "dir", 2)) return label_dir();
    if (word_is(w, "list", 1)) return label_list();
    if (word_is(w, "drop", 4)) return label_drop();
    if (word_is(w, "define", 2)) return label_define();
    if (word_is(w, "copy", 4)) return label_copy();
    if (word_is(w, "save", 4)) return label_save();
    if (word_is(w, "language", 4)) return label_language();
    return err_report(198);
}
