// Built-in programs of the style, grid and null classes.
#include "kernel/programs/cls/cls_style.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/programs/cls/cls_nested.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_return.h"
#include "kernel/programs/cls/cls_value.h"

namespace {

// Blank and the punctuation that ends a creator keyword.
const char SEP_STYLE_NAME[] = " \"'`~:;,<>/?!@|#$%^&*()-+=[]{}";

// The notes printed by these helpers only inform the user. The routines that print them go on to
// return 0, or -1 for a named style that was not found, so a missing style by itself never stops
// the command with an error.
void note(const std::string &kmcl)
{
    disp_kmcl_at(4, kmcl);
}

void note_cannot_create(const std::string &c)
{
    note("{p 0 4 2}{txt}(note:  could not create style for class \n" + c + " in the current scheme)\n{p_end}\n");
}

void note_named_missing(const std::string &name, const std::string &c)
{
    note("{p 0 4 2}{txt}(note:  named style\n" + name + " not found in class\n" + c +
         ",  default attributes used)\n{p_end}\n");
}

void note_index_missing(int i, const std::string &c)
{
    note("{p 0 4 2}{txt}(note:  _restyle could not find style indexed \n" + std::to_string(i) +
         " in the current scheme for class\n" + c + ")\n{p_end}\n");
}

void note_no_source()
{
    disp_text_at(4, "(note:  in style._restyle source class not specified or found.)\n");
}

cls_item *current()
{
    return cls.context;
}

std::string current_class()
{
    return cls_class_name_of(current());
}

// The curscm setting is parsed as a key on each call rather than cached, so a changed scheme takes
// effect at the next lookup. The result is null when the text is not a valid key, and callers must
// check for that or pass it only to calls that accept it.
cls_item *scheme_object()
{
    cls_item *s = nullptr;
    if (cls_parse_key(&s, setv.curscm.c_str()) != 0)
        return nullptr;
    return cls_follow_quiet(s);
}

// Runs a member program of an object with its argument line.
int run_with(cls_item *object, const char *program, const std::string &args)
{
    // The global parse context is about to point into a local buffer, so the guard is set up
    // before the line is replaced. The program gets its own writable copy of the arguments, and
    // that copy ends with this call: nothing may keep a pointer into it afterwards.
    cls_line_guard guard;
    std::string line = args;
    parse_ctx_point(&interp.parse, &line[0]);
    return cls_run_member_program(program, object);
}

// Resolves a reference relative to the current object, then globally (key
// texts globally only); nothing unless resolved fully.
cls_item *resolve_here(const std::string &ref)
{
    if (ref.compare(0, 6, "__key(") != 0 && current()) {
        cls_item *it = current();
        const char *rest = nullptr;
        cls_find_member(ref.c_str(), nullptr, nullptr, &it, &rest);
        // A relative match counts only when the whole reference was used up. If a.b is found but
        // .c is left over, the partial match is dropped and the full text is tried globally.
        if (it && !*rest)
            return it;
    }
    return cls_find_simple(ref.c_str());
}

std::string token(parse_ctx *pc)
{
    return tok_next(pc, CLS_SEP_MEMBER);
}

// The scheme's per-class entry with its _styles and _refs arrays, created
// on first use.
bool scheme_lists(const std::string &c, cls_item **styles, cls_item **refs)
{
    // The entry sits in the scheme object under the class name. Its two arrays run in parallel:
    // position k of _styles holds a style name and position k of _refs holds the record with that
    // style's attributes.
    cls_item *scheme = scheme_object();
    if (cls_kind_of(scheme) != CLS_CLASS)
        return false;
    cls_item *entry = cls_follow_quiet(cls_member(scheme, c.c_str()));
    if (!entry) {
        if (cls_add_object_member_null(scheme, c.c_str(), &entry) != 0)
            return false;
    }
    if (cls_kind_of(entry) != CLS_CLASS)
        return false;
    // The outputs are filled one after the other, so a failure on _refs can leave the first output
    // already set. Callers may use the two pointers only when the result is true.
    for (int k = 0; k < 2; ++k) {
        const char *name = k == 0 ? "_styles" : "_refs";
        cls_item *a = cls_follow_quiet(cls_member(entry, name));
        if (!a) {
            if (cls_add_array_member(entry, name) != 0)
                return false;
            // Adding the array does not hand back the new item, so it is looked up again before
            // its kind is checked.
            a = cls_follow_quiet(cls_member(entry, name));
        }
        if (cls_kind_of(a) != CLS_ARRAY)
            return false;
        *(k == 0 ? styles : refs) = a;
    }
    return true;
}

}  // namespace

