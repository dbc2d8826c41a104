// Evaluation of class references, creators and the macro expansion of
// class references.
#include "kernel/programs/cls/cls_eval.h"

#include <cstdio>
#include <cstring>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_builtin_member.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_return.h"

const char CLS_SEP_MEMBER[] = " \"'`:;,={}";

cls_eval_result::cls_eval_result() : number(MATH_MISSING) {}

void cls_eval_result::reset()
{
    number = MATH_MISSING;
    has_text = false;
    text.clear();
    item = nullptr;
    number_of_member = false;
}

namespace {

// Characters that may follow a creator keyword.
const char CREATOR_END[] = " \"'`~:;,<>/?!@|#$%^&*()-+=[]{}";

bool word_then(const char *text, const char *word)
{
    const size_t n = std::strlen(word);
    return std::strncmp(text, word, n) == 0 && (text[n] == '.' || text[n] == '\0');
}

// Applies a creator to the item the path reached; *made receives the new
// item (or the item referred to).
int apply_creator(int creator, cls_item *item, cls_item **made)
{
    *made = nullptr;
    const int kind = cls_kind_of(item);
    cls_item *src = item;
    if (kind == CLS_CLASSTYPE && creator != 5)
        src = cls_ctype(item)->prototype;
    switch (creator) {
    case 3:
        if (kind == CLS_CLASSTYPE)
            return cls_instantiate(made, item, false);
        if (kind == CLS_ARRAY)
            return cls_copy_array(made, item, false, false);
        return cls_instantiate(made, src, false);
    case 2:
        if (kind == CLS_ARRAY)
            return cls_copy_array(made, item, true, false);
        return cls_ref_copy(made, src, false);
    case 1:
        if (kind == CLS_ARRAY)
            return cls_array_share_copy(made, item);
        return cls_ref_copy(made, src, false);
    case 4:
        *made = src;
        cls.ref_assign = 0;
        return 0;
    case 5:
        if (kind == CLS_CLASS)
            return cls_instantiate(made, cls_inst(item)->classtype, false);
        if (kind == CLS_CLASSTYPE)
            return cls_instantiate(made, item, false);
        if (kind == CLS_ARRAY)
            return cls_copy_array(made, item, false, false);
        return cls_instantiate(made, item, false);
    default:
        return 0;
    }
}

// The value left by the program that just ran replaces the outputs.
void take_return(cls_eval_result *r)
{
    switch (cls.ret.state) {
    case 1:
        r->number = cls.ret.number;
        r->has_text = false;
        r->item = nullptr;
        break;
    case 2:
        r->number = MATH_MISSING;
        r->has_text = true;
        r->text = cls.ret.text ? cls.ret.text : "";
        r->item = nullptr;
        break;
    case 3:
        r->number = MATH_MISSING;
        r->has_text = false;
        r->item = cls_length_of(cls.ret.item) ? cls.ret.item : nullptr;
        break;
    default:
        break;
    }
}

int not_found(const std::string &prefix)
{
    return err_report_with_prefix(prefix.c_str(), 4023, true);
}

// A path that reached nothing but left text. Only Arrdropel applies
// there, to an element that is empty: it works on the array and the index
// of the subscript, never on the missing item. Anything else is 4023.
int nothing_reached(const char *rest, cls_eval_result *r)
{
    const char *p = rest;
    while (*p == '.')
        ++p;
    if (std::strcmp(p, "Arrdropel") == 0 && cls_kind_of(cls.holder) == CLS_ARRAY && cls.index >= 0) {
        const int rc = cls_builtin_member("Arrdropel", nullptr, 0, r);
        return rc > 0 ? rc : 0;
    }
    return not_found(rest);
}

}  // namespace

int cls_creator_kind(const char *name)
{
    static const struct {
        const char *word;
        int code;
    } creators[] = {{"_clone1", 1}, {"_clone", 2}, {"copy", 3}, {"ref", 4}, {"new", 5}};
    if (!name || name[0] == '\0' || std::strchr(CREATOR_END, name[0]))
        return 3;
    for (const auto &c : creators) {
        const size_t n = std::strlen(c.word);
        if (std::strncmp(name, c.word, n) == 0 && (name[n] == '\0' || std::strchr(CREATOR_END, name[n])))
            return c.code;
    }
    return 0;
}

