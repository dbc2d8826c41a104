// Class items: allocation, the name table and the unnamed list, counting
// and destruction, key registrations, in-place replacement of a value and
// the release of everything.
#include "kernel/programs/cls/cls_item.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_return.h"
#include "kernel/programs/store/program_store.h"
#include "kernel/interp/core/files/temp_names.h"

cls_state cls;

namespace {

// Items being destroyed: a release that reaches one of them again (from
// its destructor) does nothing.
std::vector<cls_item *> dying;

uint32_t bucket_of(const char *name)
{
    uint32_t h = 0;
    for (const unsigned char *p = (const unsigned char *)name; *p; ++p)
        h = h * 31u + *p;
    return h % (uint32_t)CLS_BUCKETS;
}

char *name_field(cls_item *it)
{
    return reinterpret_cast<char *>(it) + CLS_ITEM_HEAD;
}

void set_kind(cls_item *it, int kind)
{
    it->header = (it->header & ~(0xFu << 25)) | ((uint32_t)kind << 25);
}

bool is_dying(cls_item *it)
{
    return std::find(dying.begin(), dying.end(), it) != dying.end();
}

struct dying_mark {
    cls_item *it;
    explicit dying_mark(cls_item *i) : it(i) { dying.push_back(i); }
    ~dying_mark()
    {
        auto p = std::find(dying.begin(), dying.end(), it);
        if (p != dying.end())
            dying.erase(p);
    }
};

void key_registration_name(char *buf, size_t n, unsigned long long id)
{
    std::snprintf(buf, n, "K%llx", id);
}

void drop_registration(cls_item *it)
{
    char name[24];
    key_registration_name(name, sizeof name, cls_identity(it));
    if (void *p = nobj_find_payload(name, CLS_KEY_NOBJ_KIND))
        nobj_free(p);
    it->header &= ~CLS_KEY_REGISTERED;
}

int unlink_message(const char *text)
{
    return err_report_with_prefix(text, 4051, false);
}

bool is_prototype(cls_item *it)
{
    cls_instance *in = cls_inst(it);
    if (!in || cls_kind_of(in->classtype) != CLS_CLASSTYPE)
        return false;
    cls_classtype *ct = cls_ctype(in->classtype);
    return ct && ct->prototype == it;
}

// Releases what an instance or array holds before its payload is replaced.
int release_contents(cls_item *f)
{
    if (cls_kind_of(f) == CLS_CLASS)
        return cls_destroy_instance(f);
    if (cls_kind_of(f) == CLS_ARRAY)
        return cls_array_release_nodes(f);
    return 0;
}

}  // namespace

const char *cls_name_of(const cls_item *it)
{
    if (!it || !(it->header & CLS_NAMED))
        return "";
    return reinterpret_cast<const char *>(it) + CLS_ITEM_HEAD;
}

void *cls_payload(cls_item *it)
{
    if (!it)
        return nullptr;
    char *p = reinterpret_cast<char *>(it) + CLS_ITEM_HEAD;
    if (it->header & CLS_NAMED)
        p += CLS_NAME_SIZE;
    return p;
}

cls_item *cls_key_target(cls_item *key)
{
    cls_item *t = nullptr;
    if (cls_kind_of(key) == CLS_KEY && cls_length_of(key) >= sizeof t)
        std::memcpy(&t, cls_payload(key), sizeof t);
    return t;
}

void cls_set_key_target(cls_item *key, cls_item *target)
{
    std::memcpy(cls_payload(key), &target, sizeof target);
}

