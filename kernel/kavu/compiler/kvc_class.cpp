// Class definitions compiled into class-definition code.
#include "kernel/kavu/compiler/kvc_class.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/compiler/kvc_define.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/compiler/kvc_types.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/disp.h"

namespace {

// Bounds the typed list and the pending name list separately, so a definition may hold up to 400
// entries in each. Inherited members that are copied in count as well.
constexpr int32_t KVC_CLASS_WORKLIST_MAX = 400;
constexpr int32_t KVC_CLASS_FUNCS_MAX = 500;
// Ends the walks up the ancestors even when the parent names form a loop, for example A naming B
// and B naming A.
constexpr int KVC_CLASS_CHAIN_MAX = 500;
constexpr uint8_t LEVEL_ERROR = 3;

// These values are stored in the records of compiled classes, so renumbering them would change
// what existing compiled definitions mean.
enum : int32_t { ACC_PUBLIC = 1, ACC_PROTECTED = 2, ACC_PRIVATE = 3 };
// The first word of every record after the header. Variables take 5 words (kind, access, final,
// type, name) and statics add a two-word slot. Functions take 9: kind, final, static, access,
// type, name, a zero and a two-word slot. Virtual functions have generation and final in words 1
// and 2 instead. Types take 6 (kind, element, organisation, function flag, pointer target, name),
// and names have a word count followed by the text.
enum : int32_t { REC_VAR = 0, REC_STATIC = 1, REC_FUNC = 2, REC_VIRT = 3, REC_TYPE = 4, REC_NAME = 5, REC_END = 30 };

// One declared name as parsed. For a function the type already carries the function flag, so it
// differs from the type of a variable declared on the same line.
struct class_member {
    std::string name;
    int type = 0;
    bool fn = false, virt = false, stat = false, fin = false;
    int32_t access = ACC_PUBLIC;
};

// The work of one class definition.
struct class_build {
    // Kept in declaration order, which becomes the record order within each section.
    std::vector<class_member> members;
    // An entry's place in this list fixes where its type record will lie, so entries are only ever
    // appended.
    std::vector<int> types;                                // the definition's type list (type-table indexes)
    // Words that must receive a type record's position. The types are laid out after all members,
    // so the position isn't known when the word is emitted.
    std::vector<std::pair<int32_t, int>> typed;            // (position, type number)
    // Words that must receive the position of a text. Until the names are written, this list is
    // also the only place that tells which name a record has.
    std::vector<std::pair<int32_t, std::string>> pending;  // (position, name text)
};

bool failed() { return kvc_ctl.failed != 0; }

const int32_t *code_of(const KavuValue *def) { return static_cast<const int32_t *>(def->data); }

// An index outside the definition reads as 0. A bad count then means no records, and a bad
// reference means no text, so callers need no bounds check of their own.
int32_t word_at(const KavuValue *def, int64_t i)
{
    return i >= 0 && i < def->rows ? code_of(def)[i] : 0;
}

// The parent's definition of def, null when it has none or it is missing.
const KavuValue *parent_of(const KavuValue *def)
{
    // A stored reference points past the header, so 0 can stand for a class without a parent.
    if (word_at(def, KCD_PARENT) == 0) return nullptr;
    const std::string name = kvc_classdef_text(def, word_at(def, KCD_PARENT));
    // The parent is looked up by name at each call and may be loaded by it, so walking up a chain
    // can bring definitions into memory.
    KavuValue *p = kv_find_or_load(kv_scope(), name.c_str(), nullptr);
    return kvc_is_classdef(p) ? p : nullptr;
}

// Gives the place of type t in the definition's list, adding it when new. On a full list it raises
// the error and returns 0, which is also a valid place, so callers have to look at the failed
// flag.
int type_number(class_build &b, int t)
{
    for (size_t i = 0; i < b.types.size(); ++i)
        if (b.types[i] == t) return static_cast<int>(i);
    if (b.types.size() >= KVC_TYPE_MAX) {
        kvc_fail("no room to add more types");
        return 0;
    }
    b.types.push_back(t);
    return static_cast<int>(b.types.size()) - 1;
}

// The compiler type of the type record at position p of a definition.
int import_type(const KavuValue *def, int32_t p, int depth)
{
    const int32_t *w = code_of(def);
    // A position that isn't a whole type record, or a pointer chain more than 50 deep, yields a
    // transmorphic matrix instead of an error. The depth limit also ends a record chain that
    // points back to itself.
    if (p < KCD_HEADER || p + 6 > def->rows || w[p] != REC_TYPE || depth > 50)
        return kvc_type_find(KE_TRANS, KO_MATRIX, 0);
    const int8_t el = static_cast<int8_t>(w[p + 1]);
    const uint8_t org = static_cast<uint8_t>(w[p + 2]);
    const uint8_t fn = static_cast<uint8_t>(w[p + 3]);
    if (el == KE_POINTER) {
        // A target word of 0 marks a pointer with no stated target, which is taken as a pointer to
        // a transmorphic matrix.
        const int target = w[p + 4] ? import_type(def, w[p + 4], depth + 1) : kvc_type_find(KE_TRANS, KO_MATRIX, 0);
        return kvc_type_pointer(org, fn, target);
    }
    if (el == KE_STRUCT || el == KE_CLASS) return kvc_type_named(el, kvc_classdef_text(def, w[p + 5]), org, fn);
    return kvc_type_find(el, org, fn);
}

// Finds the type that equals t except for its function flag, which is set. Table entries are
// shared, so the flag must not be changed in place: in "real scalar x, f()" both members start
// from the same entry.
int with_function_flag(int t)
{
    const kvc_type x = kvc_tab.types[static_cast<size_t>(t)];
    if (x.el == KE_POINTER) return kvc_type_pointer(x.org, 1, x.target);
    if (!x.name.empty()) return kvc_type_named(x.el, x.name, x.org, 1);
    return kvc_type_find(x.el, x.org, 1);
}

// Compares by structure, following pointer targets one level at a time, so two different table
// indexes can still match. A missing target matches only another missing target, and a chain still
// undecided after 60 levels counts as different.
bool types_match(int a, int b)
{
    for (int depth = 0; depth < 60; ++depth) {
        if (a == b) return true;
        if (a < 0 || b < 0) return false;
        const kvc_type &x = kvc_tab.types[static_cast<size_t>(a)], &y = kvc_tab.types[static_cast<size_t>(b)];
        if (x.el != y.el || x.org != y.org || x.fn != y.fn || x.name != y.name) return false;
        if (x.el != KE_POINTER) return true;
        a = x.target;
        b = y.target;
    }
    return false;
}

// Notes that the word at pos must later hold the position of t's record. The type joins the list
// now, but the word itself stays 0 until build_code has laid out the types.
void add_typed(class_build &b, int32_t pos, int t)
{
    if (b.typed.size() >= KVC_CLASS_WORKLIST_MAX) {
        kvc_fail("class definition too large: more than 400 typed members");
        return;
    }
    b.typed.push_back({pos, type_number(b, t)});
}

// Notes that the word at pos must later hold the position of this text. Equal texts may be queued
// many times, since build_code stores each only once.
void add_name(class_build &b, int32_t pos, const std::string &text)
{
    if (b.pending.size() >= KVC_CLASS_WORKLIST_MAX) {
        kvc_fail("class definition too large: more than 400 names");
        return;
    }
    b.pending.push_back({pos, text});
}

// A reference into the growing code buffer. Use it within one statement and don't hold it across
// kvc_emit, which may move the words.
int32_t &word(int32_t i) { return kvc_code.words[static_cast<size_t>(i)]; }

// Searches the records of kind `kind` (count at word cw, first at word
// fw, each `len` words) of def for the name; the record's position or 0.
int32_t find_record(const KavuValue *def, int32_t cw, int32_t fw, int32_t len, const std::string &name)
{
    const int32_t n = word_at(def, cw), first = word_at(def, fw);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = first + i * len;
        if (p < KCD_HEADER || p + len > def->rows) return 0;
        // The name reference is word 5 in the 9-word function records and word 4 in variable and
        // static records, so the record length is enough to choose it.
        const int32_t ref = code_of(def)[p + (len == 9 ? 5 : 4)];
        if (kvc_classdef_text(def, ref) == name) return p;
    }
    return 0;
}

