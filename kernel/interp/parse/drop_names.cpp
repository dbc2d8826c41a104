// Checking a list of existing named objects before a command acts on it.
#include "kernel/interp/parse/drop_names.h"

#include <cstring>
#include <string>

#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// Characters that no object name may hold.
constexpr const char BAD_NAME_CHARS[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";

}  // namespace

bool object_name_ok(const char *name)
{
    if (*name == '\0') return false;
    int64_t len = static_cast<int64_t>(std::strlen(name));
    int64_t invalid = 0;
    // With the limit of 32, 30 valid characters and 2 invalid bytes still pass, and one more of
    // either is refused.
    int64_t chars = ustr_count_chars(name, len, &invalid) + invalid;
    if (chars > NAME_MAX_CHARS) return false;
    return std::strpbrk(name, BAD_NAME_CHARS) == nullptr;
}

int parse_drop_names(int kind, bool allow_empty, bool stop_at_keyword, const char *what)
{
    parse_ctx *pc = &interp.parse;
    char *list_start = pc->position;
    // Moves only after an accepted item, so the keyword that ends the list stays unread for the
    // caller.
    char *after_last = pc->position;
    bool all = false, keyword = false;
    int items = 0;
    for (;;) {
        const char *tok = tok_next(pc, TOK_SEP_COMMAND);
        if (*tok == '\0') break;
        if (name_is_syntax_word(tok)) {
            keyword = true;
            break;
        }
        ++items;
        if (std::strcmp(tok, "_all") == 0) {
            // The loop goes on after "_all", so names typed beside it must still exist: "_all x"
            // fails with 111 when x is not found.
            all = true;
        } else {
            // A quoted token comes back with its opening quote, which
            // makes it an invalid name as typed.
            if (!object_name_ok(tok)) return err_nothing_found_name(tok);
            if (nobj_find_payload(tok, kind) == nullptr) {
                err_print_kmcl(std::string(what) + " {bf}" + tok + "{sf} not found\n");
                return 111;
            }
        }
        after_last = pc->position;
    }
    // Token state left from reading ahead belongs to the old position and has to be cleared before
    // the position moves, or the next read could deliver a stale token.
    pc->pushed_back = 0;
    pc->redelivered = 0;
    pc->token_start = nullptr;
    pc->position = stop_at_keyword ? after_last : list_start;
    // Tested before the empty list, so a lone "if" gives 198 here even when allow_empty is set.
    if (keyword && !stop_at_keyword) return err_report(198);
    if (items == 0) {
        if (allow_empty) return DROP_NAMES_EMPTY;
        return err_msg_arg("name or _all", 26, 100);
    }
    return all ? DROP_NAMES_ALL : 0;
}