int cls_alloc_item(int kind, const char *name, uint32_t length, const void *data, cls_item **out)
{
    *out = nullptr;
    uint64_t len = length;
    uint64_t copy = length;
    if (kind == CLS_KEY)
        len = copy = sizeof(cls_item *);
    if (kind == CLS_STRING && len < 8)
        len = 8;
    if (len > CLS_LENGTH_MAX)
        return 4052;
    if (!cls.unnamed_head && cls_table_clear() != 0)
        return 950;
    const bool named = name && name[0];
    const bool top = named && cls.depth == 0;
    const size_t bytes = CLS_ITEM_HEAD + (named ? CLS_NAME_SIZE : 0) + (size_t)len;
    auto *it = static_cast<cls_item *>(mem_alloc(bytes));
    if (!it)
        return 950;
    std::memset(it, 0, bytes);
    it->header = (uint32_t)len | ((uint32_t)kind << 25) | (top ? CLS_TOP_LEVEL : 0) | (named ? CLS_NAMED : 0);
    it->rct = 0;
    if (named) {
        size_t n = std::strlen(name);
        if (n > (size_t)CLS_NAME_SIZE - 1)
            n = CLS_NAME_SIZE - 1;
        std::memcpy(name_field(it), name, n);
    }
    if (kind == CLS_KEY)
        std::memcpy(cls_payload(it), &data, sizeof data);
    else if (data && copy)
        std::memcpy(cls_payload(it), data, (size_t)copy);
    if (top) {
        uint32_t b = bucket_of(name_field(it));
        it->prev = nullptr;
        it->next = cls.buckets[b];
        if (it->next)
            it->next->prev = it;
        cls.buckets[b] = it;
        if (name[0] == '_' && name[1] == '_')
            cls.temp_names_used = 1;
    } else {
        it->prev = cls.unnamed_tail;
        it->next = nullptr;
        cls.unnamed_tail->next = it;
        cls.unnamed_tail = it;
    }
    *out = it;
    return 0;
}

int cls_new_key(const char *name, cls_item *target, cls_item **out)
{
    int rc = cls_alloc_item(CLS_KEY, name, 8, target, out);
    if (rc == 0 && target)
        ++target->rct;
    return rc;
}

int cls_new_string(const char *name, const char *text, cls_item **out)
{
    if (!text)
        text = "";
    size_t n = std::strlen(text) + 1;
    if (n > CLS_LENGTH_MAX) {
        *out = nullptr;
        return 4052;
    }
    return cls_alloc_item(CLS_STRING, name, (uint32_t)n, text, out);
}

int cls_new_double(const char *name, double x, cls_item **out)
{
    return cls_alloc_item(CLS_DOUBLE, name, sizeof x, &x, out);
}

int cls_release(cls_item *it)
{
    if (!it)
        return 0;
    // A class stays defined when the last instance or subclass that counted
    // it goes: only dropping it by name (cls_drop_global) or freeing
    // everything destroys it.
    if (cls_kind_of(it) == CLS_CLASSTYPE) {
        --it->rct;
        return 0;
    }
    const int32_t before = it->rct--;
    if (before < 2)
        return cls_unlink(it);
    return 0;
}

void cls_discard(cls_item *it)
{
    if (it && it->rct <= 0 && cls_kind_of(it) != CLS_CLASSTYPE)
        cls_unlink(it);
}

