// The resolver of class references, member lookup and the class context.
#include "kernel/programs/cls/cls_ref.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_value.h"

namespace {

// Compared exactly, case included, and refused for objects and members alike. Several of these are
// names the member lookup answers itself, such as "classmv" and "superclass", so a member of that
// name would be hidden or would hide the built-in one.
const char *const reserved_words[] = {
    "Arrdropall", "Arrdropel", "Arrpop",     "Arrpush",  "Declare",   "Global",     "Local",
    "Super",      "_cls",      "array",      "arrindexof", "arrnels", "classmv",    "classname",
    "copy",       "double",    "dynamicmv",  "exit",     "instancemv", "isa",       "isofclass",
    "objkey",     "objtype",   "ref",        "ref_n",    "string",    "superclass", "uname",
};

// A member found: the slot's item (possibly nothing) and whether the name
// was known at all.
struct member_hit {
    // A known member can hold nothing: found is then true with a null item. The walk needs the
    // difference, because an unknown name leaves a rest to the caller while an empty slot ends the
    // path.
    bool found = false;
    cls_item *item = nullptr;
};

member_hit hit(cls_item *it)
{
    member_hit h;
    h.found = true;
    h.item = it;
    return h;
}

member_hit in_array(cls_item *array, const char *name, int count)
{
    int index = -1;
    cls_item **s = cls_array_find_name(array, name, count, &index);
    if (!s)
        return member_hit{};
    return hit(*s);
}

// Search order for an instance: the two array names, run-time members, "classmv" and "superclass",
// instance variables, classwide variables. The first match wins, so a run-time member hides an
// instance variable of the same name, and that one hides a classwide variable.
member_hit instance_member(cls_item *inst, const char *name)
{
    cls_instance *in = cls_inst(inst);
    if (std::strcmp(name, "dynamicmv") == 0)
        return hit(in->dynamic_array);
    if (std::strcmp(name, "instancemv") == 0)
        return hit(in->attrib_array);
    member_hit h = in_array(in->dynamic_array, name, in->num_dynamics);
    if (h.found)
        return h;
    // An instance whose classtype reference is not a classtype still answers for its run-time
    // members, but for nothing beyond them.
    cls_classtype *ct = cls_kind_of(in->classtype) == CLS_CLASSTYPE ? cls_ctype(in->classtype) : nullptr;
    if (!ct)
        return member_hit{};
    if (std::strcmp(name, "classmv") == 0)
        return hit(ct->class_attrib_array);
    if (std::strcmp(name, "superclass") == 0)
        return hit(ct->inherits_array);
    if (cls_item *proto = ct->prototype) {
        cls_instance *pi = cls_inst(proto);
        int pos = -1;
        // The name is looked up in the prototype's array and the value taken from the instance's
        // own array at the same position. With prototype members x, y, z the name "y" gives
        // position 1, so element 1 of the instance is returned. Both arrays must therefore keep
        // the same order.
        if (cls_array_find_name(pi->attrib_array, name, pi->num_attribs, &pos)) {
            // The slot is described in the instance's array, not in the prototype's where the name
            // was found, so that a caller using holder and index reaches this object's own value.
            cls.holder = in->attrib_array;
            cls.index = pos;
            cls.element_holder = nullptr;
            cls.element_index = -1;
            return hit(cls_array_elem(in->attrib_array, pos));
        }
    }
    return in_array(ct->class_attrib_array, name, ct->num_class_attribs);
}

// Here classwide variables come before instance variables, the reverse of the order used for an
// instance. Instance variables are answered from the prototype, so the item found is the initial
// value that the class holds, not that of some object.
member_hit classtype_member(cls_item *ctype, const char *name)
{
    cls_classtype *ct = cls_ctype(ctype);
    if (std::strcmp(name, "classmv") == 0)
        return hit(ct->class_attrib_array);
    if (std::strcmp(name, "superclass") == 0)
        return hit(ct->inherits_array);
    member_hit h = in_array(ct->class_attrib_array, name, ct->num_class_attribs);
    if (h.found)
        return h;
    if (!ct->prototype)
        return member_hit{};
    cls_instance *pi = cls_inst(ct->prototype);
    if (std::strcmp(name, "instancemv") == 0)
        return hit(pi->attrib_array);
    if (std::strcmp(name, "_prototype") == 0)
        return hit(ct->prototype);
    return in_array(pi->attrib_array, name, pi->num_attribs);
}

member_hit member_of(cls_item *it, const char *name)
{
    if (cls_kind_of(it) == CLS_CLASS)
        return instance_member(it, name);
    if (cls_kind_of(it) == CLS_CLASSTYPE)
        return classtype_member(it, name);
    return member_hit{};
}

// The end of a subscript that starts at p ("["), nested brackets counted.
const char *subscript_end(const char *p)
{
    // For "[a[1]].b" the depth goes 1, 2, 1, 0 and the second "]" is returned. Null means that the
    // brackets do not balance.
    int depth = 0;
    for (; *p; ++p) {
        if (*p == '[')
            ++depth;
        else if (*p == ']' && --depth == 0)
            return p;
    }
    return nullptr;
}

int subscript_fault(int code)
{
    // The reported code stays in find_rc because the walk returns no code: a caller sees a null
    // item and has to look there to tell a fault from an empty slot.
    cls.find_rc = err_report(code);
    return code;
}

// The member walk: *cur is the start and receives the item reached.
void walk(const char *path, cls_item **cur, const char **rest)
{
    // Each round uses up one subscript or one name and moves to the item behind it, key chains
    // followed. An item with an empty rest is a full match; an item with a rest is the last one
    // reached, the rest starting at a name it does not know. A null item means an empty slot, a
    // key chain that leads nowhere, or a subscript fault.
    const char *p = path;
    cls_item *it = *cur;
    while (*p) {
        // "Super" is no member: the walk stops at the object reached and leaves "Super.P" or
        // "Super(C).P" whole as the rest, for the caller to interpret. The test for "." or "("
        // lets a member called "Superb" through.
        if (std::strncmp(p, "Super", 5) == 0 && (p[5] == '.' || p[5] == '(')) {
            *cur = it;
            *rest = p;
            return;
        }
        if (*p == '[') {
            const char *close = subscript_end(p);
            if (!close) {
                subscript_fault(4029);
                *cur = nullptr;
                *rest = p;
                return;
            }
            // The text between the brackets is a full expression, so a subscript may itself
            // contain class references with subscripts. Its evaluation comes before the holder and
            // index are set for this level.
            std::string expr(p + 1, (size_t)(close - p - 1));
            double v = 0;
            if (int rc = cls_eval_number(expr.c_str(), &v)) {
                cls.find_rc = rc;
                *cur = nullptr;
                *rest = p;
                return;
            }
            // A subscript past the largest array, or one that is missing,
            // cannot address an element.
            if (!std::isfinite(v) || !(v < 0x1p1023) || v > 1e9) {
                subscript_fault(4001);
                *cur = nullptr;
                *rest = p;
                return;
            }
            // Subscripts count from 1 and fractions are dropped: 2.9 becomes index 1, while 0.5
            // becomes -1 and is refused. The limit of 1e9 above also keeps the index within the 32
            // bits it is stored in below.
            const double t = std::trunc(v) - 1;
            if (t < 0) {
                subscript_fault(4029);
                *cur = nullptr;
                *rest = p;
                return;
            }
            if (it && cls_kind_of(it) != CLS_ARRAY) {
                subscript_fault(4020);
                *cur = nullptr;
                *rest = p;
                return;
            }
            const int64_t index = (int64_t)t;
            // Set before the slot is looked at, so that an element that is empty or past the end
            // is still described to the caller. The element pair repeats it because a later member
            // name on the path can move the holder.
            cls.holder = it;
            cls.index = (int32_t)index;
            cls.element_holder = it;
            cls.element_index = (int32_t)index;
            cls_item **slot = cls_array_slot_of_item(it, index);
            cls_item *elem = slot ? *slot : nullptr;
            p = close + 1;
            if (!elem) {
                // The container is noted when the empty element is the end of the path. "a[3]"
                // names a place that could be filled, whereas in "a[3].b" there is nothing to take
                // b from.
                if (cls_blank_only(p))
                    cls.container = it;
                *cur = nullptr;
                *rest = p;
                return;
            }
            it = cls_follow(elem);
            if (!it) {
                *cur = nullptr;
                *rest = p;
                return;
            }
            while (*p == '.')
                ++p;
            continue;
        }
        size_t n = std::strcspn(p, ".[");
        std::string name(p, n);
        member_hit h = member_of(it, name.c_str());
        if (!h.found) {
            *cur = it;
            *rest = p;
            return;
        }
        p += n;
        it = cls_follow(h.item);
        if (!it) {
            *cur = nullptr;
            *rest = p;
            return;
        }
        while (*p == '.')
            ++p;
    }
    *cur = it;
    *rest = p;
}

void out_of(cls_item *it, int *kind, uint32_t *length, cls_item **item)
{
    if (kind)
        *kind = cls_kind_of(it);
    if (length)
        *length = cls_length_of(it);
    if (item)
        *item = it;
}

const char *end_of(const char *t)
{
    return t + std::strlen(t);
}

}  // namespace

