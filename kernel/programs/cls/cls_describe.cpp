// Describing and inspecting class items.
#include "kernel/programs/cls/cls_describe.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// Values for interp.output_level: labels and headings are shown as text, values as results. The
// level is shared state, so it is set before output that needs it.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;

// Writes an address in lower-case hexadecimal without a prefix, so 255 would give "ff". The buffer
// has room for the 16 digits of a 64-bit address.
std::string hex(const void *p)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llx", (unsigned long long)(uintptr_t)p);
    return buf;
}

void macro(const char *name, const std::string &text)
{
    ret_set_macro(name, text.c_str(), RESULT_VISIBLE);
}

void scalar(const char *name, double x)
{
    ret_set_scalar(name, x, RESULT_VISIBLE);
}

// Lists the addresses in an array's slots with one blank between them and "null" for an empty
// slot, as in "5f0 null 6a8". The text becomes a single macro, so its length is limited.
std::string array_keys(cls_item *array)
{
    const size_t cap = interp.line_cap ? (size_t)interp.line_cap : 5000;
    std::string list;
    const int n = cls_arr(array)->nels;
    for (int k = 0; k <= n; ++k) {
        // An entry takes at most 16 digits and a blank, 17 characters, so with 20 left the next
        // one still fits. Otherwise a note is shown and the entries gathered so far are kept.
        if (cap - list.size() < 20) {
            interp.output_level = LEVEL_TEXT;
            disp_text("note: too many keys for macro\n");
            break;
        }
        cls_item **s = cls_array_slot(cls_arr(array), k);
        list += s && *s ? hex(*s) : std::string("null");
        list += ' ';
    }
    // Drops the blank after the last entry; the test matters because an empty string has nothing
    // to remove.
    if (!list.empty())
        list.pop_back();
    return list;
}

// Stores what it finds about an item as visible results instead of printing a report. holder is
// the key the item was reached through, or null, and is stored as own_key.
int describe(cls_item *it, cls_item *holder)
{
    switch (cls_kind_of(it)) {
    case CLS_DOUBLE:
        macro("type", "double");
        scalar("value", cls_get_double(it));
        break;
    case CLS_STRING:
        macro("type", "string");
        macro("value", static_cast<const char *>(cls_payload(it)));
        break;
    case CLS_CLASS: {
        cls_instance *in = cls_inst(it);
        macro("type", "class");
        macro("classtype", hex(in->classtype));
        macro("attrib_array", hex(in->attrib_array));
        macro("dynamic_array", hex(in->dynamic_array));
        scalar("num_attribs", in->num_attribs);
        scalar("num_dynamics", in->num_dynamics);
        break;
    }
    // A code item prints this notice but still gets the common results below and returns 0.
    case CLS_CODE:
        macro("type", "code");
        err_print("Codes not yet implemented\n");
        break;
    case CLS_KEY: {
        macro("type", "key");
        macro("data_key", hex(cls_payload(it)));
        if (cls_is_named(it))
            macro("key_name", cls_name_of(it));
        macro("key_key", hex(it));
        cls_item *target = cls_key_target(it);
        // A key that refers to nothing ends here, so type stays "key" and neither length nor
        // typecode is set.
        if (!target)
            return 0;
        // The target's results are stored over the key's: type ends as the target's kind, while
        // data_key, key_name and key_key still describe the key, which is now the holder.
        return describe(target, it);
    }
    case CLS_ARRAY: {
        cls_array *a = cls_arr(it);
        macro("type", "array");
        scalar("keys_per_node", a->keys_per_node);
        scalar("size", a->size);
        scalar("nels", a->nels);
        macro("node0", hex(a->node0));
        macro("array_keys", array_keys(it));
        break;
    }
    case CLS_CLASSTYPE: {
        cls_classtype *ct = cls_ctype(it);
        macro("type", "classtype");
        macro("prototype", hex(ct->prototype));
        macro("inherits_array", hex(ct->inherits_array));
        macro("class_attrib_array", hex(ct->class_attrib_array));
        scalar("num_inherits", ct->num_inherits);
        scalar("num_class_attribs", ct->num_class_attribs);
        break;
    }
    case CLS_CONTEXT:
        macro("type", "context");
        break;
    case CLS_ARRAYNODE:
        macro("type", "array node");
        break;
    case CLS_ENCODING:
    // Both kinds are reported as "blob"; typecode still tells them apart.
    case CLS_BLOB:
        macro("type", "blob");
        break;
    default:
        return err_report(4006);
    }
    // Results shared by the kinds above. An unknown kind has already returned 4006 and a key has
    // returned on its own path, so neither arrives here.
    scalar("length", cls_length_of(it));
    scalar("typecode", cls_kind_of(it));
    if (cls_is_named(it))
        macro("name", cls_name_of(it));
    macro("key", hex(it));
    if (holder)
        macro("own_key", hex(holder));
    return 0;
}

