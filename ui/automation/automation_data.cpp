// The automation methods that read the current dataset's values: one
// variable over a range of observations, a block of variables, every
// variable, single strL cells as bytes, and whether a variable is strL.
// Observation numbers come as 32-bit numbers or, in the BigObs methods, as
// doubles for datasets beyond 2^31 - 1 observations.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "include/korva/host/dataset.h"
#include "include/korva/host/storage_types.h"

// Qt after the kernel: its keyword macros (slots, signals) would clash with
// the kernel's field names.
#include <QByteArray>
#include <QDBusVariant>
#include <QList>
#include <QStringList>

#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_reply.h"
#include "ui/shell/gui_text_conv.h"

namespace {

// The widest span of one call: 2,147,483,620 observations.
constexpr uint64_t SPAN_MAX = 2147483619u;
constexpr int64_t OBS_BOUND = (int64_t(1) << 40) - 1;

int64_t obs_count() { return (int64_t)host_data_nobs(); }

bool is_text_type(storage_type t) { return storage_type_is_str(t) || t == ST_STRL; }

// The text of a cell: a str# cell whole, a strL cell at most its first
// 2,045 bytes, ending with the last whole character (2,046 bytes for a
// binary value).
QString cell_text(int v, uint64_t r)
{
    int64_t n = 0;
    bool binary = false;
    const char *p = host_data_str_cell(v, r, &n, &binary);
    if (binary)
        return QString::fromUtf8(p, static_cast<qsizetype>(std::min<int64_t>(n, HOST_SHORT_TEXT_MAX + 1)));
    if (!p || n <= 0)
        return QString();
    const std::string head = gui_utf8_cut(std::string(p, static_cast<size_t>(n)), HOST_SHORT_TEXT_MAX);
    return QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size()));
}

// The range rules of one variable: the client's index 1..K, first at
// least 1, last at most N, and last - first, unsigned, at most
// 2,147,483,619.
bool range_ok(const auto_var_map &map, int64_t var, int64_t first, int64_t last)
{
    return map.has(var) && first >= 1 && last <= obs_count() && (uint64_t)(last - first) <= SPAN_MAX;
}

// The least number of bytes that the values of the client's variable var
// over n observations take in a reply: a double each, or a string's
// length word and NUL. A reply whose least size is beyond the message
// limit is refused before anything is built.
int64_t least_reply_bytes(const auto_var_map &map, int64_t var, int64_t n)
{
    return n * (is_text_type(host_data_cur_var_type(map.store(var))) ? 5 : 8);
}

int fits_or_nomem(int64_t bytes)
{
    return bytes > AUTO_MESSAGE_LIMIT ? AUTO_NOMEM : AUTO_OK;
}

// A double argument as an observation number (the BigObs rule).
bool big_obs(const QVariant &arg, int64_t *out)
{
    return auto_round_obs(arg.toDouble(), out);
}

}  // namespace

bool auto_round_obs(double x, int64_t *out)
{
    if (!std::isfinite(x))
        return false;
    const double r = std::floor(x + 0.5);
    if (!(r >= -(double)OBS_BOUND && r <= (double)OBS_BOUND))
        return false;
    *out = (int64_t)r;
    return true;
}

namespace {

int column_data(const auto_var_map &map, int64_t var, int64_t first, int64_t last, bool variants, QVariant *out)
{
    *out = QVariant();
    if (!range_ok(map, var, first, last))
        return AUTO_INVALID;
    const int v = map.store(var);
    const qsizetype n = static_cast<qsizetype>(last - first + 1);
    try {
        if (is_text_type(host_data_cur_var_type(v))) {
            QStringList texts;
            texts.reserve(n);
            for (int64_t r = first; r <= last; ++r)
                texts.append(cell_text(v, (uint64_t)r));
            if (!variants) {
                *out = texts;
                return AUTO_OK;
            }
            QVariantList list;
            list.reserve(n);
            for (const QString &t : texts)
                list.append(t);
            *out = list;
            return AUTO_OK;
        }
        QList<double> values(n);
        // The column reader converts missing codes of every type to the
        // double of the same letter.
        host_data_read_numbers(v, first, last, values.data());
        if (!variants) {
            *out = QVariant::fromValue(values);
            return AUTO_OK;
        }
        QVariantList list;
        list.reserve(n);
        for (double x : values)
            list.append(x);
        *out = list;
        return AUTO_OK;
    } catch (const std::bad_alloc &) {
        *out = QVariant();
        return AUTO_NOMEM;
    }
}

}  // namespace

int auto_variable_data(int64_t var, int64_t first, int64_t last, bool variants, QVariant *out)
{
    return column_data(auto_var_map_now(), var, first, last, variants, out);
}

