// The properties panel's command builders: each checks one edited value
// and builds its command, or explains the refusal in an error box.
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/varname.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/cmd_quote.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/prop_commands.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

// The characters no name may hold.
constexpr const char NAME_FORBIDDEN[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
// The separators of a variable list: the same with the blank and the
// backquote, without the full stop.
constexpr const char LIST_SEPARATORS[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && is_space((unsigned char)s[b]))
        ++b;
    while (e > b && is_space((unsigned char)s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Characters of a UTF-8 text, each byte outside a valid sequence one.
int64_t char_count(const std::string &s)
{
    int64_t n = 0;
    const char *p = s.data();
    int64_t left = (int64_t)s.size();
    while (left > 0) {
        int32_t cp = 0;
        int bytes = 0;
        ustr_next_char(p, left, &cp, &bytes);
        if (bytes <= 0)
            bytes = 1;
        p += bytes;
        left -= bytes;
        ++n;
    }
    return n;
}

// A text as a name: at most 32 characters, none of the forbidden ones, a
// letter or "_" first.
bool name_shape_ok(const std::string &test)
{
    if (char_count(test) > 32)
        return false;
    if (test.find_first_of(NAME_FORBIDDEN) != std::string::npos)
        return false;
    if (test.empty())
        return false;
    return test[0] == '_' || ustr_starts_with_letter(test.c_str(), (int64_t)test.size()) == 1;
}

// No character below 0x80 but letters, digits and "_": a blank, a
// backquote or a control character would change what the command line
// says, so such a name never reaches one.
bool name_bytes_ok(const std::string &name)
{
    for (unsigned char c : name)
        if (c < 0x80 && !std::isalnum(c) && c != '_')
            return false;
    return true;
}

int refuse(QWidget *w, const char *key, const QString &detail, int code)
{
    const QByteArray text = gui_text_ui_ex(key).toUtf8();
    const QByteArray d = detail.toUtf8();
    gui_msgbox(GUI_MB_ERROR, w ? w->window() : nullptr, text.constData(), d.isEmpty() ? nullptr : d.constData(),
               nullptr);
    return code;
}

}  // namespace

int CVarPropDlg::ApplyName(QWidget *w, const std::string &old_name, const std::string &new_name, std::string *out)
{
    const std::string test = gui_utf8_cut(new_name, 128);
    const std::string name = trim(new_name);
    if (name.find(' ') != std::string::npos || !name_shape_ok(test) || !name_bytes_ok(name))
        return refuse(w, "VARIABLES_MSGBOX_INVALID_VARNAME", QString(), 1);
    if (name_is_reserved_word(test.c_str()) || name_is_reserved_word(name.c_str()))
        return refuse(w, "VARIABLES_MSGBOX_INVALID_VARNAME",
                      gui_format_ui_ex("VARIABLES_MSGBOX_VARNAME_RESERVED_WORD_MSGFMT", "%s", name.c_str()), 1);
    if (varname_find_exact(test.c_str()) || varname_find_exact(name.c_str()))
        return refuse(w, "VARIABLES_MSGBOX_INVALID_VARNAME", gui_text_ui_ex("VARIABLES_MSGBOX_VARNAME_EXISTS"), 1);
    *out = "rename " + old_name + " " + name;
    return 0;
}

int CVarPropDlg::ApplyLabel(const std::string &name, const std::string &label, std::string *out)
{
    return prop_cmd_label_variable(nullptr, name, label, out);
}

int CVarPropDlg::ApplyType(QWidget *w, const std::string &list, const std::string &type, bool strings,
                           std::string *out)
{
    if (strings) {
        bool ok = type == "strL";
        if (!ok && type.compare(0, 3, "str") == 0) {
            const std::string rest = type.substr(3);
            long n = -1;
            if (!rest.empty() && int_text_check(rest.c_str()) == 0)
                n = std::strtol(rest.c_str(), nullptr, 10);
            ok = rest.empty() || (n >= 1 && n <= ST_STR_MAX);
        }
        if (!ok)
            return refuse(w, "VARIABLES_MSGBOX_INVALID_STRING_TYPE", QString(), 1);
    } else if (type != "byte" && type != "int" && type != "long" && type != "float" && type != "double") {
        return refuse(w, "VARIABLES_MSGBOX_INVALID_NUMERIC_TYPE", QString(), 1);
    }
    *out = "recast " + trim(type) + " " + trim(list);
    return 0;
}

int CVarPropDlg::VarlistKind(const std::string &list, const std::string &format, bool *strings)
{
    (void)format;
    static const struct separators {
        bool on[256] = {};
        separators()
        {
            for (const char *p = LIST_SEPARATORS; *p; ++p)
                on[(unsigned char)*p] = true;
        }
    } sep;
    // The work buffer: one name slot for every variable.
    const uint32_t k = dsa_sys.mirror.K;
    const size_t size = (size_t)k * 129 + 1;
    char *work = static_cast<char *>(mem_alloc(size));
    if (!work)
        return 909;
    const size_t n = std::min(list.size(), size - 1);
    std::memcpy(work, list.data(), n);
    work[n] = '\0';
    int rc = 0;
    int kind = -1;   // 1 strings, 0 numbers
    varname_list_finder finder;
    size_t i = 0;
    while (i < n) {
        while (i < n && sep.on[(unsigned char)work[i]])
            ++i;
        const size_t b = i;
        while (i < n && !sep.on[(unsigned char)work[i]])
            ++i;
        if (i == b)
            break;
        const int v = varname_find_in_list(finder, std::string_view(work + b, i - b));
        if (v <= 0)
            continue;
        const storage_type t = dsa_sys.mirror.typ[v - 1];
        const int this_kind = (storage_type_is_str(t) || t == ST_STRL) ? 1 : 0;
        if (kind < 0) {
            kind = this_kind;
            *strings = kind == 1;
        } else if (this_kind != kind) {
            rc = 109;
            break;
        }
    }
    mem_free(work);
    return rc;
}

int CVarPropDlg::ApplyFormat(QWidget *w, const std::string &list, const std::string &format, std::string *out)
{
    bool strings = false;
    const int kind = VarlistKind(list, format, &strings);
    if (kind == 109)
        return refuse(w, "VARIABLES_MSGBOX_VARS_MUST_BE_NUMERIC_OR_STRING", QString(), 109);
    if (kind == 909) {
        // The kernel's own words for the memory it could not have; the
        // panel keeps the edits.
        const char *text = err_plain_text(909);
        gui_msgbox(GUI_MB_ERROR, w ? w->window() : nullptr, text ? text : "", nullptr, nullptr);
        return 909;
    }
    const std::string test = gui_utf8_cut(format, 56);
    if (fmt_parse(test.c_str(), 3, nullptr))
        return refuse(w, "VARIABLES_MSGBOX_INVALID_FORMAT_SPEC", QString(), 120);
    if (strings && fmt_parse(test.c_str(), 2, nullptr))
        return refuse(w, "VARIABLES_MSGBOX_STRING_FORMAT_REQ", QString(), 120);
    if (!strings && fmt_parse(test.c_str(), 1, nullptr))
        return refuse(w, "VARIABLES_MSGBOX_NUMERIC_FORMAT_REQ", QString(), 120);
    // The command carries the text that was tested.
    *out = "format " + test + " " + trim(list);
    return 0;
}

int CVarPropDlg::ApplyValueLabel(QWidget *w, const std::string &list, const std::string &label_name,
                                 std::string *out)
{
    std::string name = trim(label_name);
    if (name.empty()) {
        name = ".";
    } else {
        const std::string test = gui_utf8_cut(name, 128);
        // A blank would make the command attach two sets ("a b": set b to
        // the variables and to a variable a), so it is refused as in a
        // variable name.
        if (!name_shape_ok(test) || !name_bytes_ok(name))
            return refuse(w, "VARIABLES_MSGBOX_INVALID_LABEL_NAME", QString(), 1);
        if (name_is_reserved_word(test.c_str())) {
            const QByteArray text =
                gui_format_ui_ex("VARIABLES_MSGBOX_INVALID_LABEL_NAME_RESERVED_MSGFMT", "%s", name.c_str()).toUtf8();
            gui_msgbox(GUI_MB_ERROR, w ? w->window() : nullptr, text.constData(), nullptr, nullptr);
            return 1;
        }
    }
    *out = "label values " + trim(list) + " " + name;
    return 0;
}