int cls_is_reserved(bool member, const char *name, bool report)
{
    // "new" is refused for members but remains allowed as an object name.
    bool hit = member && std::strcmp(name, "new") == 0;
    for (const char *w : reserved_words)
        if (std::strcmp(name, w) == 0)
            hit = true;
    if (!hit)
        return 0;
    if (report) {
        std::string msg = std::string(name) + " invalid " + (member ? "member variable" : "object") + " identifier\n";
        err_print(msg);
    }
    return 198;
}

int cls_parse_key(cls_item **out, const char *text, const char **after)
{
    *out = nullptr;
    const char *p = text;
    while (*p == ' ')
        ++p;
    if (std::strncmp(p, "__key(", 6) != 0)
        return 4009;
    p += 6;
    while (*p == ' ')
        ++p;
    const char *close = std::strchr(p, ')');
    if (!close)
        return 4009;
    // Hexadecimal, either case: "1f2e" gives 1, 31, 498, 7982. Reading stops at the first other
    // character, and what follows up to ")" is ignored. No digits at all leave 0, which is then
    // looked up like any other number.
    unsigned long long id = 0;
    for (; p < close; ++p) {
        const char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        id = id * 16 + (unsigned long long)d;
    }
    // The number is only a lookup into the registered items and is not turned into a pointer, so
    // the key of an item that is no longer registered ends in 4009.
    cls_item *it = cls_registered(id);
    if (!it)
        return 4009;
    *out = it;
    if (after)
        *after = close + 1;
    return 0;
}