int auto_variables_data(int64_t first_var, int64_t last_var, int64_t first, int64_t last, bool variants,
                        QVariant *out)
{
    *out = QVariant();
    const auto_var_map map = auto_var_map_now();
    const int64_t k = map.count;
    if (first_var < 1 || first_var > k || last_var < 1 || last_var > k ||
        (uint64_t)(last_var - first_var) >= 2147483647u || first < 1 || last > obs_count())
        return AUTO_INVALID;
    // The observations are checked as for one variable, so that a range
    // running backwards is refused rather than answered with empty
    // elements.
    if ((uint64_t)(last - first) > SPAN_MAX)
        return AUTO_INVALID;
    try {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(last_var - first_var + 1));
        for (int64_t v = first_var; v <= last_var; ++v) {
            QVariant one;
            // One variable that cannot be had fails the whole block: an
            // element left empty would read as data.
            if (int rc = column_data(map, v, first, last, variants, &one))
                return rc;
            // Each element goes on the bus as a variant holding its array.
            list.append(one);
        }
        *out = list;
        return AUTO_OK;
    } catch (const std::bad_alloc &) {
        *out = QVariant();
        return AUTO_NOMEM;
    }
}

namespace {

// ---- one variable -------------------------------------------------------

int one(int64_t var, int64_t first, int64_t last, bool variants, QVariant *out)
{
    const auto_var_map map = auto_var_map_now();
    if (range_ok(map, var, first, last))
        if (int rc = fits_or_nomem(least_reply_bytes(map, var, last - first + 1)))
            return rc;
    QVariant value;
    const int rc = column_data(map, var, first, last, variants, &value);
    if (rc == AUTO_OK)
        *out = variants ? value : QVariant::fromValue(QDBusVariant(value));
    return rc;
}

int one_32(const QVariantList &args, bool variants, QVariant *out)
{
    return one(args.value(0).toInt(), args.value(1).toInt(), args.value(2).toInt(), variants, out);
}

// By name: the lookup's index (or its negative result, which fails) and
// the two numbers taken as 32-bit signed numbers.
int one_by_name(const QVariantList &args, bool variants, QVariant *out)
{
    const int var = auto_variable_lookup(args.value(0).toString());
    return one(var, (int32_t)args.value(1).toUInt(), (int32_t)args.value(2).toUInt(), variants, out);
}

int one_big(int64_t var, const QVariant &a, const QVariant &b, bool variants, QVariant *out)
{
    int64_t first = 0, last = 0;
    if (!big_obs(a, &first) || !big_obs(b, &last))
        return AUTO_INVALID;
    return one(var, first, last, variants, out);
}

// ---- blocks of variables ------------------------------------------------

int block(int64_t first_var, int64_t last_var, int64_t first, int64_t last, bool variants, QVariant *out)
{
    const auto_var_map map = auto_var_map_now();
    if (first_var >= 1 && last_var <= map.count && first_var <= last_var && first >= 1 && first <= last) {
        int64_t least = 0;
        for (int64_t v = first_var; v <= last_var; ++v)
            least += least_reply_bytes(map, v, last - first + 1);
        if (int rc = fits_or_nomem(least))
            return rc;
    }
    return auto_variables_data(first_var, last_var, first, last, variants, out);
}

int block_32(const QVariantList &args, bool variants, QVariant *out)
{
    return block(args.value(0).toUInt(), args.value(1).toUInt(), args.value(2).toUInt(), args.value(3).toUInt(),
                 variants, out);
}

// Every variable; a first observation of 0 stands for 1, a last of 0 for
// N (as a 32-bit number).
int all_32(const QVariantList &args, bool variants, QVariant *out)
{
    const uint32_t first = args.value(0).toUInt(), last = args.value(1).toUInt();
    return block(1, auto_var_map_now().count, first ? first : 1, last ? last : (uint32_t)obs_count(), variants, out);
}

int block_big(int64_t first_var, int64_t last_var, const QVariant &a, const QVariant &b, bool variants,
              QVariant *out)
{
    int64_t first = 0, last = 0;
    if (!big_obs(a, &first) || !big_obs(b, &last))
        return AUTO_INVALID;
    return block(first_var, last_var, first, last, variants, out);
}

// Every variable; a first observation of 0 or less stands for 1, a last
// of 0 or less for N.
int all_big(const QVariantList &args, bool variants, QVariant *out)
{
    const double a = args.value(0).toDouble(), b = args.value(1).toDouble();
    return block_big(1, auto_var_map_now().count, a <= 0 ? QVariant(1.0) : QVariant(a),
                     b <= 0 ? QVariant((double)obs_count()) : QVariant(b), variants, out);
}

// ---- strL cells -----------------------------------------------------------

// The bytes of one strL cell: a text without its NUL, a binary value
// whole. AUTO_INVALID unless the variable is strL and both numbers are in
// range; AUTO_FAIL for an empty value.
int strl_cell(int64_t var, int64_t obs, QVariant *out)
{
    const auto_var_map map = auto_var_map_now();
    if (!map.has(var) || obs < 1 || obs > obs_count() || host_data_cur_var_type(map.store(var)) != ST_STRL)
        return AUTO_INVALID;
    int64_t n = 0;
    bool binary = false;
    const char *p = host_data_str_cell(map.store(var), (uint64_t)obs, &n, &binary);
    if (n <= 0)
        return AUTO_FAIL;
    if (int rc = fits_or_nomem(n))
        return rc;
    try {
        *out = QByteArray(p, static_cast<qsizetype>(n));
    } catch (const std::bad_alloc &) {
        return AUTO_FAIL;
    }
    return AUTO_OK;
}

int is_strl(int64_t var, QVariant *out)
{
    const auto_var_map map = auto_var_map_now();
    if (!map.has(var))
        return AUTO_INVALID;
    *out = QVariant::fromValue<uchar>(host_data_cur_var_type(map.store(var)) == ST_STRL ? 1 : 0);
    return AUTO_OK;
}

}  // namespace

