// The automation methods that run commands and read macros, global
// scalars and stored results (r(), e(), s(), c() and the pending return()
// results of the current program level).
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/results.h"
#include "include/korva/host/session.h"
#include "include/korva/host/storage_types.h"

// Qt after the kernel: its keyword macros (slots, signals) would clash with
// the kernel's field names.
#include <QByteArray>

#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_reply.h"
#include "ui/shell/gui_text_conv.h"

bool auto_abbreviates(const std::string &word, const char *full, const char *minimum)
{
    const size_t m = std::strlen(minimum), f = std::strlen(full);
    return word.size() >= m && word.size() <= f && word.compare(0, m, minimum) == 0 &&
           std::strncmp(full, word.c_str(), word.size()) == 0;
}

namespace {

// The text with white space stripped from both ends (ASCII white space:
// the command text has been stripped of the wider set already, this
// strips what follows the first word).
std::string strip_ascii(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::strchr(" \t\n\v\f\r", s[a]) && s[a])
        ++a;
    while (b > a && std::strchr(" \t\n\v\f\r", s[b - 1]) && s[b - 1])
        --b;
    return s.substr(a, b - a);
}

}  // namespace

bool auto_is_program_define(const std::string &text)
{
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return false;
    if (!auto_abbreviates(text.substr(0, blank), "program", "pro"))
        return false;
    const std::string rest = strip_ascii(text.substr(blank + 1));
    const size_t second = rest.find(' ');
    if (second == std::string::npos)
        return false;
    return auto_abbreviates(rest.substr(0, second), "define", "de");
}

bool auto_is_input(const std::string &text)
{
    const size_t blank = text.find(' ');
    return auto_abbreviates(blank == std::string::npos ? text : text.substr(0, blank), "input", "inp");
}

namespace {

// The command text of DoCommand and DoCommandAsync: stripped, at most
// AUTO_COMMAND_MAX code units and as many bytes in its UTF-8 form (a text
// of characters outside ASCII within the first bound is refused by the
// second, never cut and run). 0, or AUTO_INVALID with 1004 in *out when it
// is too long.
int command_text(const QVariantList &args, std::string *utf8, QString *stripped, QVariant *out)
{
    *stripped = auto_strip(args.value(0).toString());
    if (stripped->size() > AUTO_COMMAND_MAX) {
        *out = AUTO_RC_TOO_LONG;
        return AUTO_INVALID;
    }
    const QByteArray u = stripped->toUtf8();
    if (u.size() > AUTO_COMMAND_MAX) {
        *out = AUTO_RC_TOO_LONG;
        return AUTO_INVALID;
    }
    utf8->assign(u.constData(), static_cast<size_t>(u.size()));
    return AUTO_OK;
}

}  // namespace

int am_do_command(const QVariantList &args, QVariant *out)
{
    std::string line;
    QString text;
    if (int rc = command_text(args, &line, &text, out))
        return rc;
    // "exit" is never run for a client: the session is the user's.
    if (text.left(4) == QLatin1String("exit")) {
        *out = 0;
        return AUTO_OK;
    }
    // A definition or an input command would read the lines that follow,
    // which a single call cannot give.
    if (auto_is_program_define(line) || auto_is_input(line)) {
        *out = AUTO_RC_REFUSED;
        return AUTO_OK;
    }
    int rc = 0;
    // The executor refuses a line while another one is executing (one
    // that DoCommandAsync queued, or one the user typed, is pumping the
    // events that brought this call): the client is told so, never a
    // success for a command that did not run.
    if (!host_session_run_now(line.c_str(), &rc, 1))
        return AUTO_BUSY;
    // The line ran outside the prompt's round: the interface catches up
    // with what it changed, as after every command.
    host_app_refresh_after_command();
    *out = rc;
    return AUTO_OK;
}

int am_do_command_async(const QVariantList &args, QVariant *out)
{
    std::string line;
    QString text;
    if (int rc = command_text(args, &line, &text, out))
        return rc;
    if (!host_session_queue_ready())
        return AUTO_FAIL;
    // The line goes in whole with its carriage return or not at all: a
    // line cut short, or left without its end, would be run later with
    // whatever the user types next.
    const int64_t room = host_session_queue_room();
    if ((int64_t)line.size() + 1 > room) {
        host_session_beep();
        return AUTO_BUSY;
    }
    line.push_back('\r');
    host_session_push_text(line.c_str());
    *out = 0;
    return AUTO_OK;
}

int am_macro_value(const QVariantList &args, QVariant *out)
{
    const std::string name = auto_name_utf8(args.value(0).toString(), true);
    const char *v = host_macro_value(name.c_str());
    // The value as a buffer of the macro capacity holds it.
    const int64_t capacity = host_macro_capacity();
    const size_t cap = capacity > 0 ? (size_t)capacity - 1 : 0;
    *out = auto_text(v, v ? (int64_t)strnlen(v, cap) : 0);
    return AUTO_OK;
}