// One member line: attributes in any order, then names, to the end of
// the line or ';'. Access labels set the default access.
void member_line(class_build &b, int32_t *default_access)
{
    if (kvc_lex.code == KW_PRAGMA) {
        while (kvc_lex.code != KT_EOL && !failed()) kvc_advance();
        return;
    }
    const int c = kvc_lex.code;
    // An access word is a label only when a colon follows. "private:" changes the default for
    // later lines, while "private real scalar x" affects that declaration alone. After a label the
    // caller comes back for whatever else is on the line.
    if ((c == KW_PUBLIC || c == KW_PROTECTED || c == KW_PRIVATE) && kvc_peek_token() == ':') {
        *default_access = c == KW_PUBLIC ? ACC_PUBLIC : c == KW_PROTECTED ? ACC_PROTECTED : ACC_PRIVATE;
        kvc_advance();
        kvc_advance();
        return;
    }
    class_member proto;
    proto.access = *default_access;
    bool typed = false, virt = false, stat = false, acc = false, fin = false, any = false;
    int type = kvc_type_find(KE_TRANS, KO_MATRIX, 0);
    // Each kind of attribute has its own flag, so order is free but a repeat is an error. For
    // example, "static real scalar" and "real scalar static" are equal, while "public private"
    // fails because both share the access flag.
    for (;;) {
        const int k = kvc_lex.code;
        bool *seen = nullptr;
        if (kvc_is_type_word(k))
            seen = &typed;
        else if (k == KW_VIRTUAL)
            seen = &virt;
        else if (k == KW_STATIC)
            seen = &stat;
        else if (k == KW_PUBLIC || k == KW_PROTECTED || k == KW_PRIVATE)
            seen = &acc;
        else if (k == KT_NAME && kvc_lex.text == "final" && kvc_peek_token() != '(')
            seen = &fin;
        if (!seen) break;
        if (*seen) {
            kvc_fail((kvc_lex.text + " repeated in member declaration").c_str());
            return;
        }
        *seen = true;
        any = true;
        if (seen == &typed) {
            // Reads the whole type and leaves the lexer on the token after it, so this branch must
            // not reach the advance at the end of the loop.
            type = kvc_type_name();
            if (failed()) return;
            continue;
        }
        if (seen == &acc) proto.access = k == KW_PUBLIC ? ACC_PUBLIC : k == KW_PROTECTED ? ACC_PROTECTED : ACC_PRIVATE;
        kvc_advance();
    }
    // A bare name is refused, but any one attribute is enough: "static x" declares a transmorphic
    // matrix.
    if (!any) {
        kvc_fail("type declaration required");
        return;
    }
    proto.virt = virt;
    proto.stat = stat;
    proto.fin = fin;
    for (;;) {
        // "new" arrives as a keyword token, so it has to be let through here to be usable as a
        // member name.
        if (kvc_lex.code != KW_NEW && !kvc_expect(KT_NAME)) return;
        class_member m = proto;
        m.name = kvc_lex.text;
        m.type = type;
        kvc_advance();
        if (kvc_lex.code == '(') {
            kvc_advance();
            if (!kvc_expect(')')) return;
            kvc_advance();
            m.fn = true;
            // The flag goes on this member's type only. The shared type stays as it was, so later
            // names on the line can still be variables.
            m.type = with_function_flag(type);
        }
        if (m.virt && !m.fn) {
            kvc_fail(("virtual member " + m.name + " must be a function").c_str());
            return;
        }
        if (m.fn && m.virt && m.stat) {
            kvc_fail("virtual functions may not be static");
            return;
        }
        if (m.fn && (m.name == "new" || m.name == "destroy")) {
            const char *why = nullptr;
            // The two special functions have to be void and neither virtual, static nor final. The
            // first rule broken, in this order, gives the message.
            if (kvc_tab.types[static_cast<size_t>(m.type)].org != KO_VOID)
                why = "() must be void";
            else if (m.virt)
                why = "() may not be virtual";
            else if (m.stat)
                why = "() may not be static";
            else if (m.fin)
                why = "() may not be final";
            if (why) {
                kvc_fail((m.name + why).c_str());
                return;
            }
        }
        // Variables, statics and functions share one set of names within a class. Inherited names
        // aren't compared here; build_code handles those.
        for (const class_member &o : b.members) {
            if (o.name == m.name) {
                kvc_fail((m.name + " already declared in class").c_str());
                return;
            }
        }
        b.members.push_back(m);
        if (kvc_lex.code == ',') {
            kvc_advance();
            continue;
        }
        if (kvc_lex.code == ';') {
            kvc_advance();
            return;
        }
        // The closing brace may follow the last member directly. It is left for
        // kvc_class_definition, which ends the body on it.
        if (kvc_lex.code == KT_EOL || kvc_lex.code == '}') return;
        kvc_expect(KT_EOL);
        return;
    }
}

