// Copies, global objects, run-time members and the assignment statement.
#include "kernel/programs/cls/cls_copy.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_return.h"
#include "kernel/programs/cls/cls_value.h"

namespace {

// A guard for the nesting depth that items get when they are made. Because the destructor undoes
// the step, an early return inside the guarded block cannot leave cls.depth raised. Keep its scope
// tight: code after the block runs at the caller's depth again.
struct depth_up {
    depth_up() { ++cls.depth; }
    ~depth_up() { --cls.depth; }
};

// Global names are made at member depth 0.
struct depth_zero {
    int32_t saved;
    depth_zero() : saved(cls.depth) { cls.depth = 0; }
    ~depth_zero() { cls.depth = saved; }
};

// A value item copied: same kind and bytes, the name when asked.
int copy_value(cls_item **out, cls_item *item, bool keep_name)
{
    depth_up d;
    const char *name = keep_name ? cls_name_of(item) : nullptr;
    const int kind = cls_kind_of(item);
    // A string is rebuilt from its text by cls_new_string; doubles and blobs are copied as raw
    // bytes with their length.
    if (kind == CLS_STRING)
        return cls_new_string(name, static_cast<const char *>(cls_payload(item)), out);
    return cls_alloc_item(kind, name, cls_length_of(item), cls_payload(item), out);
}

// A key's copy: the target's copy, bound again under the key's name.
int copy_key(cls_item **out, cls_item *key, bool keep_name, bool by_reference)
{
    *out = nullptr;
    // A key may have no target. The copy then stays null: a named key is bound to nothing, and
    // without the name *out is null with return code 0, so callers must accept success with a null
    // item.
    cls_item *target = cls_key_target(key);
    cls_item *copy = nullptr;
    if (target) {
        // The target is copied without its name, since the name belongs to the key and is put back
        // by cls_new_key below. When the name is not wanted the key itself is dropped and the bare
        // copy is handed out.
        int rc = by_reference ? cls_ref_copy(&copy, target, false) : cls_instantiate(&copy, target, false);
        if (rc)
            return rc;
    }
    if (keep_name && cls_is_named(key)) {
        depth_up d;
        return cls_new_key(cls_name_of(key), copy, out);
    }
    *out = copy;
    return 0;
}

// Takes one reference and accepts null, so callers need no test of their own.
int count_up(cls_item *it)
{
    if (it)
        ++it->rct;
    return 0;
}

// The items whose copies are being made, outermost first. An object that
// holds a reference to itself (directly or through its members) would be
// copied without end: an item met again on the path is shared instead,
// and a path deeper than any structure the language builds is refused.
std::vector<cls_item *> copy_path;
constexpr size_t COPY_DEPTH_MAX = 1000;

// Puts an item on copy_path for as long as its copy is being made. The pop in the destructor runs
// on every return of the copying function, which keeps the path in step with the recursion.
struct on_path {
    explicit on_path(cls_item *it) { copy_path.push_back(it); }
    ~on_path() { copy_path.pop_back(); }
};

// 0 to go on copying; 1 with *out the item itself when it is being copied
// already; 4000 when the path is too deep.
int path_check(cls_item *it, cls_item **out)
{
    // Say object A has a member key K that points back to A. Copying A puts A and then K on the
    // path; copying K's target meets A again and yields A itself. The member in the copy therefore
    // refers to the original A, not to the new object.
    for (cls_item *p : copy_path)
        if (p == it) {
            *out = it;
            return 1;
        }
    // With 999 items on the path one more is accepted; with 1000 the answer is 4000.
    return copy_path.size() >= COPY_DEPTH_MAX ? 4000 : 0;
}

}  // namespace