int cls_call_on_object(const char *rest, cls_item *item, cls_eval_result *r)
{
    // The member's arguments are read from this copy, which lives as long
    // as the member runs.
    std::string buf = rest;
    char *q = &buf[0];
    while (*q == ' ' || *q == '\t' || *q == '.')
        ++q;
    parse_ctx_point(&interp.parse, q);
    const std::string name = tok_next(&interp.parse, CLS_SEP_MEMBER);
    r->number = MATH_MISSING;
    r->has_text = false;
    r->text.clear();
    r->item = nullptr;
    const int kind = cls_kind_of(item);

    int rc = cls_builtin_member(name.c_str(), item, kind, r);
    if (rc == -1)
        return 0;
    if (rc > 0)
        return rc;

    cls_item *made = nullptr;
    cls_item *target = item;
    const int creator = cls_creator_kind(name.c_str());
    std::string program = name;
    if (creator) {
        if ((rc = apply_creator(creator, item, &made)) != 0)
            return err_report(rc > 0 ? rc : 4050);
        ret_clear();
        r->item = made;
        if (creator != 5 || (kind != CLS_CLASS && kind != CLS_CLASSTYPE))
            return 0;
        target = made;
        program = "new";
    }
    if (cls_kind_of(target) != CLS_CLASS && cls_kind_of(target) != CLS_CLASSTYPE)
        return -1;
    const uint64_t gen = cls.generation;
    rc = cls_run_member_program(program.c_str(), target);
    if (gen != cls.generation) {
        r->item = nullptr;
        return rc > 0 ? rc : 0;
    }
    if (rc == -1)
        return creator ? 0 : -1;
    if (rc > 0) {
        if (creator) {
            cls_force_unlink(made);
            r->item = nullptr;
        }
        return rc;
    }
    if (cls_return_pending()) {
        take_return(r);
        if (made && r->item != made)
            cls_discard(made);
    }
    return 0;
}

int cls_eval_class_member(const char *text, cls_item **classtype, const char **rest)
{
    *classtype = nullptr;
    *rest = text + std::strlen(text);
    const char *dot = std::strchr(text, '.');
    if (!dot)
        return err_report(198);
    const std::string cname(text, (size_t)(dot - text));
    if (int rc = name_check(cname.c_str(), true))
        return rc;
    if (!cls_creator_kind(dot + 1) || dot[1] == '\0')
        return err_report_with_prefix(text, 4018, true);
    cls_get_classtype(classtype, cname.c_str());
    *rest = dot + 1;
    return 0;
}

int cls_eval_ref(const char *text_in, cls_eval_result *r)
{
    r->reset();
    r->kind = 0;
    r->length = 0;
    const std::string text = text_in;
    // 1. The path runs to the first blank or comma.
    const size_t cut = text.find_first_of(" ,");
    const std::string path = text.substr(0, cut);
    const std::string args = cut == std::string::npos ? std::string() : text.substr(cut);
    if (path.empty())
        return err_report(199);
    // 2.
    const char *p = path.c_str();
    bool global = false, local = false;
    if (word_then(p, "Global")) {
        global = true;
        p += 6;
    } else if (word_then(p, "Local")) {
        local = true;
        p += 5;
    }
    while (*p == '.')
        ++p;
    // 3. The current object first.
    int result = -1;
    std::string unevaluated = p;
    if (cls.context && !global) {
        r->kind = cls_kind_of(cls.context);
        r->length = cls_length_of(cls.context);
        cls_item *it = cls.context;
        const char *rest = nullptr;
        cls_find_member(p, &r->kind, &r->length, &it, &rest);
        if (cls.find_rc)
            return cls.find_rc;
        if (it) {
            unevaluated = rest;
            result = cls_call_on_object((std::string(rest) + args).c_str(), it, r);
            if (result >= 0)
                return result;
        } else if (*rest) {
            return nothing_reached(rest, r);
        }
    }
    // 4.
    if (local)
        return not_found(cls.context ? unevaluated : text);
    // 5. Then the global names.
    cls_item *it = nullptr;
    const char *rest = nullptr;
    cls_find(p, &r->kind, &r->length, &it, &rest);
    if (cls.find_rc)
        return cls.find_rc;
    if (!it) {
        if (*rest)
            return nothing_reached(rest, r);
        cls_item *ct = nullptr;
        const char *after = nullptr;
        if (int rc = cls_eval_class_member(p, &ct, &after))
            return rc;
        if (!ct)
            return not_found(text);
        r->kind = CLS_CLASSTYPE;
        r->length = cls_length_of(ct);
        it = ct;
        rest = after;
    }
    // 6.
    result = cls_call_on_object((std::string(rest) + args).c_str(), it, r);
    if (result >= 0)
        return result;
    return not_found(rest);
}