// The entry point for a style name typed by a user or a program. The value left by _unabbrev is
// cleared before style_apply runs, because style_apply reads the same pending slot to learn the
// scheme's default.
int style_set_by_name(const std::string &name)
{
    // 1. The object's own _unabbrev (or the built-in one) expands the name.
    const std::string text = "_unabbrev " + name;
    std::string result = cls_macro_expand(text.c_str());
    result = text_trim(result, TEXT_BLANKS_TABS);
    // 2. and 3.
    if (result.empty()) {
        cls_clear_return();
        return 0;
    }
    cls_clear_return();
    const int rc = style_apply(result);
    // 4. A style that is not found falls back to the scheme's default.
    if (rc == -1) {
        // The retry passes exactly "scheme", which fails this test the next time round, so the
        // fallback happens at most once from here and cannot recurse without end.
        if (text_trim(name, TEXT_BLANKS_TABS) != "scheme")
            return style_set_by_name("scheme");
    }
    return 0;
}

// Finds out which named style is meant and hands it to style_find_named. A name that starts with
// the word scheme is first put to the scheme's own style program; other names go straight to the
// lookup. The result -1 means not found and lets style_set_by_name fall back.
int style_apply(const std::string &name_in)
{
    std::string name = name_in;
    // 1. and 2.
    const std::string c = current_class();
    if (c.empty())
        return 0;
    std::string question = c;
    // An object with a nonempty proxy text asks the scheme under that class name instead of its
    // own. Only the question changes: the lists searched later are still those of the object's
    // real class.
    if (cls_item *proxy = cls_follow_quiet(cls_member(current(), "proxy"))) {
        const char *t = cls_get_string(proxy);
        if (t && *t)
            question = t;
    }
    // 3.
    cls_item *styles = nullptr, *refs = nullptr;
    // The generation is noted before programs of the object run. If it differs afterwards, the
    // class system was emptied and the item pointers held here must not be used.
    const uint64_t gen = cls.generation;
    if (!scheme_lists(c, &styles, &refs)) {
        note_cannot_create(c);
        return 0;
    }
    // 4.
    if (cls_array_count(styles) < 0) {
        const int rc = run_with(current(), "_populate_stylenames", "");
        if (rc > 0)
            return rc;
        if (gen != cls.generation || !scheme_lists(c, &styles, &refs))
            return 0;
    }
    // 5.
    std::string first;
    {
        std::string copy = name;
        parse_ctx pc{};
        parse_ctx_point(&pc, &copy[0]);
        // Only the first word decides the route, so "scheme" followed by more words also goes to
        // the scheme's program. The words are cut from a copy, which leaves the full name intact
        // for that program.
        first = tok_next(&pc, SEP_STYLE_NAME);
    }
    if (first != "scheme")
        return style_find_named(name, styles, refs);
    // 6. The scheme's own style program says which style is the default.
    cls_item *scheme = scheme_object();
    ret_clear();
    // The argument line is the class asked for and then the full name. For class linestyle and
    // name scheme it reads "linestyle scheme".
    const int rc = run_with(scheme, "style", question + " " + name);
    // 7.
    if (rc != 0 && rc != -1) {
        if (text_trim(name, TEXT_BLANKS_TABS) == "scheme")
            return rc;
        return style_set_by_name("scheme");
    }
    // 8.
    if (rc == 0 && cls.ret.state == 2 && cls.ret.text && cls.ret.text[0]) {
        // The text is copied before the slot is cleared, since clearing drops the storage it
        // points to.
        const std::string t = cls.ret.text;
        cls_clear_return();
        // The scheme's style program has run since the lists were fetched, so they are looked up
        // again before use.
        if (!scheme_lists(c, &styles, &refs))
            return 0;
        if (t.size() > name.size())
            return style_find_named(t, styles, refs);
        name = t;
        return style_find_named(name, styles, refs);
    }
    cls_clear_return();
    // 9.
    if (text_trim(name, TEXT_BLANKS_TABS) == "scheme")
        return 0;
    return style_set_by_name("scheme");
}