// Copies slot by slot and keeps the index of each element, so empty slots stay empty at the same
// place. The elements go back through cls_instantiate or cls_ref_copy, which is where nested
// arrays and objects recurse. On failure the partial copy is unlinked and *out stays null.
int cls_copy_array(cls_item **out, cls_item *array, bool by_reference, bool keep_names)
{
    *out = nullptr;
    cls_item *a = cls_follow_quiet(array);
    if (cls_kind_of(a) != CLS_ARRAY)
        return 4020;
    cls_item *copy = nullptr;
    {
        depth_up d;
        if (int rc = cls_new_array(&copy, keep_names ? cls_name_of(a) : nullptr))
            return rc;
    }
    const int n = cls_arr(a)->nels;
    // The bound is inclusive: slot nels itself is copied too.
    for (int k = 0; k <= n; ++k) {
        cls_item *e = cls_array_elem(a, k);
        if (!e)
            continue;
        cls_item *c = nullptr;
        int rc;
        {
            depth_up d;
            rc = by_reference ? cls_ref_copy(&c, e, keep_names) : cls_instantiate(&c, e, keep_names);
        }
        // A negative code means the element has no copy, as cls_instantiate answers -1 for a code
        // item. Its slot is left empty and the copying goes on; positive codes end it.
        if (rc < 0)
            continue;
        if (rc == 0)
            rc = cls_array_put(cls_arr(copy), k, c);
        if (rc) {
            cls_force_unlink(copy);
            return rc;
        }
    }
    *out = copy;
    return 0;
}

// Builds the instance alone and runs no member program. The oncopy program is run by
// cls_instantiate, and only for copies of an existing object, not for a new one made from a
// class's prototype.
int cls_copy_instance(cls_item **out, cls_item *instance, bool by_reference)
{
    *out = nullptr;
    if (cls_kind_of(instance) != CLS_CLASS)
        return 4306;
    cls_instance *src = cls_inst(instance);
    if (cls_kind_of(src->classtype) != CLS_CLASSTYPE)
        return 4306;
    // The counts are copied but both array pointers start as null, so a copy that fails halfway
    // holds no pointer into the source's arrays when it is unlinked.
    cls_instance in{};
    in.num_attribs = src->num_attribs;
    in.num_dynamics = src->num_dynamics;
    in.classtype = src->classtype;
    cls_item *copy = nullptr;
    {
        depth_up d;
        if (int rc = cls_alloc_item(CLS_CLASS, nullptr, sizeof in, &in, &copy))
            return rc;
    }
    // The new instance shares the class item and holds its own reference to it, taken before the
    // steps below that can fail and unlink the copy.
    count_up(src->classtype);
    cls_instance *ci = cls_inst(copy);
    if (src->attrib_array) {
        // Attributes are copied without names, but run-time members with them: add_member finds a
        // run-time member by searching the names in dynamic_array.
        if (int rc = cls_copy_array(&ci->attrib_array, src->attrib_array, by_reference, false)) {
            cls_force_unlink(copy);
            return rc;
        }
        count_up(ci->attrib_array);
    }
    if (src->dynamic_array) {
        if (int rc = cls_copy_array(&ci->dynamic_array, src->dynamic_array, by_reference, true)) {
            cls_force_unlink(copy);
            return rc;
        }
        count_up(ci->dynamic_array);
    }
    *out = copy;
    return 0;
}

// The full copy: values are duplicated, and arrays and objects are rebuilt all the way down. A
// class item yields a fresh object from its prototype, which is how new objects are made.
int cls_instantiate(cls_item **out, cls_item *item, bool keep_name)
{
    *out = nullptr;
    if (!item)
        return 4010;
    if (int rc = path_check(item, out))
        return rc == 1 ? 0 : rc;
    on_path mark(item);
    switch (cls_kind_of(item)) {
    case CLS_DOUBLE:
    case CLS_STRING:
    case CLS_BLOB:
        return copy_value(out, item, keep_name);
    case CLS_CLASS: {
        cls_item *copy = nullptr;
        if (int rc = cls_copy_instance(&copy, item, false))
            return rc;
        // The source is published in cls.copy_source while the oncopy program runs. The earlier
        // value is saved because that program can itself copy objects, which would set the field
        // again.
        cls_item *saved = cls.copy_source;
        cls.copy_source = item;
        const uint64_t gen = cls.generation;
        const int rc = cls_run_oncopy(copy);
        // The program may have changed the class system under this function. A different
        // generation means that the pointer to the copy can no longer be relied on, so the code
        // returns before touching it.
        if (gen != cls.generation)
            return 4050;
        cls.copy_source = saved;
        // Only a positive code is a failure here; zero and negative codes keep the copy.
        if (rc > 0) {
            cls_force_unlink(copy);
            return rc;
        }
        *out = copy;
        return 0;
    }
    case CLS_KEY:
        return copy_key(out, item, keep_name, false);
    case CLS_ARRAY:
        return cls_copy_array(out, item, false, keep_name);
    case CLS_CLASSTYPE:
        return cls_copy_instance(out, cls_ctype(item)->prototype, false);
    case CLS_CODE:
        return -1;
    default:
        return 4305;
    }
}

