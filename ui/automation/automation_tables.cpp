// The automation methods that read named matrices with their row and
// column names, the current dataset's variable table and value-label sets.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "include/korva/host/dataset.h"
#include "include/korva/host/language.h"
#include "include/korva/host/results.h"
#include "include/korva/host/storage_types.h"
#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_reply.h"

namespace {

// Texts as the reply's strings, or each wrapped in a variant.
QVariant text_list(const QStringList &texts, bool variants)
{
    if (!variants)
        return texts;
    QVariantList list;
    list.reserve(texts.size());
    for (const QString &t : texts)
        list.append(t);
    return list;
}

// ---- matrices ---------------------------------------------------------

// The reference text of a matrix argument ("A", "r(A)", "e(b)",
// "return(A)") once it parses; AUTO_FAIL (the parser's message shown)
// when it does not.
int matrix_ref(const QVariantList &args, std::string *ref)
{
    const std::string text = auto_name_utf8(args.value(0).toString());
    return host_matrix_ref(text.c_str(), ref) != 0 ? AUTO_FAIL : AUTO_OK;
}

// The matrix's rows (mode 1) or columns (mode 2); AUTO_FAIL when the
// reference does not parse or names no matrix.
int matrix_dim(const QVariantList &args, int mode, std::string *ref, int64_t *n)
{
    if (int rc = matrix_ref(args, ref))
        return rc;
    *n = -1;
    if (host_matrix_dim(ref->c_str(), n, mode) != 0)
        return AUTO_FAIL;
    return AUTO_OK;
}

int matrix_data(const QVariantList &args, bool variants, QVariant *out)
{
    std::string ref;
    int64_t rows = 0, cols = 0;
    if (int rc = matrix_dim(args, 1, &ref, &rows))
        return rc;
    // The second look-up finds the copy that the first made of a standard
    // estimation matrix in "<mat1>".
    if (host_matrix_dim(ref.c_str(), &cols, 2) != 0)
        return AUTO_FAIL;
    QList<double> values;
    try {
        values.resize(static_cast<qsizetype>(rows * cols));
    } catch (const std::bad_alloc &) {
        return AUTO_NOMEM;
    }
    // Row order, symmetric storage filled out in full.
    if (rows * cols > 0 && host_matrix_values(ref.c_str(), values.data()) != 0)
        return AUTO_FAIL;
    if (!variants) {
        *out = QVariant::fromValue(values);
        return AUTO_OK;
    }
    QVariantList list;
    list.reserve(values.size());
    for (double x : values)
        list.append(x);
    *out = list;
    return AUTO_OK;
}

int matrix_names(const QVariantList &args, int columns, bool variants, QVariant *out)
{
    std::string ref;
    int64_t n = 0;
    if (int rc = matrix_dim(args, columns ? 2 : 1, &ref, &n))
        return rc;
    std::vector<const char *> names;
    std::vector<char> buffer;
    if (host_matrix_names(ref.c_str(), &names, &buffer, columns) != 0)
        return AUTO_FAIL;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(n));
    for (int64_t i = 0; i < n; ++i)
        texts.append(i < (int64_t)names.size() ? auto_text(names[(size_t)i]) : QString());
    *out = text_list(texts, variants);
    return AUTO_OK;
}

// ---- variables ----------------------------------------------------------

// The texts of the dataset's variable number v.
const char *var_name_at(int v) { return host_data_cur_var_name(v); }

const char *var_vlab_at(int v) { return host_data_var_value_labels(v); }

QString var_label_at(int v) { return auto_text(host_data_cur_var_label(v).c_str()); }

// One text per variable the client sees, in dataset order.
template <typename Fn>
QStringList per_variable(Fn text_of)
{
    QStringList texts;
    const auto_var_map map = auto_var_map_now();
    texts.reserve(static_cast<qsizetype>(map.count));
    for (int64_t v = 1; v <= map.count; ++v)
        texts.append(text_of(map.store(v)));
    return texts;
}

QByteArray type_codes()
{
    QByteArray codes;
    const auto_var_map map = auto_var_map_now();
    codes.reserve(static_cast<qsizetype>(map.count));
    for (int64_t v = 1; v <= map.count; ++v)
        codes.append(static_cast<char>(auto_type_code(host_data_cur_var_type(map.store(v)))));
    return codes;
}

