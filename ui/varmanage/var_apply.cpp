// The properties panel's command builders: each checks one edited value
// and builds its command, or explains the refusal in an error box.
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "include/korva/host/language.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/texts.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/prop_commands.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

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

// The name as the field gives it, up to 128 bytes, with the blanks after
// it dropped (a blank before it is kept, and refused).
std::string typed_name(const std::string &text)
{
    std::string name = gui_utf8_cut(text, 128);
    while (!name.empty() && is_space((unsigned char)name.back()))
        name.pop_back();
    return name;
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
    const std::string name = typed_name(new_name);
    switch (host_name_rule_var(name.c_str())) {
    case HOST_NAME_OK: break;
    case HOST_NAME_INVALID: return refuse(w, "VARIABLES_MSGBOX_INVALID_VARNAME", QString(), 1);
    case HOST_NAME_RESERVED:
        return refuse(w, "VARIABLES_MSGBOX_INVALID_VARNAME",
                      gui_format_ui_ex("VARIABLES_MSGBOX_VARNAME_RESERVED_WORD_MSGFMT", "%s", name.c_str()), 1);
    }
    if (host_data_var_find(name.c_str()))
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
            if (!rest.empty() && host_lang_integer_text(rest.c_str()) == 0)
                n = std::strtol(rest.c_str(), nullptr, 10);
            ok = rest.empty() || (n >= 1 && n <= HOST_SHORT_TEXT_MAX);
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
    return host_data_varlist_kind(list, strings);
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
        const char *text = host_text_error(909);
        gui_msgbox(GUI_MB_ERROR, w ? w->window() : nullptr, text ? text : "", nullptr, nullptr);
        return 909;
    }
    const std::string test = gui_utf8_cut(format, 56);
    if (host_fmt_parse(test.c_str(), 3, nullptr))
        return refuse(w, "VARIABLES_MSGBOX_INVALID_FORMAT_SPEC", QString(), 120);
    if (strings && host_fmt_parse(test.c_str(), 2, nullptr))
        return refuse(w, "VARIABLES_MSGBOX_STRING_FORMAT_REQ", QString(), 120);
    if (!strings && host_fmt_parse(test.c_str(), 1, nullptr))
        return refuse(w, "VARIABLES_MSGBOX_NUMERIC_FORMAT_REQ", QString(), 120);
    // The command carries the text that was tested, as the quoting rule
    // writes it into a line.
    std::string word;
    if (prop_format_word(test, &word) != 0) {
        gui_msgbox(GUI_MB_ERROR, w ? w->window() : nullptr, host_quote_refusal(), nullptr, nullptr);
        return 120;
    }
    *out = "format " + word + " " + trim(list);
    return 0;
}

int CVarPropDlg::ApplyValueLabel(QWidget *w, const std::string &list, const std::string &label_name,
                                 std::string *out)
{
    std::string name = trim(label_name);
    if (name.empty()) {
        name = ".";
    } else if (host_name_rule_label(gui_utf8_cut(name, 128).c_str()) != HOST_NAME_OK) {
        // The kernel's rule refuses a blank too, which would make the
        // command attach two sets ("a b": set b to the variables and to a
        // variable a).
        return refuse(w, "VARIABLES_MSGBOX_INVALID_LABEL_NAME", QString(), 1);
    }
    *out = "label values " + trim(list) + " " + name;
    return 0;
}