// The sharing copy: arrays and objects get new containers, but the doubles, strings and blobs
// inside them are the original items. A change made in place to such a value is therefore seen
// through both the source and the copy.
int cls_ref_copy(cls_item **out, cls_item *item, bool keep_name)
{
    *out = nullptr;
    if (!item)
        return 4010;
    if (int rc = path_check(item, out))
        return rc == 1 ? 0 : rc;
    on_path mark(item);
    switch (cls_kind_of(item)) {
    case CLS_DOUBLE:
    case CLS_STRING:
        *out = item;
        return 0;
    case CLS_BLOB:
        ++item->rct;
        *out = item;
        return 0;
    case CLS_CLASS:
        return cls_copy_instance(out, item, true);
    case CLS_KEY:
        return copy_key(out, item, keep_name, true);
    case CLS_ARRAY:
        return cls_copy_array(out, item, true, keep_name);
    case CLS_CLASSTYPE:
        return cls_copy_instance(out, cls_ctype(item)->prototype, true);
    default:
        return 4305;
    }
}

int cls_new_global(cls_item **out, const char *name, const char *classname, bool allow_existing)
{
    if (out)
        *out = nullptr;
    if (!allow_existing && cls_global(name))
        return err_report_with_prefix(name, 4031, false);
    cls_item *ct = nullptr;
    cls_get_classtype(&ct, classname);
    if (!ct)
        return err_report(4010);
    cls_item *inst = nullptr;
    // The object is made and its "new" program run before the name is bound, so a failing "new"
    // leaves no global behind. The name is bound at depth 0 whatever depth the caller is at.
    if (int rc = cls_instantiate(&inst, ct, false))
        return err_report(rc);
    const uint64_t gen = cls.generation;
    const int rc = cls_run_member_program_noargs("new", inst);
    if (gen != cls.generation)
        return rc > 0 ? rc : 4050;
    if (rc > 0) {
        cls_force_unlink(inst);
        cls_clear_return();
        return rc;
    }
    cls_item *key = nullptr;
    int r;
    {
        depth_zero z;
        r = cls_new_key(name, inst, &key);
    }
    if (r) {
        cls_force_unlink(inst);
        cls_clear_return();
        return err_report(r);
    }
    ++key->rct;
    if (out)
        *out = key;
    cls_clear_return();
    return 0;
}

int cls_declare_global()
{
    cls_item *value = nullptr;
    std::string name;
    int rc = cls_parse_declaration(&value, &name);
    // The parser's -1 is not an error: there is nothing left to declare, and the statement counts
    // as done.
    if (rc == -1)
        return 0;
    if (rc)
        return rc;
    // The parsed value belongs to this function until a key holds it, so both failure paths
    // discard it.
    if (cls_global(name.c_str())) {
        cls_discard(value);
        return err_report_with_prefix(name.c_str(), 4031, false);
    }
    cls_item *key = nullptr;
    {
        depth_zero z;
        rc = cls_new_key(name.c_str(), value, &key);
    }
    if (rc) {
        cls_discard(value);
        return err_report(rc);
    }
    return 0;
}