// The width is a minimum: a longer label is kept whole and pushes its value to the right.
std::string pad(const char *label, size_t width)
{
    std::string s = label;
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

// Leaves the output level at LEVEL_RESULT, which is why the headings after a run of rows set it
// back to text.
void row(const char *label, size_t width, const std::string &value)
{
    interp.output_level = LEVEL_TEXT;
    disp_text(pad(label, width).c_str());
    interp.output_level = LEVEL_RESULT;
    disp_text((value + "\n").c_str());
}

std::string number_field(int width, double x)
{
    char fmt[16];
    // A width of 14 builds the format "%14.0g".
    std::snprintf(fmt, sizeof fmt, "%%%d.0g", width);
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(buf, fmt, x);
    std::string t = buf;
    size_t b = t.find_first_not_of(' ');
    size_t e = t.find_last_not_of(' ');
    // The padding is trimmed from both ends, as member_line aligns the text itself. Text of blanks
    // alone gives an empty string, because substr cannot start at npos.
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

void header(bool prototype_column)
{
    interp.output_level = LEVEL_TEXT;
    if (prototype_column)
        disp_text((std::string(33, ' ') + "prototype" + std::string(3, ' ') + "value\n").c_str());
    else
        disp_text((std::string(36, ' ') + "key" + std::string(6, ' ') + "value\n").c_str());
    disp_text((std::string(28, ' ') + "name reference reference type" + std::string(15, ' ') + "value\n").c_str());
    // The rule is 2+30+1+9+1+9+1+9+1+14 = 77 columns wide, matching member_line's
    // 32+1+8+2+8+2+9+1+14 = 77. Change the two together.
    disp_text(("  " + std::string(30, '-') + " " + std::string(9, '-') + " " + std::string(9, '-') + " " +
               std::string(9, '-') + " " + std::string(14, '-') + "\n")
                  .c_str());
}

// Prints one table row. Doubles and strings show their value; for other kinds the last column
// stays blank and the kind and addresses have to serve.
void member_line(const char *name, cls_item *key, cls_item *value)
{
    std::string v;
    if (cls_kind_of(value) == CLS_DOUBLE) {
        v = number_field(14, cls_get_double(value));
    } else if (cls_kind_of(value) == CLS_STRING) {
        v = static_cast<const char *>(cls_payload(value));
        // A string of 14 characters fits the column whole. From 15 on, the first 11 and three dots
        // are shown, which again makes 14.
        if (v.size() >= 15)
            v = v.substr(0, 11) + "...";
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "%32s %8s  %8s  %-9s %14s\n", name, hex(key).c_str(), hex(value).c_str(),
                  cls_kind_name(cls_kind_of(value)), v.c_str());
    interp.output_level = LEVEL_RESULT;
    disp_text(buf);
}

// The members of an array of named key items, each with its value.
void key_members(cls_item *array, int count)
{
    for (int k = 0; k < count; ++k) {
        cls_item *key = cls_array_elem(array, k);
        member_line(cls_name_of(key), key, cls_follow_quiet(cls_key_target(key)));
    }
}

}  // namespace

int cls_describe(const char *name)
{
    cls_item *it = cls_find_in_context(name);
    if (!it)
        return err_report_with_prefix(name, 4012, true);
    // The lookup leaves this in shared state, so it is picked up before anything else can search.
    cls_item *holder = cls.holder;
    // The item reached is already past its key chain; a global name's key
    // is the holder.
    return describe(it, holder);
}

// Prints a report on an instance or a classtype. All checks come before the first row, so an error
// never follows half a report. An empty name does nothing and returns 0.
int cls_inspect(const char *name)
{
    if (!name || !*name)
        return 0;
    cls_item *it = cls_find_in_context(name);
    if (!it)
        return err_report_with_prefix(name, 4012, true);
    const bool instance = cls_kind_of(it) == CLS_CLASS;
    if (!instance && cls_kind_of(it) != CLS_CLASSTYPE)
        return err_report_with_prefix(name, 4014, true);
    // From here both cases work on a classtype, the instance's or the item itself. A missing
    // classtype or prototype is 4018; one of the wrong kind is 4013 or 4014.
    cls_item *ctype = instance ? cls_inst(it)->classtype : it;
    if (!ctype)
        return err_report(4018);
    if (cls_kind_of(ctype) != CLS_CLASSTYPE)
        return err_report(4013);
    cls_classtype *ct = cls_ctype(ctype);
    if (!ct->prototype)
        return err_report(4018);
    if (cls_kind_of(ct->prototype) != CLS_CLASS)
        return err_report(4014);
    cls_instance *proto = cls_inst(ct->prototype);
    // For a classtype the prototype stands in for the instance, so the attribute count shown is
    // the prototype's.
    cls_instance *in = instance ? cls_inst(it) : proto;
    char num[32];

    row("Inspecting:", 17, name);
    row("Object type:", 17, instance ? "class" : "classtype");
    row("Reference:", 17, hex(it));
    // Left-aligned in at least six characters: 3 is shown as "3" and five blanks.
    std::snprintf(num, sizeof num, "%-6d", in->num_attribs);
    row("Attributes:", 17, num);
    if (instance) {
        std::snprintf(num, sizeof num, "%-6d", in->num_dynamics);
        row("Dynamic Attribs:", 17, num);
    }
    row("Classtype:", 17, cls_name_of(ctype));
    if (instance)
        row("Classtype reference:", 32, hex(ctype));
    row("Class attrib array reference:", 32, hex(ct->class_attrib_array));
    if (instance) {
        row("Attribute array reference:", 32, hex(in->attrib_array));
        row("Dynamic attrib array reference:", 32, hex(in->dynamic_array));
    }
    row("Prototype reference:", 32, hex(ct->prototype));
    row("Prototype array reference:", 32, hex(proto->attrib_array));

    interp.output_level = LEVEL_TEXT;
    disp_text("Class attributes:\n");
    if (ct->num_class_attribs > 0) {
        header(false);
        key_members(ct->class_attrib_array, ct->num_class_attribs);
    }
    interp.output_level = LEVEL_TEXT;
    disp_text(instance ? "Instance attributes:\n" : "Prototype attributes:\n");
    if (proto->num_attribs > 0) {
        header(true);
        // Names come from the prototype's keys, and an instance's values from the same index in
        // its own array. This relies on both arrays keeping their members in the same order.
        for (int k = 0; k < proto->num_attribs; ++k) {
            cls_item *key = cls_array_elem(proto->attrib_array, k);
            cls_item *value = instance ? cls_follow_quiet(cls_array_elem(in->attrib_array, k))
                                       : cls_follow_quiet(cls_key_target(key));
            member_line(cls_name_of(key), key, value);
        }
    }
    if (instance) {
        interp.output_level = LEVEL_TEXT;
        disp_text("Dynamic attributes:\n");
        if (in->num_dynamics > 0) {
            header(false);
            // Run-time members have no counterpart in the prototype, so their names are read from
            // the keys in the instance's own array.
            key_members(in->dynamic_array, in->num_dynamics);
        }
    }
    return 0;
}