void *cls_find(const char *text, int *kind, uint32_t *length, cls_item **item, const char **rest)
{
    // Cleared first because the walk sets these only when it passes a slot; otherwise results of
    // an earlier lookup would be read as belonging to this one.
    cls.holder = cls.container = cls.element_holder = nullptr;
    cls.index = cls.element_index = -1;
    cls.find_rc = 0;
    // Nothing reached is the starting answer. An unknown global name or a bad key returns with an
    // empty rest and no item, so the rest alone does not prove success: the item has to be tested
    // too.
    out_of(nullptr, kind, length, item);
    *rest = end_of(text);
    const char *p = text;
    cls_item *cur = nullptr;
    // 1. A key text, at the start or after a dot.
    if (const char *lp = std::strrchr(p, '(')) {
        // Five characters back from the last "(" is where "__key(" would begin. In "a.__key(1f).b"
        // it is found at offset 2, the part before it is ignored, and "b" is walked from the
        // registered item. The length is tested before the text, so a short name never reads ahead
        // of its start.
        const char *k = lp - 5;
        if (lp - p >= 5 && std::strncmp(k, "__key(", 6) == 0 && (k == p || k[-1] == '.')) {
            const char *after = nullptr;
            if (cls_parse_key(&cur, k, &after) != 0)
                return nullptr;
            cur = cls_follow(cur);
            if (!cur) {
                *rest = after;
                return nullptr;
            }
            while (*after == '.')
                ++after;
            cls_item *reached = cur;
            walk(after, &reached, rest);
            out_of(reached, kind, length, item);
            return cls_payload(reached);
        }
    }
    // 2. and 3. A name.
    while (*p == '.')
        ++p;
    // "obj.list[2]" gives the global name "obj" and leaves "list[2]" to the walk; with "arr[2]"
    // the walk begins at the bracket.
    const size_t n = std::strcspn(p, ".[");
    std::string first(p, n);
    cur = cls_global(first.c_str());
    if (!cur)
        return nullptr;
    if (cls_kind_of(cur) == CLS_KEY) {
        // Noted before the key is followed, since afterwards only its target is at hand. Index -1
        // goes with a holder that is the key itself rather than an array.
        cls.holder = cur;
        cls.index = -1;
    }
    p += n;
    cur = cls_follow(cur);
    if (!cur) {
        *rest = p;
        return nullptr;
    }
    while (*p == '.')
        ++p;
    // 4.
    walk(p, &cur, rest);
    out_of(cur, kind, length, item);
    return cls_payload(cur);
}