// Searches in a fixed order, the first hit winning: the object's own __STYLES list, the scheme's
// list, then a style object with that name. In the first two cases b is a zero-based position that
// also selects the record in refs.
int style_find_named(const std::string &name, cls_item *styles, cls_item *refs)
{
    const std::string c = current_class();
    int b = -1;
    // 1. The styles the object's program lists for the class.
    cls_item *all = cls_follow_quiet(cls_find_in_context("__STYLES"));
    if (cls_kind_of(all) == CLS_CLASS && !c.empty())
        b = cls_array_index_of_ref(cls_member(all, c.c_str()), name.c_str());
    // 2. The scheme's list.
    if (b < 0)
        b = cls_array_index_of(styles, name.c_str());
    // 3. A style object named directly.
    if (b < 0) {
        cls_item *obj = resolve_here(name);
        // A directly named style object has no position in the lists, so the object's Restyle
        // program does the work and styledex is not set here.
        if (obj && cls_isofclass(obj, "style"))
            return run_with(current(), "Restyle", name);
        note_named_missing(name, c);
        return -1;
    }
    // 4. A style record not read yet is read first.
    if (!cls_array_elem(refs, b)) {
        const uint64_t gen = cls.generation;
        // Class programs count styles from 1 while the arrays count from 0. A name found at b = 2
        // is passed as style 3, and style_restyle_index(3) then reads position 2 of _refs again,
        // now filled in by the program.
        const int rc = run_with(current(), "_read_style", name + " " + std::to_string(b + 1));
        if (rc > 0)
            return rc;
        if (gen != cls.generation)
            return 0;
    }
    // 5.
    return style_restyle_index(b + 1);
}

// Takes a one-based index. An index below 1, or one without a record, gives a note and 0, and the
// object keeps the attributes it has.
int style_restyle_index(int i)
{
    const std::string c = current_class();
    cls_item *scheme = scheme_object();
    cls_item *entry = scheme ? cls_follow_quiet(cls_member(scheme, c.c_str())) : nullptr;
    cls_item *refs = entry ? cls_follow_quiet(cls_member(entry, "_refs")) : nullptr;
    cls_item *record = cls_kind_of(refs) == CLS_ARRAY && i >= 1 ? cls_follow_quiet(cls_array_elem(refs, i - 1)) : nullptr;
    if (!record) {
        note_index_missing(i, c);
        return 0;
    }
    // The index is stored before the attributes are copied, and also when the record lists none.
    // style_prog_setting later reads it to tell which style the object has.
    cls_set_double(cls_member(current(), "styledex"), i);
    cls_item *attrs = cls_follow_quiet(cls_member(record, "dynamicmv"));
    if (cls_kind_of(attrs) != CLS_ARRAY)
        return 0;
    // The names are taken first: copying runs programs of the object.
    std::vector<std::string> names;
    // nels is the position of the last element, not a count, so the loop includes it: nels = 2
    // means three elements, 0 to 2.
    for (int k = 0; k <= cls_arr(attrs)->nels; ++k)
        if (cls_item *e = cls_array_elem(attrs, k))
            names.push_back(cls_name_of(e));
    const uint64_t gen = cls.generation;
    for (const auto &n : names) {
        // The first failing attribute ends the copy; those copied before it stay in the object.
        if (int rc = style_copy_attrib(record, n))
            return rc;
        if (gen != cls.generation)
            return 0;   // a program the copy ran emptied the class system
    }
    return 0;
}

