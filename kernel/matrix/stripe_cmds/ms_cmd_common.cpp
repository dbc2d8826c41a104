// Shared pieces of the internal stripe commands; see ms_cmd_common.h.
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"

#include <cstring>

#include "kernel/estimation/stored_results.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/parse_ctx.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/disp.h"

namespace {

constexpr size_t MATARG_MAX = 132;
constexpr const char *COPY_NAME = "<ms_work>";
constexpr int COPY_KIND = 11;

}  // namespace

int ms_matspec_parse(const char *text, ms_matspec *out)
{
    *out = ms_matspec{};
    const size_t n = std::strlen(text);
    if (n >= 2 && text[1] == '(') {
        // The form letter(name): a ")" last and a name inside.
        if (n < 4 || text[n - 1] != ')') return err_report(198);
        const std::string inner(text + 2, n - 3);
        if (inner.find_first_of("() ") != std::string::npos) return err_report(198);
        if (text[0] == 'r') {
            out->matrix_kind = MAT_CLASS_R;
            out->row_kind = 23;
            out->col_kind = 24;
            out->name = out->matrix_name = inner;
            return 0;
        }
        if (text[0] != 'e') return err_report(198);
        if (inner == "Cns") return err_report(198);
        if (inner == "b" || inner == "_b" || inner == "V" || inner == "VCE") {
            out->matrix_kind = MAT_CLASS_EST;
            out->row_kind = out->col_kind = MAT_EST_STRIPE_KIND;
            out->name = "colnames";
            out->matrix_name = inner == "b" || inner == "_b" ? "_b" : "VCE";
            return 0;
        }
        out->matrix_kind = MAT_CLASS_E;
        out->row_kind = 28;
        out->col_kind = 29;
        out->name = out->matrix_name = inner;
        return 0;
    }
    if (n == 0) return err_report(198);
    out->name = out->matrix_name = text;
    return 0;
}

int ms_matarg_word(parse_ctx *pc, std::string *word)
{
    const char *p = pc->position;
    while (*p == ' ') ++p;
    const char *q = p;
    while (*q && *q != ' ' && *q != ',') ++q;
    word->assign(p, q);
    pc->position = const_cast<char *>(q);
    pc->token_start = nullptr;
    pc->pushed_back = 0;
    if (word->empty()) return err_on_or_off("matrix name");
    if (word->size() > MATARG_MAX) return err_invalid("matrix name");
    return 0;
}

void ms_show_paragraph(const std::string &text)
{
    interp.output_level = 0;
    disp_set_style();
    disp_text_mode("{res}{p 2 2 2}\n", 1);
    disp_text(text.c_str());
    disp_text_mode("\n{p_end}\n", 1);
}

int at_spec_error(int depth)
{
    err_print("invalid at() specification;\n");
    err_print(std::string("unmatched ") + (depth > 0 ? "open" : "close") + " parenthesis\n");
    return 198;
}

int ms_store_r_row(const char *name, const double *values, int n)
{
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_R;
    const bool ok = mat_store(name, MAT_FULL, values, n, 0, 0, 0, n - 1) != nullptr;
    if (ok) ret_note_matrix();
    int rc = ok ? ms_set_default_both(name, MAT_CLASS_R) : 950;
    matst.matrix_class = saved;
    return rc == 1 ? 1 : rc ? 950 : 0;
}

int ms_stripe_hold::take(ms_stripe *ms, int kind)
{
    ms_ = ms;
    copy_ = false;
    if (!ms || (kind != 23 && kind != 24)) return 0;
    if (int rc = ms_copy_named(COPY_NAME, COPY_KIND, ms_name_of(ms), kind, 0)) return rc;
    ms_ = ms_find_stripe(COPY_NAME, COPY_KIND);
    if (!ms_) return 950;
    copy_ = true;
    return 0;
}

ms_stripe_hold::~ms_stripe_hold()
{
    if (copy_) ms_drop(COPY_NAME, COPY_KIND, 0);
}
