// Built-in members of every item.
#include "kernel/programs/cls/cls_builtin_member.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_value.h"
#include "kernel/interp/settings/l10n_texts.h"

namespace {

// Answers the member names that an item understands without a class program. cls_builtin_member
// compares the name with a fixed chain of words and either computes the answer itself or calls a
// helper such as arr_push, declare or ref_count. Answers go into the cls_eval_result, and
// arguments come from the global parse position. Several branches also depend on shared state left
// by the lookup that reached the item, above all cls.holder and cls.index, so they must run before
// another lookup replaces it.
constexpr size_t RESOURCE_TEXT_SIZE = 5400;

// The flag lets a caller tell an empty text from no text at all.
void set_text(cls_eval_result *r, const std::string &t)
{
    r->has_text = true;
    r->text = t;
}

int not_array()
{
    return err_report(4020);
}

// The text argument of Arrpush: quoted (simple or compound), or the rest
// of the line. 0, or 198 after the message.
int push_text(std::string *out)
{
    const char *p = interp.parse.position;
    while (*p == ' ')
        ++p;
    if (*p == '"' || (p[0] == '`' && p[1] == '"')) {
        const char *e = tok_quoted_end(p);
        if (!e) {
            err_print("quotes unbalanced\n");
            return err_report(198);
        }
        // Only blanks may follow the closing quote; anything else is refused with 198.
        if (!cls_blank_only(e))
            return err_report(198);
        // The length leaves out both delimiters. A simple quoted ab spans 4 characters, less 2 *
        // 1, and a compound quoted ab spans 6, less 2 * 2; both give 2.
        const size_t open = p[0] == '"' ? 1 : 2;
        out->assign(p + open, (size_t)(e - p) - 2 * open);
        return 0;
    }
    *out = p;
    // Unquoted text is taken as it stands, trailing blanks included.
    return 0;
}

int arr_push(cls_item *array, bool resource)
{
    std::string text;
    if (int rc = push_text(&text))
        return rc;
    // Resolved before storing, so the array holds the interface text and not the resource
    // reference.
    if (resource)
        text = cls_resource_text(text.c_str(), "dlg");
    cls_item *s = nullptr;
    if (int rc = cls_new_string(nullptr, text.c_str(), &s))
        return err_report(rc);
    if (int rc = cls_array_push(array, s)) {
        cls_unlink(s);
        return err_report(rc);
    }
    return 0;
}

// Works on the element that the last subscript reached, not on the object the member was asked of.
// Dropping from the middle leaves a hole and keeps the count.
int arr_dropel()
{
    // Only an element that a subscript reached: the member of an object
    // also has an array as holder, the object's own list of members.
    cls_item *h = cls.holder;
    if (cls_kind_of(h) != CLS_ARRAY || h != cls.element_holder || cls.index != cls.element_index)
        return not_array();
    cls_array *a = cls_arr(h);
    const int32_t i = cls.index;
    if (i < 0 || i > a->nels)
        return 0;
    cls_item **slot = cls_array_slot(a, i);
    if (!slot || !*slot) {
        disp_text("HI -- nothing to do\n");
        return 0;
    }
    cls_array_put(a, i, nullptr);
    // After the last element goes, nels moves back over holes too. With elements 0 to 2, dropping
    // 1 keeps nels at 2; dropping 2 then skips the hole and sets nels to 0, a count of 1.
    if (i == a->nels) {
        int32_t n = a->nels - 1;
        while (n >= 0) {
            cls_item **s = cls_array_slot(a, n);
            if (s && *s)
                break;
            --n;
        }
        a->nels = n;
    }
    return 0;
}

// Adds a member to one instance from the declaration on the rest of the line. The key is
// registered before its text is made, and that text is returned both as the result and in r(key).
int declare(cls_item *object, int kind, cls_eval_result *r)
{
    result_clear_all();
    if (kind != CLS_CLASS)
        return err_report(4014);
    if (cls_blank_only(interp.parse.position))
        return 0;
    cls_item *value = nullptr;
    std::string name;
    int rc = cls_parse_declaration(&value, &name);
    // The parser's -1 ends the call without a member and without an error.
    if (rc == -1)
        return 0;
    if (rc)
        return rc;
    if ((rc = cls_add_member(object, value, name.c_str(), false)) != 0)
        return rc;
    if (value && (rc = cls_register_key(value)) != 0)
        return err_report(rc);
    const std::string key = cls_key_text(value);
    set_text(r, key);
    ret_set_macro("key", key.c_str(), RESULT_VISIBLE);
    return 0;
}

std::string first_token(const char *text)
{
    // Scans a private copy with its own parse context, so the global parse position stays where
    // the command left it.
    std::string copy = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    return tok_next(&pc, CLS_SEP_MEMBER);
}

// Drops the last logged command of an instance: an <EndCmd> entry takes
// the entries back to its <BeginCmd> with it.
void undo_log(cls_item *object)
{
    cls_item *log = cls_follow_quiet(cls_member(object, "__LOG"));
    if (cls_kind_of(log) != CLS_ARRAY)
        return;
    // This is the condition under which cls_statement logs a statement before running it. One
    // entry is therefore popped first, ahead of the one to be undone.
    if (cls.logging == 2 || (cls.logging == 1 && !interp.from_program))
        cls_array_pop(log);
    const int last = cls_array_count(log);
    if (last < 0)
        return;
    if (first_token(cls_item_text(log, last).c_str()) != "<EndCmd>") {
        cls_array_pop(log);
        return;
    }
    // For <BeginCmd>, a, b, <EndCmd> four entries go. The walk ends at the first <BeginCmd> it
    // meets going back, or when the log runs empty.
    for (;;) {
        const int n = cls_array_count(log);
        if (n < 0)
            return;
        const bool begin = first_token(cls_item_text(log, n).c_str()) == "<BeginCmd>";
        cls_array_pop(log);
        if (begin)
            return;
    }
}

// Without an argument it reports the count; with "+k" or "-k" it changes the count first. On a
// malformed argument the result is left untouched, and cls_builtin_member still treats the member
// as handled.
int ref_count(cls_item *object, cls_eval_result *r)
{
    const char *p = interp.parse.position;
    while (*p == ' ')
        ++p;
    if (*p == '+' || *p == '-') {
        const char sign = *p++;
        while (*p == ' ')
            ++p;
        std::string n = p;
        while (!n.empty() && n.back() == ' ')
            n.pop_back();
        if (n.empty() || int_text_check(n.c_str()) != 0)
            return 0;
        const long long k = std::atoll(n.c_str());
        // Lowering a live item's count would let the next release free it
        // while it is still held: only the debugging setting allows it.
        if (sign == '-' && !interp.debug)
            return 0;
        const long long v = (long long)object->rct + (sign == '+' ? k : -k);
        // The sum is made in 64 bits and then limited to the 32-bit field: a count of 2147483640
        // raised by 10 is stored as 2147483647.
        object->rct = (int32_t)(v > 2147483647LL ? 2147483647LL : v < -2147483647LL ? -2147483647LL : v);
    } else if (*p) {
        return 0;
    }
    r->number = object->rct;
    return 0;
}

}  // namespace