namespace {

// cls_add_member; with known_new the instance's run-time members are not
// searched for one of the same name, which the caller knows there is not.
int add_member(cls_item *instance, cls_item *item, const char *name_in, bool report, bool known_new)
{
    cls_item *inst = cls_follow_quiet(instance);
    if (cls_kind_of(inst) != CLS_CLASS) {
        cls_unlink(item);
        return 4014;
    }
    cls_instance *in = cls_inst(inst);
    const bool defaulted = !name_in || !name_in[0];
    // Without a name the member is called after the object's own class. Names are cut at 128 bytes
    // before any search, so a longer name is compared in the form in which it is stored.
    std::string name = defaulted ? cls_name_of(in->classtype) : name_in;
    if (name.size() > 128)
        name.resize(128);
    // A name the class already has is refused.
    if (cls_kind_of(in->classtype) == CLS_CLASSTYPE) {
        cls_classtype *ct = cls_ctype(in->classtype);
        int pos = -1;
        // The searches below can move cls.holder and cls.index, which carry the result of the
        // caller's last lookup; they are put back so that this check leaves no trace.
        cls_item *holder = cls.holder;
        const int32_t index = cls.index;
        const bool taken =
            cls_array_find_name(ct->class_attrib_array, name.c_str(), ct->num_class_attribs, &pos) ||
            (ct->prototype &&
             cls_array_find_name(cls_inst(ct->prototype)->attrib_array, name.c_str(),
                                 cls_inst(ct->prototype)->num_attribs, &pos));
        cls.holder = holder;
        cls.index = index;
        if (taken) {
            cls_unlink(item);
            return err_report_with_prefix(name.c_str(), 4017, true);
        }
    }
    int pos = -1;
    cls_item **slot = known_new ? nullptr : cls_array_find_name(in->dynamic_array, name.c_str(), in->num_dynamics, &pos);
    if (slot) {
        // A second member of the name: the member becomes a list.
        cls_item *old = cls_follow_quiet(*slot);
        int where;
        // If the member is already an array, the item is appended to it, even when the array was
        // added as an ordinary member and not made here as a list.
        if (cls_kind_of(old) == CLS_ARRAY) {
            if (int rc = cls_array_push(old, item))
                return rc;
            where = cls_arr(old)->nels + 1;
        } else {
            cls_item *list = nullptr;
            {
                depth_up d;
                if (int rc = cls_new_array(&list, nullptr)) {
                    cls_unlink(item);
                    return rc;
                }
            }
            // The old value goes to slot 0 and the new one to slot 1, and the list takes over the
            // slot at pos. num_dynamics stays as it is, since no slot was added. For a defaulted
            // name "bar" the second member is reported as "bar[2]", counting from one.
            int rc = cls_array_put(cls_arr(list), 0, old);
            if (rc == 0)
                rc = cls_array_put(cls_arr(list), 1, item);
            cls_item *key = nullptr;
            if (rc == 0)
                rc = cls_bind_name(&key, list, name.c_str());
            else
                cls_force_unlink(list);
            if (rc)
                return rc;
            if ((rc = cls_array_put(cls_arr(in->dynamic_array), pos, key)) != 0)
                return rc;
            where = 2;
        }
        if (report && defaulted) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s[%d]", name.c_str(), where);
            ret_set_macro("name", buf, RESULT_VISIBLE);
        }
        return 0;
    }
    cls_item *key = nullptr;
    if (int rc = cls_bind_name(&key, item, name.c_str()))
        return rc;
    if (!in->dynamic_array) {
        depth_up d;
        if (int rc = cls_new_array(&in->dynamic_array, nullptr)) {
            cls_unlink(key);
            return rc;
        }
        ++in->dynamic_array->rct;
    }
    // num_dynamics is the index of the next free slot. With 2 members in slots 0 and 1 the key
    // goes to slot 2, and the count becomes 3 only after the put succeeded.
    if (int rc = cls_array_put(cls_arr(in->dynamic_array), in->num_dynamics, key))
        return rc;
    ++in->num_dynamics;
    if (report)
        ret_set_macro("name", name.c_str(), RESULT_VISIBLE);
    return 0;
}

}  // namespace

int cls_add_member(cls_item *instance, cls_item *item, const char *name, bool report)
{
    return add_member(instance, item, name, report, false);
}

namespace {

// The instance a member is added to: 4010 for nothing, 4005 for another kind.
int instance_for_member(cls_item *item, cls_item **inst)
{
    *inst = cls_follow_quiet(item);
    if (!*inst)
        return 4010;
    if (cls_kind_of(*inst) != CLS_CLASS)
        return 4005;
    return 0;
}

// The shared path of the simple adders: check the object first, then make the value one level
// deeper, then add it. The check comes first so that a wrong target creates nothing. arg is used
// only during the call, so it may point to a caller's local.
int add_value_member(cls_item *item, const char *name, int (*make)(cls_item **, const void *), const void *arg)
{
    cls_item *inst = nullptr;
    if (int rc = instance_for_member(item, &inst))
        return rc;
    cls_item *v = nullptr;
    {
        depth_up d;
        if (int rc = make(&v, arg))
            return rc;
    }
    return cls_add_member(inst, v, name, false);
}

}  // namespace

int cls_add_string_member(cls_item *item, const char *name, const char *text)
{
    return add_value_member(
        item, name, [](cls_item **v, const void *a) { return cls_new_string(nullptr, static_cast<const char *>(a), v); },
        text);
}