void *cls_find_member(const char *path, int *kind, uint32_t *length, cls_item **item, const char **rest)
{
    // Only the fault code is reset. Holder, index and container carry over from the resolution
    // being continued, so a caller that starts afresh clears them itself, as cls_find_in_context
    // does.
    cls.find_rc = 0;
    const char *p = path;
    while (*p == '.')
        ++p;
    cls_item *cur = *item;
    walk(p, &cur, rest);
    out_of(cur, kind, length, item);
    return cls_payload(cur);
}

cls_item *cls_find_simple(const char *text)
{
    cls_item *it = nullptr;
    const char *rest = nullptr;
    cls_find(text, nullptr, nullptr, &it, &rest);
    return *rest ? nullptr : it;
}

cls_item *cls_find_followed(const char *text)
{
    cls_item *it = cls_find_simple(text);
    return it ? cls_follow_quiet(it) : nullptr;
}

bool cls_find_double(const char *text, double *out)
{
    cls_item *it = cls_find_followed(text);
    if (cls_kind_of(it) != CLS_DOUBLE) return false;
    *out = cls_get_double(it);
    return true;
}

bool cls_find_doubles(const char *text, std::vector<double> *out)
{
    cls_item *it = cls_find_followed(text);
    // The count is -1 when the item is no array.
    const int count = it ? cls_array_count(it) : -1;
    if (count < 0) return false;
    // Cleared only once the item is known to be an array, which keeps the caller's values on
    // failure.
    out->clear();
    for (int i = 0; i <= count; ++i) {
        cls_item *e = cls_array_elem(it, i);
        e = e ? cls_follow_quiet(e) : nullptr;
        if (cls_kind_of(e) == CLS_DOUBLE) out->push_back(cls_get_double(e));
    }
    return true;
}

