// Built-ins over the vendor's economic-database library: load it, open and
// close a database, read a series' description in full or in a fast form,
// step through a database's series, choose the aggregation and load one
// series into a new variable. Each checks its arguments, calls one entry
// point of the library and returns the library's status as a real scalar;
// -1 when the library is not loaded. Output arguments are overwritten in
// place (a view onto the dataset is refused, 3103) and keep their contents
// on any status but 0.
#include <cstring>
#include <string>

#include "kernel/data/haver/haver_dlx.h"
#include "kernel/data/haver/haver_fetch.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_error.h"

namespace {

// Argument kinds: string in, string out, real in, real out.
enum arg_kind { S_IN, S_OUT, R_IN, R_OUT };

int check_arg(const KavuValue *v, arg_kind k)
{
    if (k == S_IN || k == S_OUT) {
        // A non-string is 3254 whatever else is wrong with it.
        if (int rc = kbi_need_string(v)) return rc;
        if (int rc = kbi_need_value(v)) return rc;
        if (int rc = kbi_need_scalar(v)) return rc;
    } else {
        if (int rc = kbi_need_value(v)) return rc;
        if (int rc = kbi_need_scalar(v)) return rc;
        if (int rc = kbi_need_real(v)) return rc;
    }
    if ((k == S_OUT || k == R_OUT) && v->view) return 3103;
    return 0;
}

// Checks arguments 1..count of the call against the kinds.
int check_args(int32_t n, const arg_kind *kinds, int count)
{
    for (int i = 0; i < count; ++i)
        if (int rc = check_arg(kv_arg(n, i + 1), kinds[i])) return rc;
    return 0;
}

std::string text_arg(int32_t n, int i)
{
    const KavuValue *v = kv_arg(n, i);
    if (v->view) return kv_sview_get_at(v, 0, 0);
    const void *e = static_cast<void *const *>(v->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

double real_arg(int32_t n, int i) { return kbi_scalar_value(kv_arg(n, i)); }

void set_text(int32_t n, int i, const std::string &s)
{
    KavuValue *v = kv_arg(n, i);
    kv_str_set(static_cast<void **>(v->data), 0, s.data(), static_cast<int32_t>(s.size()));
}

void set_real(int32_t n, int i, double x) { static_cast<double *>(kv_arg(n, i)->data)[0] = x; }

// The name-length rule: a stop through the traceback with the text.
bool name_too_long(const std::string &name, size_t most, const char *message)
{
    if (name.size() <= most) return false;
    kv_error_msg(3900, message);
    return true;
}

// A series record as the built-ins hand it out, with its periods turned
// into date values and its modification time converted.
struct info_result {
    haver_series_info rec{};
    double first = 0, last = 0;
    int32_t tm[9] = {};
};

// The call of step 2: DLXGetInfo or DLXGetNextVar, then ConvertModifiedDate.
int32_t read_series(bool next, const std::string &db, const std::string &name, info_result *r)
{
    const haver_binding_state &b = haver_binding;
    if (!b.convert_modified_date || (next ? !b.get_next_var : !b.get_info)) return -1;
    const int32_t rc = next ? b.get_next_var(db.c_str(), name.c_str(), &r->rec)
                            : b.get_info(db.c_str(), name.c_str(), &r->rec);
    if (rc != 0) return rc;
    const int32_t freq = hsi_int(r->rec, HSI_FREQ);
    r->first = haver_date_value(hsi_int(r->rec, HSI_FIRST), freq);
    r->last = haver_date_value(hsi_int(r->rec, HSI_LAST), freq);
    return b.convert_modified_date(hsi_int(r->rec, HSI_STAMP), r->tm);
}

// Break while stepping through a database: the database is closed and the
// answer is -1; the statement ends as a Break.
bool break_closes()
{
    if (!kbi_break_pending()) return false;
    if (haver_binding.close_db) haver_binding.close_db();
    return true;
}

void info_body(int32_t n, bool next)
{
    kv_vm.running_builtin = next ? "_haver_get_next_var()" : "_haver_get_info()";
    static const arg_kind kinds[20] = {S_IN,  S_IN,  S_OUT, S_OUT, S_OUT, R_OUT, S_OUT, S_OUT, R_OUT, R_OUT,
                                       R_OUT, R_OUT, S_OUT, S_OUT, S_OUT, S_OUT, S_OUT, S_OUT, S_OUT, S_OUT};
    if (int rc = check_args(n, kinds, 20)) return kbi_fail(rc);
    const std::string db = text_arg(n, 1), name = text_arg(n, 2);
    if (name_too_long(name, 10, "series name too long")) return;
    info_result r;
    int32_t answer = read_series(next, db, name, &r);
    if (next && break_closes()) return;
    if (answer == 0) {
        const haver_series_info &rec = r.rec;
        const int32_t freq = hsi_int(rec, HSI_FREQ);
        char fmt[4], fname[40];
        haver_freq_format(fmt, freq);
        haver_freq_name(freq, fname, 33);
        set_text(n, 3, hsi_text(rec, HSI_NAME, 12));
        set_text(n, 4, haver_format_date(r.first, fmt));
        set_text(n, 5, haver_format_date(r.last, fmt));
        set_real(n, 6, hsi_int(rec, HSI_NOBS));
        set_text(n, 7, fname);
        set_text(n, 8, haver_mod_time_text(r.tm));
        set_real(n, 9, hsi_int(rec, HSI_MAGNITUDE));
        set_real(n, 10, hsi_int(rec, HSI_DECIMALS));
        set_real(n, 11, hsi_int(rec, HSI_DIFTYPE));
        set_real(n, 12, hsi_int(rec, HSI_AGGTYPE));
        set_text(n, 13, hsi_text(rec, HSI_DATATYPE, 8));
        set_text(n, 14, hsi_text(rec, HSI_GROUP, 4));
        set_text(n, 15, hsi_text(rec, HSI_SOURCE, 6));
        set_text(n, 16, hsi_text(rec, HSI_GEO1, 8));
        set_text(n, 17, hsi_text(rec, HSI_GEO2, 8));
        set_text(n, 18, hsi_text(rec, HSI_DESC, 82));
        set_text(n, 19, hsi_text(rec, HSI_LSOURCE, 10));
        set_text(n, 20, hsi_text(rec, HSI_SRCDESC, 70));
    }
    kbi_return_real(n, answer);
}

void kbi__haver_get_info(int32_t n, int32_t) { info_body(n, false); }
void kbi__haver_get_next_var(int32_t n, int32_t) { info_body(n, true); }

void fast_body(int32_t n, bool next)
{
    kv_vm.running_builtin = next ? "_haver_get_next_var_fast()" : "_haver_get_info_fast()";
    static const arg_kind info_kinds[6] = {S_IN, S_IN, R_OUT, R_OUT, R_OUT, R_OUT};
    static const arg_kind next_kinds[7] = {S_IN, S_IN, S_OUT, R_OUT, R_OUT, R_OUT, R_OUT};
    if (int rc = next ? check_args(n, next_kinds, 7) : check_args(n, info_kinds, 6)) return kbi_fail(rc);
    const std::string db = text_arg(n, 1), name = text_arg(n, 2);
    if (name_too_long(name, 10, "series name too long")) return;
    info_result r;
    int32_t answer = read_series(next, db, name, &r);
    if (next && break_closes()) return;
    if (answer == 0) {
        int k = 3;
        if (next) set_text(n, k++, hsi_text(r.rec, HSI_NAME, 12));
        set_real(n, k++, r.first);
        set_real(n, k++, r.last);
        set_real(n, k++, hsi_int(r.rec, HSI_FREQ));
        set_real(n, k, hsi_int(r.rec, HSI_AGGTYPE));
    }
    kbi_return_real(n, answer);
}

void kbi__haver_get_info_fast(int32_t n, int32_t) { fast_body(n, false); }
void kbi__haver_get_next_var_fast(int32_t n, int32_t) { fast_body(n, true); }

void kbi__check_for_haver_dll(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_check_for_haver_dll()";
    kbi_return_real(n, haver_dll_load());
}

void kbi__haver_open_db(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_haver_open_db()";
    static const arg_kind kinds[1] = {S_IN};
    if (int rc = check_args(n, kinds, 1)) return kbi_fail(rc);
    const std::string db = text_arg(n, 1);
    if (db.empty() || !haver_binding.open_db) return kbi_return_real(n, -1);
    kbi_return_real(n, haver_binding.open_db(db.c_str()));
}

void kbi__haver_close_db(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_haver_close_db()";
    if (!haver_binding.close_db) return kbi_return_real(n, -1);
    kbi_return_real(n, haver_binding.close_db());
}

void kbi__haver_set_aggregation(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_haver_set_aggregation()";
    static const arg_kind kinds[1] = {R_IN};
    if (int rc = check_args(n, kinds, 1)) return kbi_fail(rc);
    const double x = real_arg(n, 1);
    if (!haver_binding.set_aggregation) return kbi_return_real(n, -1);
    // The code cut to an integer; a value outside the integers is refused
    // as the library would refuse an unknown mode.
    const int32_t code = x > -2147483649.0 && x < 2147483648.0 ? static_cast<int32_t>(x) : -1;
    kbi_return_real(n, haver_binding.set_aggregation(code));
}

int32_t cut_int(double x) { return x > -2147483649.0 && x < 2147483648.0 ? static_cast<int32_t>(x) : 0; }

void kbi__haver_load_data(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_haver_load_data()";
    static const arg_kind kinds[9] = {S_IN, S_IN, S_IN, R_IN, R_IN, R_IN, R_IN, R_IN, R_IN};
    if (int rc = check_args(n, kinds, 9)) return kbi_fail(rc);
    const std::string db = text_arg(n, 1), series = text_arg(n, 2), newvar = text_arg(n, 3);
    if (name_too_long(series, 10, "series name too long")) return;
    if (name_too_long(newvar, 33, "new varname too long")) return;
    const int32_t rc =
        haver_get_series(db.c_str(), series.c_str(), newvar.c_str(), real_arg(n, 4), real_arg(n, 5), real_arg(n, 6),
                         real_arg(n, 7), cut_int(real_arg(n, 8)), cut_int(real_arg(n, 9)));
    kbi_return_real(n, rc);
}

}  // namespace

const KavuBuiltinImpl kbi_family_haver[] = {
    {"_check_for_haver_dll", kbi__check_for_haver_dll, 0, 0},
    {"_haver_open_db", kbi__haver_open_db, 1, 1},
    {"_haver_close_db", kbi__haver_close_db, 0, 0},
    {"_haver_get_info", kbi__haver_get_info, 20, 20},
    {"_haver_get_next_var", kbi__haver_get_next_var, 20, 20},
    {"_haver_get_info_fast", kbi__haver_get_info_fast, 6, 6},
    {"_haver_get_next_var_fast", kbi__haver_get_next_var_fast, 7, 7},
    {"_haver_set_aggregation", kbi__haver_set_aggregation, 1, 1},
    {"_haver_load_data", kbi__haver_load_data, 9, 9},
    {nullptr, nullptr},
};