// True (after the message) when an ancestor of parent, parent included,
// holds a final record of that name among the records selected.
bool final_in_chain(const KavuValue *parent, int32_t cw, int32_t fw, int32_t len, int32_t final_word,
                    const std::string &name)
{
    int depth = 0;
    for (const KavuValue *a = parent; a && depth < KVC_CLASS_CHAIN_MAX; a = parent_of(a), ++depth) {
        const int32_t p = find_record(a, cw, fw, len, name);
        if (p && code_of(a)[p + final_word]) return true;
    }
    return false;
}

// Writes a variable or static record with its type and name words still 0 and queues both to be
// filled in. A static has two more zero words for its slot.
void emit_var_record(class_build &b, int32_t kind, int32_t access, int32_t fin, int type, const std::string &name)
{
    const int32_t at = kvc_pos();
    kvc_emit(kind);
    kvc_emit(access);
    kvc_emit(fin);
    kvc_emit(0);
    kvc_emit(0);
    if (kind == REC_STATIC) {
        kvc_emit(0);
        kvc_emit(0);
    }
    // After a failed emit the record may be incomplete, so its positions must not be queued for a
    // later write.
    if (failed()) return;
    add_typed(b, at + 3, type);
    add_name(b, at + 4, name);
}

// Writes a 9-word record. For an ordinary function w1 is the final flag and w2 the static flag;
// for a virtual one w1 is the generation (0 own, -1 from the parent, and so on) and w2 the final
// flag.
void emit_fn_record(class_build &b, int32_t kind, int32_t w1, int32_t w2, int32_t access, int type,
                    const std::string &name)
{
    const int32_t at = kvc_pos();
    kvc_emit(kind);
    kvc_emit(w1);
    kvc_emit(w2);
    kvc_emit(access);
    for (int i = 0; i < 5; ++i) kvc_emit(0);
    if (failed()) return;
    add_typed(b, at + 4, type);
    add_name(b, at + 5, name);
}