cls_item *cls_find_in_context(const char *text, int *kind)
{
    if (kind)
        *kind = 0;
    if (cls.context) {
        // The context walk bypasses cls_find, so the side results are cleared here.
        cls.holder = cls.container = cls.element_holder = nullptr;
        cls.index = cls.element_index = -1;
        const char *p = text;
        while (*p == '.')
            ++p;
        cls_item *it = cls.context;
        const char *rest = nullptr;
        cls_find_member(p, nullptr, nullptr, &it, &rest);
        // A path that went into the context counts there; a first
        // component the context does not have, or a key text, is looked
        // for globally.
        const bool entered = rest != p;
        // Three outcomes: a full match is returned; a path that entered the context and then
        // failed gives nothing, without a global try; a first name unknown to the context goes on
        // to the global lookup. An empty text yields the context itself.
        if (it && std::strncmp(rest, "__key(", 6) != 0 && (entered || !*rest)) {
            if (*rest)
                return nullptr;
            if (kind)
                *kind = cls_kind_of(it);
            return it;
        }
        // An empty array element or a subscript fault is final. Going on globally could find an
        // unrelated object, would replace the container just noted and could report the same fault
        // twice. An empty member slot, which sets neither, does go on.
        if (!it && entered && (cls.container || cls.find_rc))
            return nullptr;
    }
    cls_item *it = nullptr;
    const char *rest = nullptr;
    cls_find(text, kind, nullptr, &it, &rest);
    if (*rest) {
        if (kind)
            *kind = 0;
        return nullptr;
    }
    return it;
}

cls_item *cls_member(cls_item *item, const char *name)
{
    cls_item *it = cls_follow_quiet(item);
    if (!it)
        return nullptr;
    // Null both for an unknown member and for an empty one; cls_has_member tells them apart.
    return member_of(it, name).item;
}

bool cls_has_member(cls_item *item, const char *name)
{
    cls_item *it = cls_follow_quiet(item);
    return it && member_of(it, name).found;
}

bool cls_classtype_has(cls_item *classtype, const char *name)
{
    if (cls_kind_of(classtype) != CLS_CLASSTYPE)
        return false;
    // A mere query must not disturb the side results of the last resolution, so holder and index
    // are put back.
    cls_item *holder = cls.holder;
    const int32_t index = cls.index;
    const bool found = classtype_member(classtype, name).found;
    cls.holder = holder;
    cls.index = index;
    return found;
}

cls_item *cls_find_from(cls_item *item, const char *path)
{
    cls_item *it = cls_follow_quiet(item);
    if (!it)
        return nullptr;
    cls_item *start = it;
    const char *rest = nullptr;
    cls_find_member(path, nullptr, nullptr, &it, &rest);
    // Reaching the start again counts as nothing, which covers an empty path and a reference that
    // leads back to the object.
    if (*rest || !it || it == start)
        return nullptr;
    return it;
}

int cls_set_context(cls_item *item)
{
    if (!item) {
        cls.context = cls.context_classtype = nullptr;
        return 0;
    }
    // An item of length 0 is refused before its payload is read, and the old context stays in
    // force, as it does with 4013.
    if (cls_length_of(item) == 0)
        return 4010;
    if (cls_kind_of(item) == CLS_CLASS) {
        cls.context = item;
        cls.context_classtype = cls_inst(item)->classtype;
        return 0;
    }
    if (cls_kind_of(item) == CLS_CLASSTYPE) {
        // Members of a classtype are worked on through its prototype. That may be null, in which
        // case the classtype is set although there is no current object.
        cls.context = cls_ctype(item)->prototype;
        cls.context_classtype = item;
        return 0;
    }
    return 4013;
}

namespace {

bool derives(cls_item *ct, cls_item *target, int depth)
{
    // The depth limit ends the search if the inheritance chain runs in a circle.
    if (!ct || depth > 1000)
        return false;
    if (ct == target)
        return true;
    if (cls_kind_of(ct) != CLS_CLASSTYPE)
        return false;
    cls_item *inh = cls_ctype(ct)->inherits_array;
    const int n = cls_array_count(inh);
    for (int k = 0; k <= n; ++k)
        if (derives(cls_follow_quiet(cls_array_elem(inh, k)), target, depth + 1))
            return true;
    return false;
}

}  // namespace

bool cls_classtype_derives(cls_item *classtype, cls_item *target)
{
    return derives(classtype, target, 0);
}