// ---- value-label sets ------------------------------------------------------

// The number of mappings of the set named by the stripped argument when it
// holds 1 to 65,536 of them; 0 otherwise.
int32_t readable_set(const QVariantList &args, int32_t **values, char **texts, int32_t **offsets)
{
    const std::string name = auto_name_utf8(args.value(0).toString());
    if (name.empty())
        return 0;
    if (host_vlab_arrays(name.c_str(), values, texts, offsets, 1) != 0)
        return 0;
    const int32_t n = host_vlab_count(name.c_str());
    return n >= 1 && n <= HOST_VLAB_MAX_ENTRIES ? n : 0;
}

int set_values(const QVariantList &args, bool variants, QVariant *out)
{
    int32_t *values = nullptr, *offsets = nullptr;
    char *texts = nullptr;
    const int32_t n = readable_set(args, &values, &texts, &offsets);
    if (!n)
        return AUTO_INVALID;
    if (!variants) {
        QList<int> list(values, values + n);
        *out = QVariant::fromValue(list);
        return AUTO_OK;
    }
    QVariantList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(values[i]);
    *out = list;
    return AUTO_OK;
}

int set_labels(const QVariantList &args, bool variants, QVariant *out)
{
    int32_t *values = nullptr, *offsets = nullptr;
    char *texts = nullptr;
    const int32_t n = readable_set(args, &values, &texts, &offsets);
    if (!n)
        return AUTO_INVALID;
    QStringList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(auto_text(texts + offsets[i]));
    *out = text_list(list, variants);
    return AUTO_OK;
}

}  // namespace

int auto_type_code(uint16_t t)
{
    if (t >= 1 && t <= 244)
        return t;
    if ((t >= 245 && t <= ST_STR_MAX) || t == ST_STRL)
        return 244;
    switch (t) {
    case ST_DOUBLE: case ST_OLD_DOUBLE: return 255;
    case ST_FLOAT: case ST_OLD_FLOAT: return 254;
    case ST_LONG: case ST_OLD_LONG: return 253;
    case ST_INT: case ST_OLD_INT: return 252;
    case ST_BYTE: case ST_OLD_BYTE: return 251;
    default: return 0;
    }
}

auto_var_map auto_var_map_now()
{
    auto_var_map map;
    if (const int64_t k = host_data_nvars()) {
        map.hidden = host_data_hidden_var();
        map.count = k - (map.hidden > 0 ? 1 : 0);
    }
    return map;
}

int auto_variable_lookup(const QString &text)
{
    const std::string name = auto_name_utf8(text);
    if (int rc = host_lang_name_check(name.c_str(), false))
        return -rc;
    // Byte for byte, no abbreviation.
    const auto_var_map map = auto_var_map_now();
    for (int64_t v = 1; v <= map.count; ++v)
        if (std::strcmp(var_name_at(map.store(v)), name.c_str()) == 0)
            return (int)v;
    return -111;
}

// ---- matrices ---------------------------------------------------------------

int am_matrix_data(const QVariantList &args, QVariant *out) { return matrix_data(args, false, out); }
int am_matrix_data_variants(const QVariantList &args, QVariant *out) { return matrix_data(args, true, out); }
int am_matrix_row_names(const QVariantList &args, QVariant *out) { return matrix_names(args, 0, false, out); }
int am_matrix_col_names(const QVariantList &args, QVariant *out) { return matrix_names(args, 1, false, out); }
int am_matrix_row_names_variants(const QVariantList &args, QVariant *out) { return matrix_names(args, 0, true, out); }
int am_matrix_col_names_variants(const QVariantList &args, QVariant *out) { return matrix_names(args, 1, true, out); }

int am_matrix_row_dim(const QVariantList &args, QVariant *out)
{
    std::string ref;
    int64_t n = -1;
    const int rc = matrix_dim(args, 1, &ref, &n);
    *out = rc ? -1 : (int)n;
    return rc;
}

int am_matrix_col_dim(const QVariantList &args, QVariant *out)
{
    std::string ref;
    int64_t n = -1;
    const int rc = matrix_dim(args, 2, &ref, &n);
    *out = rc ? -1 : (int)n;
    return rc;
}

