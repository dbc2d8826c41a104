// _datatest: an internal timing command. "_datatest n s" reads every string
// cell of the dataset n times (through the store's string getter) and prints
// nothing but its note; any other second word does nothing.
#include <cstdint>
#include <cstdlib>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/disp.h"

int cmd_datatest(int)
{
    char *n_text = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (*n_text == '"' || int_text_check(n_text) != 0 || *n_text == '-' || *n_text == '+')
        return err_report(198);
    long long n = std::strtoll(n_text, nullptr, 10);
    char *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word[0] != 's') return 0;
    interp.output_level = 1;
    disp_text("Note: _datatest_stringdata() is not up to handling strLs.\n");
    disp_text("      Modify it if you really want it to work with strLs.\n");
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr) return interp.break_flag;
    static char buffer[2048];
    for (long long rep = 0; rep < n; ++rep) {
        uint64_t nobs = dsa_nobs(s);
        for (uint64_t r = 1; r <= nobs; ++r) {
            for (uint32_t v = 1; v <= s->K; ++v) dsa_get_str(s, static_cast<int>(v), r, buffer);
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        }
    }
    return interp.break_flag;
}