// Lays out header, variables, statics, functions, virtual functions, types, names and the end
// mark, in that order. Types follow the members because these decide which types are needed, and
// names come last because type records queue names too. Header words are addressed by absolute
// index, so the code buffer must be empty on entry.
void build_code(class_build &b, const std::string &cname, const KavuValue *parent)
{
    kvc_emit(KVC_STAMP);
    kvc_emit(interp.version > 900 ? interp.version : 900);
    kvc_emit(KVC_CLASSDEF_MARKER);
    for (int32_t i = 3; i < KCD_HEADER; ++i) kvc_emit(0);
    if (failed()) return;
    add_name(b, KCD_NAME, cname);

    // Variables: the parent's records first, then the own ones, then "&0".
    word(KCD_VARS) = kvc_pos();
    int32_t inherited = 0;
    if (parent) {
        add_name(b, KCD_PARENT, kvc_classdef_text(parent, word_at(parent, KCD_NAME)));
        word(KCD_PARENT_HASH) = word_at(parent, KCD_HASH);
        inherited = word_at(parent, KCD_NVARS);
        // The parent's table already holds its own ancestors' variables, so copying it once brings
        // in the whole chain. Keeping its order gives every inherited variable the same index here
        // as in the parent.
        for (int32_t i = 0; i < inherited && !failed(); ++i) {
            const int32_t p = word_at(parent, KCD_VARS) + 5 * i;
            emit_var_record(b, REC_VAR, word_at(parent, p + 1), word_at(parent, p + 2),
                            import_type(parent, word_at(parent, p + 3), 0),
                            kvc_classdef_text(parent, word_at(parent, p + 4)));
        }
    }
    word(KCD_INHERITED) = inherited;
    int32_t nvars = inherited;
    for (const class_member &m : b.members) {
        if (m.fn || m.stat || failed()) continue;
        // Redeclaring an inherited variable is allowed unless an ancestor made it final. The new
        // record is added and the inherited one stays.
        if (parent && final_in_chain(parent, KCD_NVARS, KCD_VARS, 5, 2, m.name)) {
            kvc_fail((m.name + ":  variable declared final may not be redefined").c_str());
            return;
        }
        emit_var_record(b, REC_VAR, m.access, m.fin, m.type, m.name);
        ++nvars;
    }
    // The class's own "&0" goes last, so its index is the count less 1. With a parent holding x
    // and a child adding y, the records are x, &0, y, &0: inherited is 2, the count 4 and the
    // child's slot 3.
    emit_var_record(b, REC_VAR, ACC_PRIVATE, 0, kvc_type_find(KE_CLASSDEF, KO_MATRIX, 0), "&0");
    if (failed()) return;
    word(KCD_NVARS) = nvars + 1;

    // Static variables.
    word(KCD_STATICS) = kvc_pos();
    int32_t nstatic = 0;
    for (const class_member &m : b.members) {
        if (m.fn || !m.stat || failed()) continue;
        if (parent && final_in_chain(parent, KCD_NSTATIC, KCD_STATICS, 7, 2, m.name)) {
            kvc_fail((m.name + ":  static variable declared final may not be redefined").c_str());
            return;
        }
        emit_var_record(b, REC_STATIC, m.access, m.fin, m.type, m.name);
        ++nstatic;
    }
    word(KCD_NSTATIC) = nstatic;

    // A function named like a virtual function of the parent is virtual.
    for (class_member &m : b.members)
        if (m.fn && !m.virt && parent && find_record(parent, KCD_NVIRT, KCD_VIRTS, 9, m.name)) m.virt = true;

    // Functions.
    word(KCD_FUNCS) = kvc_pos();
    int32_t nfuncs = 0;
    for (const class_member &m : b.members) {
        if (!m.fn || m.virt || failed()) continue;
        if (parent && (final_in_chain(parent, KCD_NFUNCS, KCD_FUNCS, 9, 1, m.name) ||
                       final_in_chain(parent, KCD_NVIRT, KCD_VIRTS, 9, 2, m.name))) {
            kvc_fail((m.name + "():  function declared final may not be modified").c_str());
            return;
        }
        // The header keeps the position of this record, so it must be taken before the record is
        // emitted.
        if (m.name == "new") word(KCD_NEW) = kvc_pos();
        if (m.name == "destroy") word(KCD_DESTROY) = kvc_pos();
        emit_fn_record(b, REC_FUNC, m.fin, m.stat, m.access, m.type, m.name);
        ++nfuncs;
    }
    word(KCD_NFUNCS) = nfuncs;

    // Virtual functions: the parent's one generation further back, then
    // the own ones (an override takes the inherited record's place).
    const int32_t first_virt = kvc_pos();
    word(KCD_VIRTS) = first_virt;
    int32_t nvirt = 0;
    // Runs parallel to the slots of the table. The type words of the new records are still 0 at
    // this point, so overrides are checked against this list.
    std::vector<int> virt_types;
    if (parent) {
        const int32_t pn = word_at(parent, KCD_NVIRT);
        for (int32_t i = 0; i < pn && !failed(); ++i) {
            const int32_t p = word_at(parent, KCD_VIRTS) + 9 * i;
            const int t = import_type(parent, word_at(parent, p + 4), 0);
            // Lowering the generation by 1 keeps the distance to the implementing class: a
            // function marked 0 in the grandparent is -1 in the parent and -2 here.
            emit_fn_record(b, REC_VIRT, word_at(parent, p + 1) - 1, word_at(parent, p + 2), word_at(parent, p + 3), t,
                           kvc_classdef_text(parent, word_at(parent, p + 5)));
            virt_types.push_back(t);
            ++nvirt;
        }
    }
    for (const class_member &m : b.members) {
        if (!m.fn || !m.virt || failed()) continue;
        int32_t at = 0;
        int32_t slot = -1;
        for (int32_t i = 0; i < nvirt; ++i) {
            const int32_t p = first_virt + 9 * i;
            // The name word of an inherited record isn't filled in yet, so the record is
            // recognised by the text queued for its word 5.
            for (const auto &pn : b.pending)
                if (pn.first == p + 5 && pn.second == m.name) at = p;
            if (at) {
                slot = i;
                break;
            }
        }
        if (at) {
            // An override must have the same type, because code compiled against the ancestor
            // relies on the type declared there.
            if (!types_match(virt_types[static_cast<size_t>(slot)], m.type)) {
                kvc_fail((m.name + "():  virtual function type mismatch").c_str());
                return;
            }
            if (word(at + 2)) {
                kvc_fail((m.name + "():  virtual function declared final may not be modified").c_str());
                return;
            }
            // The override takes over the inherited record, so a function keeps its slot number
            // throughout the descendants. Generation 0 now marks it as implemented by this class,
            // with its own final flag and access.
            word(at + 1) = 0;
            word(at + 2) = m.fin;
            word(at + 3) = m.access;
            continue;
        }
        emit_fn_record(b, REC_VIRT, 0, m.fin, m.access, m.type, m.name);
        virt_types.push_back(m.type);
        ++nvirt;
    }
    word(KCD_NVIRT) = nvirt;
    // Inherited virtual functions count towards the limit, so a class can reach it with few
    // functions of its own.
    if (nfuncs + nvirt > KVC_CLASS_FUNCS_MAX) {
        kvc_fail("too many class member functions");
        return;
    }
    if (failed()) return;

    // Types: pointer targets join the list, then the records are laid out.
    for (size_t i = 0; i < b.types.size() && !failed(); ++i) {
        const kvc_type &x = kvc_tab.types[static_cast<size_t>(b.types[i])];
        if (x.el == KE_POINTER && x.target >= 0) type_number(b, x.target);
    }
    if (failed()) return;
    const int32_t first_type = kvc_pos();
    word(KCD_TYPES) = first_type;
    for (size_t i = 0; i < b.types.size() && !failed(); ++i) {
        const kvc_type x = kvc_tab.types[static_cast<size_t>(b.types[i])];
        const int32_t at = kvc_pos();
        kvc_emit(REC_TYPE);
        kvc_emit(x.el);
        kvc_emit(x.org);
        kvc_emit(x.fn);
        // The target's position can be computed before its record exists, as records are 6 words
        // each in list order. With first_type 100, a target in place 2 lies at 112. The target is
        // already listed, so this call adds nothing.
        kvc_emit(x.el == KE_POINTER && x.target >= 0 ? first_type + 6 * type_number(b, x.target) : 0);
        kvc_emit(0);
        if (!x.name.empty() && !failed()) add_name(b, at + 5, x.name);
    }
    // The type records are now placed, so the queued member words can receive their positions.
    for (const auto &t : b.typed) word(t.first) = first_type + 6 * t.second;

    // Names, each text once.
    std::vector<std::pair<std::string, int32_t>> placed;
    for (const auto &p : b.pending) {
        if (failed()) return;
        int32_t ref = 0;
        for (const auto &q : placed)
            if (q.first == p.second) ref = q.second;
        if (!ref) {
            kvc_emit(REC_NAME);
            kvc_emit(kvc_name_words(p.second.size()));
            // The reference points at the text itself, past the record's kind and word count.
            ref = kvc_pos();
            // The extra byte is the terminating null, which kvc_classdef_text uses to find the end
            // of the text.
            kvc_emit_bytes(p.second.c_str(), p.second.size() + 1);
            placed.push_back({p.second, ref});
        }
        word(p.first) = ref;
    }
    kvc_emit(REC_END);
    if (failed()) return;
    // The hash runs from word 7 to the end, so the stamp, the version and the marker in the first
    // words don't affect it. It must come last, since any word filled in later would no longer
    // agree with it.
    const size_t from = 7, to = kvc_code.words.size();
    word(KCD_HASH) = static_cast<int32_t>(
        kvc_oaat_hash(reinterpret_cast<const unsigned char *>(kvc_code.words.data() + from), (to - from) * 4));
}

}  // namespace