int cls_unlink(cls_item *it)
{
    if (!it || it->rct > 0 || is_dying(it))
        return 0;
    switch (cls_kind_of(it)) {
    case CLS_DOUBLE:
    case CLS_STRING:
    case CLS_TMPSTRING:
    case CLS_BLOB:
        cls_free_item(it);
        return 0;
    case CLS_CLASS: {
        int rc;
        {
            dying_mark mark(it);
            rc = cls_destroy_instance(it);
        }
        cls_free_item(it);
        return rc;
    }
    case CLS_KEY: {
        cls_item *target = cls_key_target(it);
        int rc;
        {
            dying_mark mark(it);
            rc = cls_release(target);
        }
        cls_free_item(it);
        return rc;
    }
    case CLS_ARRAY: {
        int rc;
        {
            dying_mark mark(it);
            rc = cls_array_release_nodes(it);
        }
        cls_free_item(it);
        return rc;
    }
    case CLS_CLASSTYPE: {
        if (it->rct < 0)
            return 0;
        int rc = 0;
        std::string name = cls_name_of(it);
        {
            dying_mark mark(it);
            cls_classtype *ct = cls_ctype(it);
            if (cls_item *proto = ct->prototype) {
                if (proto->rct > 1) {
                    // Something else holds the prototype (a reference made
                    // of it): it lives on as an instance without a class.
                    cls_inst(proto)->classtype = nullptr;
                    ct->prototype = nullptr;
                    --proto->rct;
                } else {
                    proto->rct = 0;
                    rc = cls_unlink(proto);
                    ct->prototype = nullptr;
                }
            }
            int r = cls_release(ct->class_attrib_array);
            ct->class_attrib_array = nullptr;
            if (!rc)
                rc = r;
            r = cls_release(ct->inherits_array);
            ct->inherits_array = nullptr;
            if (!rc)
                rc = r;
            if (!name.empty())
                program_drop(name.c_str());
        }
        cls_free_item(it);
        return rc;
    }
    case CLS_CODE:
    case CLS_ATTRIBUTE:
    case CLS_ENCODING:
        return 0;
    case CLS_CONTEXT:
        return unlink_message("attempt to cls_unlink() a context");
    case CLS_ARRAYNODE:
        return unlink_message("attempt to cls_unlink() an array node ");
    default:
        return unlink_message("attempt to cls_unlink() an object of unknown type");
    }
}

int cls_force_unlink(cls_item *it)
{
    if (!it)
        return 0;
    it->rct = 0;
    return cls_unlink(it);
}

int cls_destroy_instance(cls_item *it)
{
    if (cls_kind_of(it) != CLS_CLASS)
        return 4014;
    cls_instance *in = cls_inst(it);
    // A prototype never had a "new" run on it and holds no count on its
    // classtype: it is taken apart without a destructor.
    const bool proto = is_prototype(it);
    if (!proto) {
        const uint64_t gen = cls.generation;
        (void)cls_run_member_program_noargs("destructor", it);
        if (gen != cls.generation)
            return 0;   // the destructor emptied the class system
    }
    cls_item *a = in->attrib_array, *d = in->dynamic_array, *c = in->classtype;
    in->attrib_array = in->dynamic_array = in->classtype = nullptr;
    int rc = cls_release(a);
    int r = cls_release(d);
    if (!rc)
        rc = r;
    if (!proto) {
        r = cls_release(c);
        if (!rc)
            rc = r;
    }
    return rc;
}

void cls_free_item(cls_item *it)
{
    if (!it || it == cls.unnamed_head)
        return;
    if (it->header & CLS_KEY_REGISTERED)
        drop_registration(it);
    if (it->header & CLS_TOP_LEVEL) {
        if (it->prev)
            it->prev->next = it->next;
        else
            cls.buckets[bucket_of(cls_name_of(it))] = it->next;
        if (it->next)
            it->next->prev = it->prev;
    } else {
        if (it->prev)
            it->prev->next = it->next;
        if (it->next)
            it->next->prev = it->prev;
        if (cls.unnamed_tail == it)
            cls.unnamed_tail = it->prev;
    }
    mem_free(it);
}

void *cls_find_global(const char *name, int *kind, uint32_t *length, cls_item **item)
{
    if (item)
        *item = nullptr;
    if (length)
        *length = 0;
    const int want = kind ? *kind : 0;
    if (!name)
        return nullptr;
    for (cls_item *it = cls.buckets[bucket_of(name)]; it; it = it->next) {
        if (std::strncmp(cls_name_of(it), name, CLS_NAME_SIZE) != 0)
            continue;
        if (want && cls_kind_of(it) != want)
            continue;
        if (kind)
            *kind = cls_kind_of(it);
        if (length)
            *length = cls_length_of(it);
        if (item)
            *item = it;
        if (cls_kind_of(it) == CLS_KEY) {
            cls.holder = it;
            cls.index = -1;
        }
        return cls_payload(it);
    }
    return nullptr;
}

cls_item *cls_global(const char *name)
{
    cls_item *it = nullptr;
    int kind = 0;
    cls_find_global(name, &kind, nullptr, &it);
    return it;
}