std::string cls_resource_text(const char *text, const char *default_kind)
{
    // A null text becomes "", fails the test for "resource" below and is returned as "".
    std::string copy = text ? text : "";
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    if (std::strcmp(tok_next(&pc, CLS_SEP_MEMBER), "resource") != 0)
        return copy;
    int words = 0;
    {
        // The words are counted on a copy of the parse context, so the original still stands
        // before the kind or key.
        parse_ctx count = pc;
        while (*tok_next(&count, CLS_SEP_MEMBER))
            ++words;
    }
    std::string kind;
    // "resource dlg ok" has two words after the first, so dlg is the kind and ok the key.
    // "resource ok" has one, which is the key, and the kind comes from the caller.
    if (words >= 2) {
        kind = tok_next(&pc, CLS_SEP_MEMBER);
        if (kind.size() > 128)
            kind.resize(128);
    } else if (default_kind) {
        kind = default_kind;
    } else {
        // One word and no default kind: the text goes back unchanged, since there is nothing to
        // look the key up under.
        return text;
    }
    std::string key = tok_next(&pc, " ");
    if (key.compare(0, 2, "`\"") == 0)
        key.erase(0, 2);
    else if (!key.empty() && key[0] == '"')
        key.erase(0, 1);
    // Starts out zeroed, so the result is an empty string should the lookup write nothing.
    std::vector<char> out(RESOURCE_TEXT_SIZE, '\0');
    l10n_text(kind.c_str(), key.c_str(), out.data(), out.size());
    return out.data();
}