// Sets one attribute of the current object from the source, adding the member if it is absent, and
// then lets the object react through _Set_Attrib. A source without the attribute is an error,
// 4012, while a null source gives only a note.
int style_copy_attrib(cls_item *source, const std::string &attribute)
{
    // 1. and 2.
    if (!source) {
        note_no_source();
        return 0;
    }
    // These two members belong to the object's own bookkeeping and must not be overwritten with
    // the values of the style record.
    if (attribute == "styledex" || attribute == "from_scheme")
        return 0;
    // 3.
    if (!cls_has_member(source, attribute.c_str()))
        return err_report(4012);
    cls_item *value = cls_follow_quiet(cls_member(source, attribute.c_str()));
    // 4. The object shares the value with the record.
    cls_item *obj = current();
    if (!cls_has_member(obj, attribute.c_str())) {
        // The value is held with an extra count while cls_add_member runs, and that count is taken
        // back afterwards. The net change here is zero; the lasting count is left to
        // cls_add_member.
        if (value)
            ++value->rct;
        int rc = cls_add_member(obj, value, attribute.c_str(), false);
        if (value)
            --value->rct;
        if (rc)
            return rc;
    } else {
        // The position left by the member lookup just above is saved at once, because later
        // lookups may overwrite these shared fields.
        cls_item *holder = cls.holder;
        const int32_t index = cls.index;
        cls_item **slot = cls_array_slot_of_item(holder, index);
        if (slot && cls_kind_of(*slot) == CLS_KEY) {
            // A named member keeps its name: its key refers to the value.
            cls_item *key = *slot;
            cls_item *old = cls_key_target(key);
            // The new value is counted before the old one is released. If both are the same item
            // with a count of 1, it goes to 2 and back to 1; in the other order it would reach 0
            // and could be freed while the key still refers to it.
            cls_set_key_target(key, value);
            if (value)
                ++value->rct;
            cls_release(old);
        } else if (int rc = cls_array_set(holder, index, value)) {
            return err_report(rc);
        }
    }
    // 5. and 6.
    if (attribute.size() > 128)
        return 0;
    const double set = cls_get_double(cls_member(obj, (attribute + "_hasset").c_str()));
    // The object's program runs only when the companion member says the attribute has a setter.
    // With color_hasset at 1, copying color ends in _Set_Attrib color; with 0 or a missing value
    // the copy alone is enough.
    if (!(set < MATH_MISSING) || set == 0)
        return 0;
    // 7.
    return run_with(obj, "_Set_Attrib", attribute);
}

// Creating an object does the same as calling setstyle with the creation arguments. The pending
// value is cleared so that nothing setstyle left is taken for the result of new, and a negative
// code counts as success.
int style_prog_new()
{
    std::string args = interp.parse.position ? interp.parse.position : "";
    const int rc = run_with(current(), "setstyle", args);
    cls_clear_return();
    return rc < 0 ? 0 : rc;
}

int style_prog_setstyle()
{
    std::string args = interp.parse.position ? interp.parse.position : "";
    parse_ctx pc{};
    parse_ctx_point(&pc, &args[0]);
    if (int rc = syntax_parse_options(&pc, SYNTAX_NOT_ALLOWED))
        return rc;
    parse_ctx tok{};
    std::vector<char> name(PARSE_TOKEN_SIZE, '\0');
    opt_string_arg_raw(&tok, &syntax_global, "style", 1, name.data(), (int)name.size());
    // Only the style option is accepted; whatever else remains among the options is reported as an
    // error before any style is changed.
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    const std::string n = name.data();
    if (text_trim(n, TEXT_BLANKS_TABS).empty())
        return 0;
    return style_set_by_name(n);
}