// ---- variables --------------------------------------------------------------

int am_kr_variable_index(const QVariantList &args, QVariant *out)
{
    *out = auto_variable_lookup(args.value(0).toString());
    return AUTO_OK;
}

int am_variable_label(const QVariantList &args, QVariant *out)
{
    const int v = auto_variable_lookup(args.value(0).toString());
    *out = v > 0 ? var_label_at(auto_var_map_now().store(v)) : QString();
    return AUTO_OK;
}

int am_variable_label_array(const QVariantList &, QVariant *out)
{
    *out = per_variable(var_label_at);
    return AUTO_OK;
}

int am_variable_label_variants(const QVariantList &, QVariant *out)
{
    *out = text_list(per_variable(var_label_at), true);
    return AUTO_OK;
}

int am_kr_variable_name(const QVariantList &args, QVariant *out)
{
    const int64_t v = args.value(0).toInt();
    const auto_var_map map = auto_var_map_now();
    if (!map.has(v))
        return AUTO_INVALID;
    *out = auto_text(var_name_at(map.store(v)));
    return AUTO_OK;
}

int am_variable_name_array(const QVariantList &, QVariant *out)
{
    *out = per_variable([](int v) { return auto_text(var_name_at(v)); });
    return AUTO_OK;
}

int am_variable_name_variants(const QVariantList &, QVariant *out)
{
    *out = text_list(per_variable([](int v) { return auto_text(var_name_at(v)); }), true);
    return AUTO_OK;
}

int am_variable_type(const QVariantList &args, QVariant *out)
{
    const int v = auto_variable_lookup(args.value(0).toString());
    const int s = v > 0 ? auto_var_map_now().store(v) : 0;
    *out = QVariant::fromValue<uchar>(s > 0 ? (uchar)auto_type_code(host_data_cur_var_type(s)) : 0);
    return AUTO_OK;
}

int am_variable_type_array(const QVariantList &, QVariant *out)
{
    *out = type_codes();
    return AUTO_OK;
}

int am_variable_type_variants(const QVariantList &, QVariant *out)
{
    QVariantList list;
    for (char c : type_codes())
        list.append(QVariant::fromValue<uchar>(static_cast<uchar>(c)));
    *out = list;
    return AUTO_OK;
}

int am_variable_val_label(const QVariantList &args, QVariant *out)
{
    const int64_t v = args.value(0).toInt();
    const auto_var_map map = auto_var_map_now();
    if (!map.has(v))
        return AUTO_INVALID;
    *out = auto_text(var_vlab_at(map.store(v)));
    return AUTO_OK;
}

int am_variable_val_label_array(const QVariantList &, QVariant *out)
{
    *out = per_variable([](int v) { return auto_text(var_vlab_at(v)); });
    return AUTO_OK;
}

int am_variable_val_label_variants(const QVariantList &, QVariant *out)
{
    *out = text_list(per_variable([](int v) { return auto_text(var_vlab_at(v)); }), true);
    return AUTO_OK;
}

// ---- value-label sets -------------------------------------------------------

int am_val_label_count(const QVariantList &args, QVariant *out)
{
    const std::string name = auto_name_utf8(args.value(0).toString());
    const int32_t n = host_vlab_count(name.c_str());
    *out = n <= HOST_VLAB_MAX_ENTRIES ? (int)n : -1;
    return AUTO_OK;
}

int am_val_label_for_value(const QVariantList &args, QVariant *out)
{
    const std::string name = auto_name_utf8(args.value(0).toString());
    char buf[2048];
    // The value's text, cut after 2,047 bytes on a character boundary.
    if (host_vlab_text(name.c_str(), (double)args.value(1).toInt(), buf, 2047, sizeof buf) >= 0)
        *out = auto_text(buf);
    else
        *out = QString();
    return AUTO_OK;
}

int am_val_label_label_array(const QVariantList &args, QVariant *out) { return set_labels(args, false, out); }
int am_val_label_label_variants(const QVariantList &args, QVariant *out) { return set_labels(args, true, out); }
int am_val_label_value_array(const QVariantList &args, QVariant *out) { return set_values(args, false, out); }
int am_val_label_value_variants(const QVariantList &args, QVariant *out) { return set_values(args, true, out); }