// Matching is exact and case-sensitive. The small lambdas number and text fill the result and
// return -1, so a branch can answer in one statement.
int cls_builtin_member(const char *member, cls_item *object, int kind, cls_eval_result *r)
{
    const std::string m = member;
    auto is = [&](const char *n) { return m == n; };
    auto number = [&](double x) {
        r->number = x;
        return -1;
    };
    auto text = [&](const std::string &t) {
        set_text(r, t);
        return -1;
    };
    const bool klass = kind == CLS_CLASS || kind == CLS_CLASSTYPE;

    // An empty name asks for the item's own value. Outside macro expansion 0 is returned, leaving
    // the request to the caller.
    if (m.empty()) {
        // A value reached inside a macro is the value itself.
        if (!cls.macro_expanding)
            return 0;
        if (kind == CLS_DOUBLE) {
            r->number = cls_get_double(object);
            r->number_of_member = true;
            return -1;
        }
        if (kind == CLS_STRING || kind == CLS_BLOB)
            return text(static_cast<const char *>(cls_payload(object)));
        if (kind == CLS_CODE)
            return number(*static_cast<unsigned char *>(cls_payload(object)));
        return 0;
    }
    if (is("classname")) {
        if (!klass)
            return err_report(4014);
        return text(cls_class_name_of(object));
    }
    // For an instance this gives the class name, where isa gives the name of the kind; for items
    // that are neither classes nor class types the two agree.
    if (is("objtype"))
        return text(klass ? cls_class_name_of(object) : cls_kind_name(kind));
    if (is("isa"))
        return text(cls_kind_name(kind));
    if (is("_typecode"))
        return number(kind);
    if (is("uname")) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "K%llx", cls_identity(object));
        return text(buf);
    }
    if (is("objkey")) {
        // Registered before the key text is handed out, so that the text can lead back to the
        // item.
        if (int rc = cls_register_key(object))
            return err_report(rc);
        cls.ref_assign = 0;
        return text(cls_key_text(object));
    }
    if (is("ref")) {
        r->item = object;
        cls.ref_assign = 0;
        return -1;
    }
    if (is("ref_n")) {
        ref_count(object, r);
        return -1;
    }
    if (is("isofclass")) {
        const std::string name = tok_next(&interp.parse, TOK_SEP_COMMAND);
        return number(!name.empty() && klass && cls_isofclass(object, name.c_str()) ? 1 : 0);
    }
    if (is("arrnels")) {
        if (kind != CLS_ARRAY)
            return not_array();
        // nels is the highest index, so an empty array gives -1 + 1 = 0.
        return number(cls_arr(object)->nels + 1);
    }
    if (is("arrindexof")) {
        if (kind != CLS_ARRAY)
            return not_array();
        std::string t = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (!t.empty() && t[0] == '"')
            t.erase(0, 1);
        // Turns the index into a subscript counted from 1; not found, -1, becomes 0.
        return number(cls_array_index_of(object, t.c_str()) + 1);
    }
    if (is("Arrpush") || is("ArrpushR")) {
        if (kind != CLS_ARRAY)
            return not_array();
        int rc = arr_push(object, is("ArrpushR"));
        return rc ? rc : -1;
    }
    if (is("Arrpop")) {
        if (kind != CLS_ARRAY)
            return not_array();
        cls_array_pop(object);
        return -1;
    }
    if (is("Arrdropall")) {
        if (kind != CLS_ARRAY)
            return not_array();
        // Each pop lowers nels by one, holes included, so the loop ends at -1.
        while (cls_array_count(object) >= 0)
            cls_array_pop(object);
        return -1;
    }
    // The kind of the object is not tested here, because arr_dropel checks the holder instead.
    if (is("Arrdropel")) {
        int rc = arr_dropel();
        return rc ? rc : -1;
    }
    if (is("Declare")) {
        int rc = declare(object, kind, r);
        return rc ? rc : -1;
    }
    if (is("_lref")) {
        cls_item *h = cls.holder;
        if (!h)
            return -1;
        if (int rc = cls_register_key(h))
            return err_report(rc);
        cls.ref_assign = 0;
        // An element is named through its array's key and a subscript counted from 1: index 4 ends
        // in "[5]". Without an index the holder's own key is the answer.
        if (cls_kind_of(h) == CLS_ARRAY && cls.index >= 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "__key(%llx)[%d]", cls_identity(h), cls.index + 1);
            return text(buf);
        }
        if (!cls.macro_expanding && cls_kind_of(h) == CLS_KEY)
            r->item = h;
        return text(cls_key_text(h));
    }
    if (is("oncopy_src")) {
        // With no copy source set, the member counts as handled and the result stays as it was.
        if (!cls.copy_source)
            return -1;
        if (int rc = cls_register_key(cls.copy_source))
            return err_report(rc);
        return text(cls_key_text(cls.copy_source));
    }
    if (is("_loglevel"))
        return text(cls.logging == 2 ? "allon" : cls.logging == 1 ? "on" : "off");
    if (is("_set_to_active_context")) {
        if (!klass)
            return err_report(4014);
        cls_set_context(object);
        return -1;
    }
    if (is("_clear_active_context")) {
        cls_set_context(nullptr);
        return -1;
    }
    if (is("_undoLOG")) {
        // For anything but an instance the request is accepted and does nothing.
        if (kind == CLS_CLASS)
            undo_log(object);
        return -1;
    }
    return 0;
}