int cls_add_new_string_member(cls_item *item, const char *name, const char *text, cls_item **made)
{
    if (made)
        *made = nullptr;
    cls_item *inst = nullptr;
    if (int rc = instance_for_member(item, &inst))
        return rc;
    cls_item *v = nullptr;
    {
        depth_up d;
        if (int rc = cls_new_string(nullptr, text, &v))
            return rc;
    }
    if (int rc = add_member(inst, v, name, false, true))
        return rc;
    // The caller gets the string item itself, not the key that names it.
    if (made)
        *made = v;
    return 0;
}

int cls_add_double_member(cls_item *item, const char *name, double x)
{
    return add_value_member(
        item, name, [](cls_item **v, const void *a) { return cls_new_double(nullptr, *static_cast<const double *>(a), v); },
        &x);
}

int cls_add_blob_member(cls_item *item, const char *name, const void *bytes, uint32_t length)
{
    cls_item *inst = nullptr;
    if (int rc = instance_for_member(item, &inst))
        return rc;
    cls_item *v = nullptr;
    {
        depth_up d;
        if (int rc = cls_alloc_item(CLS_BLOB, nullptr, length, bytes, &v))
            return rc;
    }
    return cls_add_member(inst, v, name, false);
}

int cls_add_array_member(cls_item *item, const char *name)
{
    return add_value_member(
        item, name, [](cls_item **v, const void *) { return cls_new_array(v, nullptr); }, nullptr);
}

int cls_add_object_member(cls_item *item, const char *name, const char *classname, cls_item **out)
{
    if (out)
        *out = nullptr;
    cls_item *inst = nullptr;
    if (int rc = instance_for_member(item, &inst))
        return rc;
    cls_item *ct = nullptr;
    cls_get_classtype(&ct, classname);
    if (!ct)
        return err_report_with_prefix(classname, 4018, true);
    cls_item *obj = nullptr;
    // The object is complete, with its "new" program run, before it becomes a member. If "new"
    // fails the parent is left unchanged by this function.
    if (int rc = cls_instantiate(&obj, ct, false))
        return rc;
    const uint64_t gen = cls.generation;
    const int rc = cls_run_member_program_noargs("new", obj);
    if (gen != cls.generation)
        return rc > 0 ? rc : 4050;
    cls_clear_return();
    if (rc > 0) {
        cls_force_unlink(obj);
        return rc;
    }
    // A null name becomes an empty one, which add_member replaces by the class name.
    std::string n = name ? name : "";
    if (n.size() > 128)
        n.resize(128);
    if (int r = cls_add_member(inst, obj, n.c_str(), false))
        return r;
    if (out)
        *out = obj;
    return 0;
}

int cls_add_object_member_null(cls_item *item, const char *name, cls_item **out)
{
    return cls_add_object_member(item, name, "null", out);
}

int cls_rename_global(const char *newname, const char *oldname)
{
    cls_item *old = cls_global(oldname);
    if (!old)
        return err_report_with_prefix(oldname, 4012, true);
    // The new key is bound to the same value before the old key is released, so the value is held
    // throughout. If the new name cannot be made, the old one stays in place.
    cls_item *value = cls_follow_quiet(old);
    cls_item *key = nullptr;
    int rc;
    {
        depth_zero z;
        rc = cls_new_key(newname, value, &key);
    }
    if (rc)
        return err_report(rc);
    ++key->rct;
    return cls_release(old);
}

namespace {

// The target of an assignment.
std::string read_target(const char *&p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    const char *b = p;
    p = cls_target_end(p);
    return std::string(b, (size_t)(p - b));
}

}  // namespace

const char *cls_target_end(const char *p)
{
    // Blanks, "=" and ":" end the target only outside brackets. In ".a.list[i + 1] = 4" the blanks
    // around "+" are passed at depth 1 and the target ends at the blank before "=". An unclosed
    // "[" runs to the end of the text, which cls_assign then answers with 198.
    int depth = 0;
    for (; *p; ++p) {
        if (*p == '[')
            ++depth;
        else if (*p == ']' && depth > 0)
            --depth;
        else if (depth == 0 && (*p == ' ' || *p == '\t' || *p == '=' || *p == ':'))
            break;
    }
    return p;
}