cls_item *cls_follow(cls_item *it)
{
    int guard = 0;
    while (it && cls_kind_of(it) == CLS_KEY && guard++ < 100000) {
        cls.holder = it;
        cls.index = -1;
        it = cls_key_target(it);
    }
    return cls_kind_of(it) == CLS_KEY ? nullptr : it;
}

cls_item *cls_follow_quiet(cls_item *it)
{
    int guard = 0;
    while (it && cls_kind_of(it) == CLS_KEY && guard++ < 100000)
        it = cls_key_target(it);
    return cls_kind_of(it) == CLS_KEY ? nullptr : it;
}

void cls_item_info(cls_item **ref, int *kind, uint32_t *length, const char **name)
{
    cls_item *it = cls_follow(*ref);
    *ref = it;
    cls_item_info_raw(it, kind, length, name);
}

void cls_item_info_raw(cls_item *it, int *kind, uint32_t *length, const char **name)
{
    if (kind)
        *kind = cls_kind_of(it);
    if (length)
        *length = cls_length_of(it);
    if (name)
        *name = cls_name_of(it);
}

double cls_get_double(cls_item *it)
{
    it = cls_follow(it);
    if (cls_kind_of(it) != CLS_DOUBLE)
        return MATH_MISSING;
    double x;
    std::memcpy(&x, cls_payload(it), sizeof x);
    return x;
}

const char *cls_get_string(cls_item *it)
{
    it = cls_follow(it);
    if (cls_kind_of(it) != CLS_STRING)
        return nullptr;
    return static_cast<const char *>(cls_payload(it));
}

int cls_set_double(cls_item *it, double x)
{
    it = cls_follow(it);
    if (cls_kind_of(it) != CLS_DOUBLE)
        return 4005;
    std::memcpy(cls_payload(it), &x, sizeof x);
    return 0;
}

int cls_set_string(cls_item *it, const char *text)
{
    it = cls_follow(it);
    if (cls_kind_of(it) != CLS_STRING)
        return 4005;
    if (!text)
        text = "";
    const size_t n = std::strlen(text);
    if (n < cls_length_of(it)) {
        char *p = static_cast<char *>(cls_payload(it));
        std::memmove(p, text, n);
        p[n] = '\0';
        return 0;
    }
    // The text may live in the item it replaces: copy it first.
    std::string copy = text;
    cls_item *fresh = nullptr;
    if (int rc = cls_new_string(nullptr, copy.c_str(), &fresh))
        return rc;
    return cls_rekey(fresh, it);
}

int cls_set_blob(cls_item *it, uint64_t value)
{
    it = cls_follow(it);
    if (cls_kind_of(it) != CLS_BLOB)
        return 4005;
    if (cls_length_of(it) >= 8) {
        std::memcpy(cls_payload(it), &value, sizeof value);
        return 0;
    }
    cls_item *fresh = nullptr;
    if (int rc = cls_alloc_item(CLS_BLOB, nullptr, 8, &value, &fresh))
        return rc;
    return cls_rekey(fresh, it);
}

bool cls_get_blob(cls_item *it, uint64_t *value)
{
    it = cls_follow(it);
    if (cls_kind_of(it) != CLS_BLOB)
        return false;
    *value = 0;
    std::memcpy(value, cls_payload(it), std::min<uint32_t>(8, cls_length_of(it)));
    return true;
}

void cls_value_out(double *number, const char **text, void *payload, int kind)
{
    if (!payload)
        return;
    if (kind == CLS_DOUBLE && number)
        std::memcpy(number, payload, sizeof *number);
    else if ((kind == CLS_STRING || kind == CLS_KEY || kind == CLS_BLOB) && text)
        *text = static_cast<const char *>(payload);
}