// The one-at-a-time hash, relying on unsigned wraparound; no bytes give 0. Its results are stored
// in compiled classes and in the code that uses them, so a change here would make old and new
// hashes disagree.
uint32_t kvc_oaat_hash(const unsigned char *bytes, size_t n)
{
    uint32_t h = 0;
    for (size_t i = 0; i < n; ++i) {
        h += bytes[i];
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

// Accepts null and any function value. Once it returns true there is at least one word beyond the
// header, so header words can be read directly. The marker is tested last because the earlier
// tests make that read valid.
bool kvc_is_classdef(const KavuValue *f)
{
    return f && kv_is_function(f) && f->cols == KE_CLASSDEF && f->rows > KCD_HEADER && f->data &&
           code_of(f)[KCD_MARKER] == KVC_CLASSDEF_MARKER;
}

// Returns an empty string for a null definition or a reference into the header or past the end, so
// reference 0 gives no text. The search for the null stops at the end of the definition, at four
// bytes for each remaining word.
std::string kvc_classdef_text(const KavuValue *def, int32_t ref)
{
    if (!def || ref < KCD_HEADER || ref >= def->rows) return "";
    const char *s = reinterpret_cast<const char *>(code_of(def) + ref);
    return std::string(s, strnlen(s, static_cast<size_t>(def->rows - ref) * 4));
}

// May load the class. Both failures are raised as compile errors, so a caller that gets null only
// has to return.
KavuValue *kvc_class_find(const std::string &name)
{
    KavuValue *f = kv_find_or_load(kv_scope(), name.c_str(), nullptr);
    if (!f) {
        kvc_fail(("class " + name + " undefined").c_str());
        return nullptr;
    }
    if (!kvc_is_classdef(f)) {
        kvc_fail(("function " + name + "() is not a class").c_str());
        return nullptr;
    }
    return f;
}

// The quiet form of kvc_class_find: it may load the definition but raises no error when the name
// is unknown or isn't a class.
bool kvc_is_class(const std::string &name)
{
    return kvc_is_classdef(kv_find_or_load(kv_scope(), name.c_str(), nullptr));
}

// A class counts as derived from itself, even when it has no definition yet. Otherwise the class
// must already be in memory, while its ancestors may be loaded on the way up.
bool kvc_class_derives(const std::string &cls, const std::string &ancestor)
{
    if (cls == ancestor) return true;
    const KavuValue *def = kv_find_function(kv_scope(), cls.c_str(), nullptr);
    if (!kvc_is_classdef(def)) return false;
    int depth = 0;
    for (const KavuValue *a = parent_of(def); a && depth < KVC_CLASS_CHAIN_MAX; a = parent_of(a), ++depth)
        if (kvc_classdef_text(a, word_at(a, KCD_NAME)) == ancestor) return true;
    return false;
}

bool kvc_class_definition_starts()
{
    if (kvc_lex.code != KW_CLASS) return false;
    // The lookahead consumes tokens, so the whole lexer state is saved and put back. "class A
    // extends B" is a definition because the fourth token isn't "(", while "class A f()" declares
    // a function returning A.
    const kvc_lex_state saved = kvc_lex;
    kvc_advance();
    bool yes = false;
    if (kvc_lex.code == KT_NAME) {
        kvc_advance();
        yes = kvc_lex.code == KT_EOL || kvc_lex.code == '{';
        // class NAME WORD ... is a definition unless WORD names a
        // function returning the class (class NAME f( ...).
        if (kvc_lex.code == KT_NAME) {
            kvc_advance();
            yes = kvc_lex.code != '(';
        }
    }
    kvc_lex = saved;
    return yes;
}

// Expects the lexer on the word class, as kvc_class_definition_starts leaves it. It parses the
// whole body into the member list before emitting anything, because build_code goes over the
// members several times, once for each section.
void kvc_class_definition()
{
    kvc_advance();  // class
    const std::string cname = kvc_lex.text;
    if (!kvc_check_new_name(cname)) return;
    kvc_hdr.name = cname;
    kvc_hdr.ret_type = kvc_type_find(KE_CLASSDEF, KO_SCALAR, 1);
    kvc_advance();
    const KavuValue *parent = nullptr;
    if (kvc_lex.code == KT_NAME && kvc_lex.text == "extends") {
        kvc_advance();
        if (!kvc_expect(KT_NAME)) return;
        parent = kvc_class_find(kvc_lex.text);
        if (!parent) return;
        kvc_advance();
    } else if (kvc_lex.code != KT_EOL && kvc_lex.code != '{') {
        kvc_fail((kvc_lex.text + " found where nothing or extends expected").c_str());
        return;
    }
    if (kvc_lex.code == KT_EOL) kvc_need_line();
    if (!kvc_expect('{')) return;
    kvc_advance();
    class_build b;
    // Lives across the lines of the body, so an access label holds until the next one; members
    // before any label are public.
    int32_t access = ACC_PUBLIC;
    for (;;) {
        // Checked on every turn, since member_line and kvc_need_line report failure only through
        // this flag.
        if (failed()) return;
        if (kvc_lex.code == KT_EOL) {
            kvc_need_line();
            continue;
        }
        if (kvc_lex.code == '}') {
            kvc_advance();
            break;
        }
        member_line(b, &access);
    }
    if (!kvc_expect(KT_EOL)) return;
    build_code(b, cname, parent);
}

// Reverses the byte order of a definition in place and returns true on failure, false on success.
// Kinds and counts are read before they are reversed, so the input must be in this machine's
// order. A failure midway leaves the part already passed reversed.
bool classdefrevbytes(int32_t *code, size_t n)
{
    auto rev = [&](size_t i) { code[i] = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(code[i]))); };
    // A slot is one 8-byte value, so its two words are reversed and also exchanged: 0x01020304,
    // 0x05060708 becomes 0x08070605, 0x04030201.
    auto rev_slot = [&](size_t i) {
        const uint32_t a = static_cast<uint32_t>(code[i]), b = static_cast<uint32_t>(code[i + 1]);
        code[i] = static_cast<int32_t>(__builtin_bswap32(b));
        code[i + 1] = static_cast<int32_t>(__builtin_bswap32(a));
    };
    auto fail = [](const char *text) {
        disp_text_at(LEVEL_ERROR, std::string(text) + "\n");
        return true;
    };
    if (n < static_cast<size_t>(KCD_HEADER) + 1) return fail("classdefrevbytes: error 2");
    // Words 0 to 20 of the header are single values, and words 21 and 22 form one slot.
    for (size_t i = 0; i <= 20; ++i) rev(i);
    rev_slot(21);
    size_t i = KCD_HEADER;
    while (i < n) {
        const int32_t kind = code[i];
        size_t len = 0;
        switch (kind) {
        case REC_VAR: len = 5; break;
        case REC_STATIC: len = 7; break;
        case REC_FUNC: case REC_VIRT: len = 9; break;
        case REC_TYPE: len = 6; break;
        case REC_NAME: {
            if (i + 2 > n) return fail("classdefrevbytes: error 2");
            const int32_t words = code[i + 1];
            // Comparing with the words that remain avoids adding an untrusted count to i, which
            // could run past the end.
            if (words < 0 || static_cast<size_t>(words) > n - i - 2) return fail("classdefrevbytes: error 2");
            rev(i);
            rev(i + 1);
            // The text is skipped unreversed, because characters are single bytes and have no byte
            // order.
            i += 2 + static_cast<size_t>(words);
            continue;
        }
        case REC_END:
            rev(i);
            // The end mark must be the very last word, and running out of words without meeting it
            // is an error too.
            if (i + 1 != n) return fail("classdefrevbytes: error 1");
            return false;
        default: return fail("classdefrevbytes: error 2");
        }
        if (len > n - i) return fail("classdefrevbytes: error 2");
        // The number of leading single words; static and function records end in a slot that needs
        // the 8-byte reversal.
        const size_t plain = kind == REC_STATIC ? 5 : kind == REC_FUNC || kind == REC_VIRT ? 7 : len;
        for (size_t k = 0; k < plain; ++k) rev(i + k);
        if (plain < len) rev_slot(i + plain);
        i += len;
    }
    return fail("classdefrevbytes: error 2");
}