std::string cls_macro_expand(const char *text)
{
    // 1. Output of the evaluation is suppressed.
    const uint8_t quiet = interp.quiet_level;
    interp.output_level = 4;
    interp.quiet_level = 4;
    cls.macro_expanding = 1;
    cls_eval_result r;
    // 2. and 3.
    const int rc = cls_eval_ref(text, &r);
    cls.macro_expanding = 0;
    interp.quiet_level = quiet;
    if (rc)
        return std::string();
    if (r.item) {
        cls_item *it = r.item;
        const int kind = cls_kind_of(it);
        std::string out;
        if (kind == CLS_DOUBLE) {
            out = cls_number_text(cls_get_double(it));
        } else if (kind == CLS_STRING || kind == CLS_BLOB) {
            out = static_cast<const char *>(cls_payload(it));
        } else if (kind == CLS_CODE) {
            out = cls_number_text((double)*static_cast<unsigned char *>(cls_payload(it)));
        } else if (kind == CLS_CLASS || kind == CLS_CLASSTYPE) {
            ++it->rct;
            cls.macro_expanding = 1;
            const uint64_t gen = cls.generation;
            const int prc = cls_run_member_program_noargs("macroexpand", it);
            cls.macro_expanding = 0;
            if (gen != cls.generation)
                return std::string();
            if (prc == 0 && cls_return_pending()) {
                if (cls.ret.state == 1) {
                    if (cls.ret.number < MATH_MISSING)
                        out = cls_number_text(cls.ret.number);
                } else if (cls.ret.state == 2) {
                    out = cls.ret.text ? cls.ret.text : "";
                } else {
                    cls_item *v = cls_follow_quiet(cls.ret.item);
                    const int vk = cls_kind_of(v);
                    if (vk == CLS_DOUBLE)
                        out = cls_number_text(cls_get_double(v));
                    else if (vk == CLS_STRING || vk == CLS_BLOB)
                        out = static_cast<const char *>(cls_payload(v));
                    else if (vk == CLS_CODE)
                        out = cls_number_text((double)*static_cast<unsigned char *>(cls_payload(v)));
                }
            }
            cls_release(it);
            return out;
        }
        cls_discard(it);
        return out;
    }
    if (r.has_text)
        return r.text;
    if (!(r.number < MATH_MISSING) && !r.number_of_member)
        return std::string();
    return cls_number_text(r.number);
}

std::string cls_value_text(int width, cls_item *item)
{
    std::string out;
    switch (cls_kind_of(item)) {
    case CLS_DOUBLE: {
        // Formatted one narrower than the field, so that cutting the text to
        // width - 1 characters never drops a digit.
        char fmt[16];
        std::snprintf(fmt, sizeof fmt, "%%%d.0g", width > 1 ? width - 1 : 1);
        char buf[DISPLAY_BUFFER_SIZE];
        dfmt_number_to(buf, fmt, cls_get_double(item));
        out = buf;
        break;
    }
    case CLS_CLASS:
        out = cls_name_of(cls_inst(item)->classtype);
        break;
    case CLS_KEY: {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%llx", cls_identity(cls_key_target(item)));
        out = buf;
        break;
    }
    case CLS_ARRAY: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "maxdex=%d", cls_arr(item)->nels);
        out = buf;
        break;
    }
    case CLS_STRING:
    case CLS_TMPSTRING:
        out = static_cast<const char *>(cls_payload(item));
        break;
    case CLS_BLOB: {
        const unsigned char *b = static_cast<const unsigned char *>(cls_payload(item));
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v * 256u + (k < (int)cls_length_of(item) ? b[k] : 0u);
        char buf[32];
        std::snprintf(buf, sizeof buf, "(blob) %x...", v);
        out = buf;
        break;
    }
    default:
        break;
    }
    if (width > 0 && out.size() > (size_t)width - 1)
        out.resize((size_t)width - 1);
    return out;
}