int cls_assign(const char *text)
{
    std::string stmt = text;
    const char *p = stmt.c_str();
    std::string target = read_target(p);
    if (target.empty())
        return err_report(198);
    cls.ref_assign = 1;
    bool ref = false;
    // ".a.b.ref = .c" gives the target ".a.b" with ref set. The size test leaves a target that is
    // just ".ref" as an ordinary name.
    if (target.size() > 4 && target.compare(target.size() - 4, 4, ".ref") == 0) {
        ref = true;
        target.erase(target.size() - 4);
    }
    const char *t = target.c_str();
    const bool global = cls_strip_global(&t);
    cls_item *found;
    if (global) {
        found = cls_find_simple(t);
    } else {
        // The current context is tried before the global names. The second lookup runs only if the
        // first found neither an item nor a container and reported no error, so a half-resolved
        // path is not taken for a global.
        found = cls_find_in_context(t);
        if (!found && !cls.container && !cls.find_rc)
            found = cls_find_simple(t);
    }
    if (cls.find_rc)
        return cls.find_rc;
    // Read these before the right side is evaluated, as its own lookups can overwrite the cls
    // fields.
    cls_item *holder = cls.holder;
    int64_t index = cls.index;
    bool fixed = true;
    int kind = 0;
    cls_item *ctype = nullptr;
    // No item but a container: the last step names an element that does not exist yet, and the
    // value is put there at index. With no container either, -1 tells the caller that the target
    // was not found.
    if (!found) {
        if (!cls.container)
            return -1;
        holder = cls.container;
        fixed = false;
    } else {
        kind = cls_kind_of(found);
        // An array that is itself an element of an array may be replaced by a value of another
        // kind, so it takes the same path as a new element. Otherwise the value is read to fit the
        // kind, and for objects the class, of the item found.
        if (kind == CLS_ARRAY && cls_kind_of(holder) == CLS_ARRAY && index >= 0)
            fixed = false;
        if (kind == CLS_CLASS)
            ctype = cls_inst(found)->classtype;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '=' && *p != ':')
        return err_report(198);
    if (*p == ':')
        ref = true;
    ++p;
    const uint64_t gen = cls.generation;
    cls_item *value = nullptr;
    if (!fixed) {
        if (int rc = cls_value_from_text(p, 0, nullptr, false, &value))
            return rc;
        if (gen != cls.generation)
            return err_report(4028);
        return err_report(cls_array_set(holder, index, value));
    }
    if (int rc = cls_value_from_text(p, kind, ctype, false, &value))
        return rc;
    // Evaluating the right side can run programs. If the generation changed, holder and found may
    // be stale and are not used.
    if (gen != cls.generation)
        return err_report(4028);
    if (!holder) {
        cls_discard(value);
        return err_report(4028);
    }
    if (ref && index == -1) {
        if (cls_kind_of(holder) != CLS_KEY) {
            cls_discard(value);
            return err_report(4028);
        }
        // The order matters when value is already the target. With a count of 1 it goes to 2 and
        // the release brings it back to 1; releasing first could destroy the item that is being
        // assigned.
        cls_item *old = cls_key_target(holder);
        cls_set_key_target(holder, value);
        if (value)
            ++value->rct;
        return cls_release(old);
    }
    if (ref) {
        if (cls_kind_of(holder) != CLS_ARRAY) {
            cls_discard(value);
            return err_report(4028);
        }
        return err_report(cls_array_put(cls_arr(holder), index, value));
    }
    if (!cls.ref_assign) {
        disp_text("= assignment of a reference is not allowed\n");
        return 9999;
    }
    // Plain assignment works on the item found, whereas the two reference forms above change what
    // its holder points to.
    return err_report(cls_rekey(value, found));
}

// Logging happens only for an object that has an array member __LOG; for others this returns
// silently. For ".dlg.list.Draw" the object is "dlg" and the entry pushed is ".list.Draw".
void cls_log_statement(const char *text)
{
    const char *p = text;
    while (*p == '.')
        ++p;
    const size_t n = std::strcspn(p, ".[= ");
    // Only the object name is cut at 128 bytes; the logged text still starts at n, the true end of
    // the name.
    std::string object(p, n > 128 ? 128 : n);
    if (object.empty())
        return;
    cls_item *log = cls_find_simple((object + ".__LOG").c_str());
    if (cls_kind_of(log) != CLS_ARRAY)
        return;
    if (int rc = cls_array_push_string(log, p + n))
        err_report_with_prefix("Log error", rc, true);
}