namespace {

// Whether a record of access acc at record index i (variables) of def is
// visible: public always; in member context protected too, and anything
// of the class's own.
bool visible(int32_t acc, bool member, bool own)
{
    // From outside the class only public records show. In member context an inherited private
    // record stays hidden, while a private one of the class itself is visible.
    return acc == ACC_PUBLIC || (member && (acc == ACC_PROTECTED || own));
}

}  // namespace

bool kvc_class_var_lookup(kvc_class_var *out, bool quiet, const std::string &cls, const std::string &name, bool member)
{
    const KavuValue *def = kvc_class_find(cls);
    if (!def) return false;
    bool found = false;
    int32_t var_level = 0;
    const int32_t nv = word_at(def, KCD_NVARS), fv = word_at(def, KCD_VARS);
    // Searches from the end, so the class's own variable is found before an inherited one of the
    // same name.
    for (int32_t i = nv - 1; i >= 0; --i) {
        const int32_t p = fv + 5 * i;
        if (p < KCD_HEADER || p + 5 > def->rows) break;
        // Records at or above the inherited count belong to this class, which is what makes
        // private ones visible.
        if (!visible(code_of(def)[p + 1], member, i >= word_at(def, KCD_INHERITED)) ||
            kvc_classdef_text(def, code_of(def)[p + 4]) != name)
            continue;
        found = true;
        out->is_static = false;
        out->index = i;
        out->type = import_type(def, code_of(def)[p + 3], 0);
        // How many generations back the variable's class lies.
        const KavuValue *a = def;
        // With 2 inherited variables, index 0 isn't the class's own, so the walk moves to the
        // parent and the level becomes -1. It stops at the class where the index is no longer
        // below the inherited count.
        for (int depth = 0; a && i < word_at(a, KCD_INHERITED) && depth < KVC_CLASS_CHAIN_MAX; ++depth) {
            a = parent_of(a);
            --var_level;
        }
        break;
    }
    int depth = 0;
    for (const KavuValue *a = def; a && depth < KVC_CLASS_CHAIN_MAX; a = parent_of(a), ++depth) {
        const int32_t p = find_record(a, KCD_NSTATIC, KCD_STATICS, 7, name);
        if (!p || !visible(code_of(a)[p + 1], member, depth == 0)) continue;
        // One class can't declare a variable and a static of the same name, so equal levels mean
        // an inconsistent definition.
        if (found && -depth == var_level) {
            kvc_fail("classvarlookup sysfail 1");
            return false;
        }
        // The declaration nearer to the class wins. A static in the class itself (level 0) hides a
        // variable from the parent (level -1), but a static two levels up (-2) doesn't.
        if (!found || -depth > var_level) {
            found = true;
            out->is_static = true;
            out->position = p;
            out->level = -depth;
            out->type = import_type(a, code_of(a)[p + 3], 0);
        }
        break;
    }
    if (!found && !quiet) kvc_fail((name + " not found in class " + cls).c_str());
    return found;
}