int am_scalar_type(const QVariantList &args, QVariant *out)
{
    const std::string name = auto_name_utf8(args.value(0).toString(), true);
    double x = 0;
    const int rc = host_scalar_number(name.c_str(), &x);
    *out = rc == 0 ? 1 : rc == 109 ? 2 : 0;
    return AUTO_OK;
}

int am_scalar_numeric(const QVariantList &args, QVariant *out)
{
    const std::string name = auto_name_utf8(args.value(0).toString(), true);
    double x = 0;
    if (host_scalar_number(name.c_str(), &x) != 0)
        return AUTO_INVALID;
    *out = x;
    return AUTO_OK;
}

namespace {

// The value of a string scalar; 0, AUTO_INVALID when there is no string
// scalar of that name, AUTO_FAIL when its value cannot be copied.
int scalar_value(const QVariantList &args, std::string *v)
{
    const std::string name = auto_name_utf8(args.value(0).toString(), true);
    const int rc = host_scalar_text(name.c_str(), v);
    if (rc == 111 || rc == 109)
        return AUTO_INVALID;
    return rc ? AUTO_FAIL : AUTO_OK;
}

}  // namespace

int am_scalar_string(const QVariantList &args, QVariant *out)
{
    std::string v;
    if (int rc = scalar_value(args, &v))
        return rc;
    // At most the first 2,045 bytes, as a short value holds them, ending
    // with the last whole character.
    const std::string head = gui_utf8_cut(v, HOST_SHORT_TEXT_MAX);
    *out = auto_text(head.data(), (int64_t)head.size());
    return AUTO_OK;
}

int am_scalar_byte_array(const QVariantList &args, QVariant *out)
{
    std::string v;
    const int rc = scalar_value(args, &v);
    if (rc)
        return rc == AUTO_FAIL ? AUTO_INVALID : rc;
    if (v.empty())
        return AUTO_FAIL;
    try {
        *out = QByteArray(v.data(), static_cast<qsizetype>(v.size()));
    } catch (const std::bad_alloc &) {
        return AUTO_FAIL;
    }
    return AUTO_OK;
}

namespace {

// A stored-result name split into its class: 'e', 'r', 's' or 'c' for
// "e(name)" and the like (lower case only, the text ending in ")"), 0 for
// a pending return() result named by the whole text.
struct result_ref {
    char cls = 0;
    std::string name;
};

result_ref parse_result(const QVariantList &args)
{
    const std::string t = auto_name_utf8(args.value(0).toString());
    result_ref r;
    if (t.size() >= 3 && t[1] == '(' && t.back() == ')' && std::strchr("ersc", t[0]) && t[0]) {
        r.cls = t[0];
        r.name = t.substr(2, t.size() - 3);
    } else {
        r.name = t;
    }
    return r;
}

// Looks the result up (not for c()); its kind.
int lookup(const result_ref &r) { return host_result_lookup(r.cls, r.name.c_str()); }

}  // namespace

int am_kr_return_type(const QVariantList &args, QVariant *out)
{
    const result_ref r = parse_result(args);
    if (r.cls == 'c') {
        double x = 0;
        *out = host_creturn_kind(r.name.c_str(), &x);
        return AUTO_OK;
    }
    *out = lookup(r);
    return AUTO_OK;
}

int am_kr_return_numeric(const QVariantList &args, QVariant *out)
{
    const result_ref r = parse_result(args);
    if (r.cls == 'c') {
        double x = 0;
        *out = host_creturn_kind(r.name.c_str(), &x) == HOST_RESULT_NUMBER ? x : host_data_missing();
        return AUTO_OK;
    }
    *out = lookup(r) == HOST_RESULT_NUMBER ? host_result_found_value() : host_data_missing();
    return AUTO_OK;
}

int am_kr_return_string(const QVariantList &args, QVariant *out)
{
    const result_ref r = parse_result(args);
    if (r.cls == 'c') {
        double x = 0;
        if (host_creturn_kind(r.name.c_str(), &x) != HOST_RESULT_TEXT)
            return AUTO_INVALID;
        char buf[HOST_CRETURN_TEXT_MAX];
        *out = auto_text(host_creturn_text(r.name.c_str(), buf, sizeof buf));
        return AUTO_OK;
    }
    std::vector<char> buf;
    try {
        const int64_t capacity = host_macro_capacity();
        buf.resize(capacity > 0 ? (size_t)capacity : 1);
    } catch (const std::bad_alloc &) {
        return AUTO_NOMEM;
    }
    lookup(r);
    // Numbers in "%18.0g" without blanks, a macro's text, "matrix", or
    // nothing.
    host_result_found_text(buf.data(), (int)std::min<size_t>(buf.size(), 2147483647));
    *out = auto_text(buf.data());
    return AUTO_OK;
}