int cls_rekey(cls_item *source, cls_item *target)
{
    if (!source || !target || source == target)
        return 0;
    cls_item *f = cls_follow_quiet(target);
    if (!f) {
        // The chain ends in nothing: the last key of the chain takes the value.
        f = target;
        while (cls_kind_of(cls_key_target(f)) == CLS_KEY)
            f = cls_key_target(f);
        cls_set_key_target(f, source);
        ++source->rct;
        return 0;
    }
    if (f == source)
        return 0;
    const int sk = cls_kind_of(source);
    // A value held elsewhere that holds references of its own cannot have
    // its bytes copied without sharing them: it is referred to instead.
    const bool shares = source->rct > 0 &&
                        (sk == CLS_CLASS || sk == CLS_KEY || sk == CLS_ARRAY || sk == CLS_CLASSTYPE);
    if (cls_length_of(f) >= cls_length_of(source) && !shares) {
        int rc = release_contents(f);
        set_kind(f, sk);
        std::memcpy(cls_payload(f), cls_payload(source), cls_length_of(source));
        if (sk == CLS_STRING && cls_length_of(f) > cls_length_of(source))
            static_cast<char *>(cls_payload(f))[cls_length_of(source)] = '\0';
        if (source->rct <= 0)
            cls_free_item(source);
        return rc;
    }
    if (cls_length_of(f) >= 8) {
        // The old contents go before the item becomes a reference: an
        // instance's destructor runs and its arrays are released.
        int rc = release_contents(f);
        set_kind(f, CLS_KEY);
        cls_set_key_target(f, source);
        ++source->rct;
        return rc;
    }
    char msg[96];
    std::snprintf(msg, sizeof msg, "cls_rekey, target (%llx) too small for source (%llx)\n",
                  cls_identity(f), cls_identity(source));
    err_print(msg);
    interp.break_flag = 1;
    if (source->rct <= 0)
        cls_unlink(source);
    return 4050;
}

int cls_register_key(cls_item *it)
{
    if (!it)
        return 4010;
    char name[24];
    key_registration_name(name, sizeof name, cls_identity(it));
    if (!nobj_find_payload(name, CLS_KEY_NOBJ_KIND)) {
        void *p = nobj_alloc(name, CLS_KEY_NOBJ_KIND, 0, sizeof(cls_item *));
        if (!p)
            return 950;
        std::memcpy(p, &it, sizeof it);
    }
    it->header |= CLS_KEY_REGISTERED;
    return 0;
}

cls_item *cls_registered(unsigned long long identity)
{
    char name[24];
    key_registration_name(name, sizeof name, identity);
    void *p = nobj_find_payload(name, CLS_KEY_NOBJ_KIND);
    if (!p)
        return nullptr;
    cls_item *it = nullptr;
    std::memcpy(&it, p, sizeof it);
    return it;
}

std::string cls_key_text(const cls_item *it)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "__key(%llx)", cls_identity(it));
    return buf;
}

int cls_drop_global(const char *name_in, bool report)
{
    const char *name = name_in;
    cls_strip_global(&name);
    cls_item *it = cls_global(name);
    if (!it) {
        if (report)
            return err_report_with_prefix(name, 4012, true);
        return 4012;
    }
    // A class goes only when nothing counts it.
    if (cls_kind_of(it) == CLS_CLASSTYPE)
        return it->rct <= 0 ? cls_force_unlink(it) : 0;
    return cls_release(it);
}