bool kvc_class_emit_member(const std::string &cls, const std::string &name, int *type, bool member)
{
    kvc_class_var v;
    if (!kvc_class_var_lookup(&v, false, cls, name, member)) return false;
    *type = v.type;
    if (!v.is_static) {
        // An instance variable needs only its index, which inherited variables keep in every
        // descendant.
        kvc_emit(OP_MEMBER);
        kvc_emit(v.index);
        return !failed();
    }
    const KavuValue *def = kvc_class_find(cls);
    // Eight words: the opcode, three zeros, the index of the class's "&0", the level, the record's
    // position in the class that declares the static, and the hash of cls. The level and position
    // belong together, as the position is meaningless in any other class.
    kvc_emit(OP_CLASS_STATIC);
    kvc_emit(0);
    kvc_emit(0);
    kvc_emit(0);
    kvc_emit(word_at(def, KCD_NVARS) - 1);
    kvc_emit(v.level);
    kvc_emit(v.position);
    kvc_emit(word_at(def, KCD_HASH));
    return !failed();
}

namespace {

// The reverse of with_function_flag: turns the type of a member function into the type its call
// returns.
int without_function_flag(int t)
{
    const kvc_type x = kvc_tab.types[static_cast<size_t>(t)];
    if (x.el == KE_POINTER) return kvc_type_pointer(x.org, 0, x.target);
    if (!x.name.empty()) return kvc_type_named(x.el, x.name, x.org, 0);
    return kvc_type_find(x.el, x.org, 0);
}

}  // namespace

bool kvc_class_fn_lookup(kvc_class_fn *out, bool quiet, const std::string &cls, const std::string &name, bool member)
{
    const KavuValue *def = kvc_class_find(cls);
    if (!def) return false;
    // Virtual functions: the class's table holds the inherited ones too.
    const int32_t nv = word_at(def, KCD_NVIRT), fv = word_at(def, KCD_VIRTS);
    // Virtual functions are tried before ordinary ones. A hidden one is passed over, and the
    // search then goes on among the ordinary functions.
    for (int32_t i = nv - 1; i >= 0; --i) {
        const int32_t p = fv + 9 * i;
        if (p < KCD_HEADER || p + 9 > def->rows) break;
        const int32_t *w = code_of(def);
        if (kvc_classdef_text(def, w[p + 5]) != name || !visible(w[p + 3], member, w[p + 1] == 0)) continue;
        out->is_virtual = true;
        out->is_static = false;
        out->position = p;
        out->level = 0;
        // For a virtual function the holder is the class asked about, whichever ancestor
        // implements it. For an ordinary function it is the class that declares it.
        out->holder = cls;
        out->type = without_function_flag(import_type(def, w[p + 4], 0));
        return true;
    }
    int depth = 0;
    // Ordinary functions aren't copied into descendants, so each ancestor is searched in turn. A
    // private one in an ancestor is skipped, and a visible one further up can still be found.
    for (const KavuValue *a = def; a && depth < KVC_CLASS_CHAIN_MAX; a = parent_of(a), ++depth) {
        const int32_t p = find_record(a, KCD_NFUNCS, KCD_FUNCS, 9, name);
        if (!p || !visible(code_of(a)[p + 3], member, depth == 0)) continue;
        out->is_virtual = false;
        out->is_static = code_of(a)[p + 2] != 0;
        out->position = p;
        out->level = -depth;
        out->holder = kvc_classdef_text(a, word_at(a, KCD_NAME));
        out->type = without_function_flag(import_type(a, code_of(a)[p + 4], 0));
        return true;
    }
    if (!quiet) kvc_fail(("function " + name + "() not declared in class " + cls).c_str());
    return false;
}

