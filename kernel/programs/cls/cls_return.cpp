// The pending return value of class programs.
#include "kernel/programs/cls/cls_return.h"

#include <cstring>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_value.h"

std::string cls_number_text(double x)
{
    // The decimal comma is switched off while formatting, so the text has a point whatever the
    // display setting, and then put back.
    const uint8_t saved = numfmt.dp_comma;
    numfmt.dp_comma = 0;
    char buf[64];
    format_number_g18(buf, x);
    numfmt.dp_comma = saved;
    return buf;
}

void cls_clear_return()
{
    // The text is freed by its kind, not by its pointer, so that kind has to stay reserved for the
    // pending value.
    if (cls.ret.state == 2)
        nobj_free_kind(CLS_RETURN_NOBJ_KIND);
    cls_item *held = cls.ret.state == 3 ? cls.ret.item : nullptr;
    // The slot is emptied before the item is released, so nothing set off by the release can find
    // the item still pending.
    cls.ret = cls_return_slot{};
    cls_release(held);
}

bool cls_return_set_string(const char *begin, const char *end)
{
    // True means failure throughout this function. A null range changes nothing and counts as
    // success.
    if (!begin || !end)
        return false;
    const size_t n = (size_t)(end - begin);
    if (cls.ret.state == 2 && cls.ret.text) {
        char *t = cls.ret.text;
        const size_t len = nobj_record(t)->length;
        if (begin <= t && t < end) {
            // The text is the pending one already: kept in place.
            if (begin == t && n + 1 == len) {
                // For a pending "abc" the record length is 4 and n is 3, so a range that covers
                // exactly the text needs no new copy. Freeing first would destroy the source.
                // Another range that takes in the start of the text is refused.
                t[n] = '\0';
                return false;
            }
            return true;
        }
    }
    // Copied before clearing, because the range may still lie inside the old pending text.
    std::string copy(begin, n);
    cls_clear_return();
    void *p = nobj_alloc("cret", CLS_RETURN_NOBJ_KIND, (int32_t)(n + 1), n + 1);
    if (!p)
        return true;
    std::memcpy(p, copy.data(), n);
    static_cast<char *>(p)[n] = '\0';
    cls.ret.state = 2;
    cls.ret.text = static_cast<char *>(p);
    return false;
}

void cls_return_set_object(cls_item *item)
{
    // The slot owns one count on the item, given up again in cls_clear_return.
    if (item)
        ++item->rct;   // counted before the old value goes, which may be the same item
    cls_clear_return();
    if (!item)
        return;
    cls.ret.state = 3;
    cls.ret.item = item;
}

void cls_return_set_number(double x)
{
    cls_clear_return();
    cls.ret.state = 1;
    cls.ret.number = x;
}

std::string cls_return_text()
{
    switch (cls.ret.state) {
    case 1:
        return cls_number_text(cls.ret.number);
    case 2:
        return cls.ret.text ? cls.ret.text : "";
    case 3: {
        // A returned object has a text only if its key chain ends in a double or a string; other
        // kinds give "".
        cls_item *it = cls_follow_quiet(cls.ret.item);
        if (cls_kind_of(it) == CLS_DOUBLE)
            return cls_number_text(cls_get_double(it));
        if (cls_kind_of(it) == CLS_STRING)
            return static_cast<const char *>(cls_payload(it));
        return std::string();
    }
    default:
        return std::string();
    }
}

double cls_return_number()
{
    if (cls.ret.state == 1)
        return cls.ret.number;
    if (cls.ret.state == 3 && cls_kind_of(cls_follow_quiet(cls.ret.item)) == CLS_DOUBLE)
        return cls_get_double(cls.ret.item);
    return MATH_MISSING;
}

int cls_return_value(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '"' || (p[0] == '`' && p[1] == '"')) {
        const char *e = tok_quoted_end(p);
        if (!e) {
            err_print("quotes unbalanced\n");
            return 198;
        }
        // A quoted string counts as a literal only when nothing but blanks follows. "a" + "b" also
        // starts with a quote and falls through to the expression below.
        if (cls_blank_only(e)) {
            // Plain quotes take one character at each end, compound quotes two, so both forms of
            // "abc" store the three letters.
            const size_t open = p[0] == '"' ? 1 : 2;
            if (cls_return_set_string(p + open, e - open))
                return err_report(950);
            return 0;
        }
    }
    if (*p == '{') {
        cls_item *array = nullptr;
        if (int rc = cls_parse_array_init(p + 1, &array, nullptr))
            return rc;
        cls_return_set_object(array);
        return 0;
    }
    double x = MATH_MISSING;
    std::string s;
    bool is_string = false;
    // A failed evaluation returns its code and leaves the value pending so far untouched by this
    // function.
    if (int rc = cls_eval_expression(p, &x, &s, &is_string))
        return rc;
    if (is_string) {
        if (cls_return_set_string(s.data(), s.data() + s.size()))
            return err_report(950);
        return 0;
    }
    cls_return_set_number(x);
    return 0;
}