bool cls_isofclass(cls_item *item, const char *classname)
{
    cls_item *it = cls_follow_quiet(item);
    cls_item *ct = nullptr;
    if (cls_kind_of(it) == CLS_CLASS)
        ct = cls_inst(it)->classtype;
    else if (cls_kind_of(it) == CLS_CLASSTYPE)
        ct = it;
    if (!ct || !classname)
        return false;
    // The name may be that of a global instance as well as of a class; the instance then stands
    // for its classtype. Classtypes are compared by identity, not by name.
    cls_item *entry = cls_global(classname);
    cls_item *target = nullptr;
    if (cls_kind_of(entry) == CLS_CLASSTYPE)
        target = entry;
    else if (cls_kind_of(entry) == CLS_CLASS)
        target = cls_inst(entry)->classtype;
    if (!target)
        return false;
    return cls_classtype_derives(ct, target);
}

int cls_member_name_at(const char *text, std::string *name)
{
    name->clear();
    if (!cls.context)
        return 4010;
    const char *p = text;
    while (*p == '.')
        ++p;
    int which;
    if (std::strncmp(p, "classmv", 7) == 0) {
        which = 0;
        p += 7;
    } else if (std::strncmp(p, "instancemv", 10) == 0) {
        which = 1;
        p += 10;
    } else if (std::strncmp(p, "dynamicmv", 9) == 0) {
        which = 2;
        p += 9;
    } else {
        return 4029;
    }
    if (*p != '[')
        return 4029;
    const char *close = std::strchr(p, ']');
    if (!close)
        return 4029;
    std::string num(p + 1, (size_t)(close - p - 1));
    char *endp = nullptr;
    long n = num.empty() ? 0 : std::strtol(num.c_str(), &endp, 10);
    // The subscript here is a plain whole number, not an expression as in the walk: "classmv[2]"
    // passes, "classmv[1+1]" gives 4029.
    if (num.empty() || *endp != '\0' || n < 1)
        return 4029;
    if (!cls_blank_only(close + 1))
        return 198;
    cls_item *array = nullptr;
    int count = -1;
    cls_item *ctx = cls.context;
    cls_instance *in = cls_kind_of(ctx) == CLS_CLASS ? cls_inst(ctx) : nullptr;
    cls_classtype *ct = cls_kind_of(cls.context_classtype) == CLS_CLASSTYPE ? cls_ctype(cls.context_classtype) : nullptr;
    if (which == 0 && ct) {
        array = ct->class_attrib_array;
        count = ct->num_class_attribs;
    } else if (which == 1 && ct && ct->prototype) {
        // Names of instance variables come from the prototype, the same array that instance_member
        // searches for them.
        array = cls_inst(ct->prototype)->attrib_array;
        count = cls_inst(ct->prototype)->num_attribs;
    } else if (which == 2 && in) {
        array = in->dynamic_array;
        count = in->num_dynamics;
    }
    // A number past the end, or a kind of member that the context lacks, is no error: the code is
    // 0 and the name empty, which lets a caller count up until the names run out.
    if (array && n <= count)
        *name = cls_name_of(cls_array_elem(array, n - 1));
    return 0;
}

bool cls_strip_global(const char **text)
{
    bool global = false;
    const char *p = *text;
    // ".Global.obj.x" becomes "obj.x" with true. A component is judged only when a dot follows it,
    // so a lone "Global" stays as it is, and "Globals.x" fails the length test.
    for (;;) {
        const char *dot = std::strchr(p, '.');
        if (!dot)
            break;
        if (dot == p) {
            ++p;
            continue;
        }
        if ((size_t)(dot - p) == 6 && std::strncmp(p, "Global", 6) == 0) {
            global = true;
            p = dot + 1;
            continue;
        }
        break;
    }
    *text = p;
    return global;
}

const char *cls_class_name_of(cls_item *item)
{
    cls_item *it = cls_follow_quiet(item);
    if (cls_kind_of(it) == CLS_CLASS)
        return cls_name_of(cls_inst(it)->classtype);
    if (cls_kind_of(it) == CLS_CLASSTYPE)
        return cls_name_of(it);
    return "";
}