// Accepts only functions that the class declares itself, without looking at access. Unlike
// kvc_class_fn_lookup, it leaves the function flag set in the type.
bool kvc_class_own_function(const std::string &cls, const std::string &name, bool *is_static, int *type)
{
    const KavuValue *def = kvc_class_find(cls);
    if (!def) return false;
    if (const int32_t p = find_record(def, KCD_NFUNCS, KCD_FUNCS, 9, name)) {
        *is_static = code_of(def)[p + 2] != 0;
        *type = import_type(def, code_of(def)[p + 4], 0);
        return true;
    }
    const int32_t p = find_record(def, KCD_NVIRT, KCD_VIRTS, 9, name);
    // A generation other than 0 marks a virtual function implemented by an ancestor, which this
    // class may not define.
    if (p && code_of(def)[p + 1] == 0) {
        *is_static = false;
        *type = import_type(def, code_of(def)[p + 4], 0);
        return true;
    }
    kvc_fail(("function " + name + "() not declared in class " + cls).c_str());
    return false;
}

// The index of the class's own "&0", its last variable. It doesn't load the class and gives 0 when
// none is in memory; 0 is also the true slot of a class with no other variables.
int32_t kvc_class_slot(const std::string &cls)
{
    const KavuValue *def = kv_find_function(kv_scope(), cls.c_str(), nullptr);
    return kvc_is_classdef(def) ? word_at(def, KCD_NVARS) - 1 : 0;
}

// Looks only in memory and raises no error; 0 stands for a class that isn't there.
int32_t kvc_class_hash(const std::string &cls)
{
    const KavuValue *def = kv_find_function(kv_scope(), cls.c_str(), nullptr);
    return kvc_is_classdef(def) ? word_at(def, KCD_HASH) : 0;
}

// An empty string means either no parent or an unknown class; only the second raises an error.
std::string kvc_class_parent(const std::string &cls)
{
    const KavuValue *def = kvc_class_find(cls);
    if (!def) return "";
    return kvc_classdef_text(def, word_at(def, KCD_PARENT));
}

namespace {

// The member functions a class implements itself: its function records
// and its virtual-function records of level 0, in record order, with the
// compiled function of each (null when it is not defined).
bool own_functions(const KavuValue *def, std::vector<std::pair<std::string, KavuValue *>> *out)
{
    const std::string cls = kvc_classdef_text(def, word_at(def, KCD_NAME));
    for (const int t : {KCD_FUNCS, KCD_VIRTS}) {
        const int32_t n = word_at(def, t == KCD_FUNCS ? KCD_NFUNCS : KCD_NVIRT), first = word_at(def, t);
        for (int32_t i = 0; i < n; ++i) {
            // Computed in 64 bits so that a bad start or count can't overflow before the bounds
            // test rejects it.
            const int64_t p = static_cast<int64_t>(first) + 9 * i;
            if (p < KCD_HEADER || p + 9 > def->rows) return false;
            // Inherited virtual functions belong to the ancestor that implements them, so they
            // aren't listed for this class.
            if (t == KCD_VIRTS && code_of(def)[p + 1] != 0) continue;
            if (out->size() >= 500) return false;
            const std::string name = kvc_classdef_text(def, code_of(def)[p + 5]);
            // Looks in memory only and doesn't load, so a function that exists just in an object
            // file is listed with null.
            out->push_back({name, kv_find_function(kv_scope(), cls.c_str(), name.c_str())});
        }
    }
    return true;
}

}  // namespace

// Appends the functions in record order and stops with an error at the first one not defined. By
// then out may already hold those before it, so callers must not use the list after false.
bool kvc_class_bind_functions(const KavuValue *def, std::vector<KavuValue *> *out)
{
    std::vector<std::pair<std::string, KavuValue *>> fns;
    if (!own_functions(def, &fns)) return false;
    const std::string cls = kvc_classdef_text(def, word_at(def, KCD_NAME));
    for (const auto &f : fns) {
        if (!f.second) {
            kvc_fail((cls + "::" + f.first + " not implemented").c_str());
            return false;
        }
        out->push_back(f.second);
    }
    return true;
}

// Keeps undefined functions in the list with a null pointer, so each entry still corresponds to a
// declared member.
bool kvc_class_member_list(const KavuValue *def, std::vector<std::pair<std::string, KavuValue *>> *out)
{
    return own_functions(def, out);
}

// Leaves undefined functions out, so an entry's place in the result needn't match its place among
// the records.
bool kvc_class_collect_functions(const KavuValue *def, std::vector<KavuValue *> *out)
{
    std::vector<std::pair<std::string, KavuValue *>> fns;
    const bool ok = own_functions(def, &fns);
    if (!ok) return false;
    for (const auto &f : fns)
        if (f.second) out->push_back(f.second);
    return true;
}

// Raises no error, so it can be asked while a class is still being defined. A class without
// functions of its own counts as complete.
bool kvc_class_all_defined(const KavuValue *def)
{
    std::vector<std::pair<std::string, KavuValue *>> fns;
    own_functions(def, &fns);
    for (const auto &f : fns)
        if (!f.second) return false;
    return true;
}

// Prints one line for each missing function and doesn't set the failed flag, so the compile isn't
// stopped by it.
void kvc_class_report_undefined(const KavuValue *def)
{
    std::vector<std::pair<std::string, KavuValue *>> fns;
    own_functions(def, &fns);
    const std::string cls = kvc_classdef_text(def, word_at(def, KCD_NAME));
    for (const auto &f : fns)
        if (!f.second) disp_text_at(3, cls + "::" + f.first + "() declared but not defined\n");
}