int am_variable_data(const QVariantList &args, QVariant *out) { return one_32(args, false, out); }
int am_variable_data_variants(const QVariantList &args, QVariant *out) { return one_32(args, true, out); }
int am_variable_data_from_name(const QVariantList &args, QVariant *out) { return one_by_name(args, false, out); }
int am_variable_data_from_name_variants(const QVariantList &args, QVariant *out) { return one_by_name(args, true, out); }

int am_var_data_big_obs(const QVariantList &args, QVariant *out)
{
    return one_big(args.value(0).toInt(), args.value(1), args.value(2), false, out);
}
int am_var_data_big_obs_variants(const QVariantList &args, QVariant *out)
{
    return one_big(args.value(0).toInt(), args.value(1), args.value(2), true, out);
}
int am_var_data_big_obs_from_name(const QVariantList &args, QVariant *out)
{
    return one_big(auto_variable_lookup(args.value(0).toString()), args.value(1), args.value(2), false, out);
}
int am_var_data_big_obs_from_name_variants(const QVariantList &args, QVariant *out)
{
    return one_big(auto_variable_lookup(args.value(0).toString()), args.value(1), args.value(2), true, out);
}

int am_variables_data(const QVariantList &args, QVariant *out) { return block_32(args, false, out); }
int am_variables_data_variants(const QVariantList &args, QVariant *out) { return block_32(args, true, out); }
int am_variables_all_data(const QVariantList &args, QVariant *out) { return all_32(args, false, out); }
int am_variables_all_data_variants(const QVariantList &args, QVariant *out) { return all_32(args, true, out); }

int am_vars_data_big_obs(const QVariantList &args, QVariant *out)
{
    return block_big(args.value(0).toUInt(), args.value(1).toUInt(), args.value(2), args.value(3), false, out);
}
int am_vars_data_big_obs_variants(const QVariantList &args, QVariant *out)
{
    return block_big(args.value(0).toUInt(), args.value(1).toUInt(), args.value(2), args.value(3), true, out);
}
int am_vars_all_data_big_obs(const QVariantList &args, QVariant *out) { return all_big(args, false, out); }
int am_vars_all_data_big_obs_variants(const QVariantList &args, QVariant *out) { return all_big(args, true, out); }

int am_variable_data_strl(const QVariantList &args, QVariant *out)
{
    return strl_cell(args.value(0).toUInt(), args.value(1).toUInt(), out);
}

int am_variable_data_strl_from_name(const QVariantList &args, QVariant *out)
{
    const int var = auto_variable_lookup(args.value(0).toString());
    const int64_t obs = args.value(1).toUInt();
    if (var < 1 || obs < 1 || obs > obs_count())
        return AUTO_INVALID;
    return strl_cell(var, obs, out);
}

int am_var_data_big_obs_strl(const QVariantList &args, QVariant *out)
{
    int64_t obs = 0;
    if (!big_obs(args.value(1), &obs))
        return AUTO_INVALID;
    return strl_cell(args.value(0).toUInt(), obs, out);
}

int am_var_data_big_obs_strl_from_name(const QVariantList &args, QVariant *out)
{
    const int var = auto_variable_lookup(args.value(0).toString());
    const double j = args.value(1).toDouble();
    // The number is checked against the dataset before it is rounded.
    if (var < 1 || !(j >= 1 && j <= (double)obs_count()))
        return AUTO_INVALID;
    int64_t obs = 0;
    if (!big_obs(args.value(1), &obs))
        return AUTO_INVALID;
    return strl_cell(var, obs, out);
}

int am_variable_is_strl(const QVariantList &args, QVariant *out) { return is_strl(args.value(0).toUInt(), out); }

int am_variable_is_strl_from_name(const QVariantList &args, QVariant *out)
{
    return is_strl(auto_variable_lookup(args.value(0).toString()), out);
}