void cls_free_all()
{
    // 1. Passes over the table heads, destructors running, raising the
    // count threshold while nothing goes.
    int64_t t = 0;
    for (;;) {
        int removed = 0;
        for (int b = 0; b < CLS_BUCKETS; ++b) {
            cls_item *head = cls.buckets[b];
            if (!head || cls_kind_of(head) == CLS_CLASSTYPE || head->rct > t)
                continue;
            head->rct = 0;
            cls_unlink(head);
            ++removed;
        }
        t = removed ? 0 : t + 1;
        if (t > 999999998)
            break;
        if (t > 10)
            t = 999999999;
    }
    // 2. and 3. What is left goes without destructors or releases.
    cls_item *it = cls.unnamed_head ? cls.unnamed_head->next : nullptr;
    while (it) {
        cls_item *next = it->next;
        mem_free(it);
        it = next;
    }
    mem_free(cls.unnamed_head);
    cls.unnamed_head = cls.unnamed_tail = nullptr;
    for (int b = 0; b < CLS_BUCKETS; ++b) {
        it = cls.buckets[b];
        while (it) {
            cls_item *next = it->next;
            mem_free(it);
            it = next;
        }
        cls.buckets[b] = nullptr;
    }
    // 4. No key text resolves any more.
    nobj_free_kind(CLS_KEY_NOBJ_KIND);
    // Nothing may refer to the freed items.
    if (cls.ret.state == 2)
        nobj_free_kind(CLS_RETURN_NOBJ_KIND);
    cls.ret = cls_return_slot{};
    cls.context = cls.context_classtype = nullptr;
    cls.holder = cls.container = cls.copy_source = cls.undo_list = cls.element_holder = nullptr;
    cls.index = cls.element_index = -1;
    cls.defining.clear();
    dying.clear();
    ++cls.generation;
    // 5.
    cls_table_clear();
}

int cls_table_clear()
{
    for (int b = 0; b < CLS_BUCKETS; ++b)
        cls.buckets[b] = nullptr;
    if (cls.unnamed_head && !cls.unnamed_head->next) {
        cls.unnamed_tail = cls.unnamed_head;
        return 0;
    }
    auto *s = static_cast<cls_item *>(mem_alloc(CLS_ITEM_HEAD));
    if (!s) {
        cls.unnamed_head = cls.unnamed_tail = nullptr;
        return -950;
    }
    std::memset(s, 0, CLS_ITEM_HEAD);
    cls.unnamed_head = cls.unnamed_tail = s;
    return 0;
}

int cls_system_init()
{
    cls.depth = 0;
    cls.logging = 0;
    cls.context = cls.context_classtype = nullptr;
    cls.undo_list = nullptr;
    cls.class_name[0] = '\0';
    return cls_table_clear();
}

void cls_release_level(int32_t saved_counter)
{
    // Names are gathered first: a release may run destructors that change
    // the table.
    std::vector<std::string> names;
    for (int b = 0; b < CLS_BUCKETS; ++b)
        for (cls_item *it = cls.buckets[b]; it; it = it->next)
            if (temp_name_is_newer(cls_name_of(it), saved_counter))
                names.push_back(cls_name_of(it));
    for (const auto &n : names)
        if (cls_global(n.c_str()))
            cls_drop_global(n.c_str(), false);
}

const char *cls_kind_name(int kind)
{
    static const char *const names[] = {"",          "double",  "string",    "class",    "code",
                                        "key",       "array",   "classtype", "attribute", "context",
                                        "arraynode", "encoding", "tmpstring", "blob"};
    if (kind < 1 || kind > 13)
        return "";
    return names[kind];
}

int cls_type_keyword(int *kind, const char *word)
{
    static const struct {
        const char *word;
        int kind;
    } words[] = {{"double", 1}, {"number", 1}, {"string", 2}, {"class", 3}, {"code", 4}, {"array", 6}};
    for (const auto &w : words)
        if (std::strcmp(word, w.word) == 0) {
            *kind = w.kind;
            return 0;
        }
    *kind = 0;
    return 198;
}

cls_item *cls_save_tmpstring(const char *text)
{
    if (!text)
        text = "";
    cls_item *it = nullptr;
    size_t n = std::strlen(text) + 1;
    int rc = n > CLS_LENGTH_MAX ? 4052 : cls_alloc_item(CLS_TMPSTRING, nullptr, (uint32_t)n, text, &it);
    if (rc) {
        err_report(rc);
        return nullptr;
    }
    ++it->rct;
    return it;
}

int cls_restore_tmpstring(char *dest, size_t cap, cls_item *saved)
{
    if (!saved || cap == 0)
        return 0;
    const char *t = static_cast<const char *>(cls_payload(saved));
    size_t n = std::min(std::strlen(t), cap - 1);
    std::memmove(dest, t, n);
    dest[n] = '\0';
    return cls_release(saved);
}