// Returns the name of the object's current style through the pending value. Each case without an
// answer, such as a missing styledex or an unknown class, leaves the slot empty and returns 0.
int style_prog_setting()
{
    cls_clear_return();
    cls_item *dex = cls_find_in_context("styledex");
    if (cls_kind_of(dex) != CLS_DOUBLE)
        return 0;
    const double x = cls_get_double(dex);
    cls_item *all = cls_follow_quiet(cls_find_in_context("__STYLES"));
    if (cls_kind_of(all) != CLS_CLASS)
        return 0;
    const std::string c = current_class();
    if (c.empty())
        return 0;
    cls_item *list = cls_follow_quiet(cls_member(all, c.c_str()));
    if (cls_kind_of(list) != CLS_ARRAY)
        return 0;
    // Missing values are turned away before the conversion to an integer, so they can never become
    // an array position.
    if (!(x < MATH_MISSING))
        return 0;
    const long long v = (long long)std::trunc(x);
    cls_item *elem;
    // Indexes past the object's own list belong to the scheme's list. With nels = 4 the object
    // lists five names: styledex 5 reads its position 4, and styledex 6 reads position 5 of the
    // scheme's _styles.
    if (v > (long long)cls_arr(list)->nels + 1) {
        cls_item *scheme = scheme_object();
        if (!scheme)
            return 0;
        cls_item *entry = cls_follow_quiet(cls_member(scheme, c.c_str()));
        cls_item *styles = entry ? cls_member(entry, "_styles") : nullptr;
        elem = cls_follow_quiet(cls_array_elem(styles, v - 1));
    } else {
        elem = cls_follow_quiet(cls_array_elem(list, v - 1));
    }
    const char *t = cls_get_string(elem);
    if (!t)
        return 0;
    const std::string text = t;
    if (cls_return_set_string(text.data(), text.data() + text.size()))
        return err_report(4050);
    return 0;
}

// The built-in version expands nothing: it returns the name as given, without leading blanks.
// Trailing blanks stay in the value, and style_set_by_name trims them.
int style_prog_unabbrev()
{
    const char *p = interp.parse.position ? interp.parse.position : "";
    while (*p == ' ')
        ++p;
    const std::string text = p;
    if (cls_return_set_string(text.data(), text.data() + text.size()))
        return err_report(950);
    return 0;
}

int style_prog_restyle()
{
    std::string args = interp.parse.position ? interp.parse.position : "";
    std::string n = text_trim(args, TEXT_BLANKS_TABS);
    // Only the form of the number is checked here. Whether a style with that index exists is left
    // to style_restyle_index, which answers with a note instead of an error.
    if (n.empty() || int_text_check(n.c_str()) != 0)
        return err_report(198);
    return style_restyle_index(std::atoi(n.c_str()));
}

int style_prog_reset_attrib()
{
    std::string args = interp.parse.position ? interp.parse.position : "";
    parse_ctx pc{};
    parse_ctx_point(&pc, &args[0]);
    const std::string src = token(&pc);
    if (src.empty()) {
        note_no_source();
        return 0;
    }
    const std::string attribute = token(&pc);
    // A source text that resolves to nothing arrives as null, and style_copy_attrib then prints
    // its note and returns 0.
    return style_copy_attrib(resolve_here(src), attribute);
}

// Makes room in a grid by moving an object's bounds up by one from a given position. The arguments
// are the object, the suffix of its min and max members, and the position.
int grid_shift_at()
{
    std::string args = interp.parse.position ? interp.parse.position : "";
    parse_ctx pc{};
    parse_ctx_point(&pc, &args[0]);
    const std::string r = token(&pc);
    const std::string s = token(&pc);
    const std::string n = token(&pc);
    double at = 0;
    if (r.size() >= (size_t)PARSE_TOKEN_MAX || s.size() > 128 || num_text_to_double_opt(n.c_str(), &at, true))
        return err_report(198);
    cls_item *obj = resolve_here(r);
    if (cls_kind_of(obj) != CLS_CLASS || s.size() > 126)
        return 0;
    for (const char *prefix : {"min", "max"}) {
        const std::string member = prefix + s;
        if (!cls_has_member(obj, member.c_str()))
            continue;
        cls_item *m = cls_member(obj, member.c_str());
        const double v = cls_get_double(m);
        // Each bound is tested on its own, so an object that spans the position grows while one
        // beyond it moves. With position 3, minrow 2 and maxrow 5 become 2 and 6, while 3 and 5
        // become 4 and 6. Missing bounds stay missing.
        if (v < MATH_MISSING && v >= at)
            cls_set_double(m, v + 1);
    }
    return 0;
}
