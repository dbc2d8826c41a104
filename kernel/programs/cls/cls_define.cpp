// Class definitions: the class command's definition form, block reading,
// member declarations, inheritance and loading classes from files.
#include "kernel/programs/cls/cls_define.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_builtin_class.h"
#include "kernel/programs/cls/cls_cmd.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/programs/cls/cls_nested.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_value.h"
#include "kernel/programs/store/trace.h"

namespace {

// The state of one definition while its block is read.
struct definition {
    // The classtype being filled; body_line hands it to cls_add_class_member for each member the
    // block declares.
    cls_item *classtype;
    // The section in force. It starts as instance-specific, so members declared before any section
    // line go to the prototype, and it holds until the next section line.
    bool classwide = false;
};

// True when word is a leading part of full with at least min characters. With "classwide" and 5,
// "class" and "classw" match, "clas" is too short and "classwides" is longer than the full word.
bool abbrev(const std::string &word, const char *full, size_t min)
{
    return word.size() >= min && word.size() <= std::strlen(full) && std::strncmp(word.c_str(), full, word.size()) == 0;
}

// The handler for blocks that are passed over. It never fails, so cls_read_block goes on to the
// closing brace and the lines are consumed without being run.
int skip_line(const std::string &, void *)
{
    return 0;
}

// Handles one line of a definition's block: a section line sets d->classwide, a _cls line is run
// at once, and anything else is parsed as a declaration whose value is bound to a key and added to
// the class.
int body_line(const std::string &line, void *ctx)
{
    if (!interp.exec_switch)
        return 0;
    auto *d = static_cast<definition *>(ctx);
    std::string text = line;
    parse_ctx *pc = &interp.parse;
    parse_ctx_point(pc, &text[0]);
    while (*pc->position == ' ' || *pc->position == '\t' || *pc->position == '.')
        ++pc->position;
    // Kept so that the line can be read again from its first word when that word turns out not to
    // open a section.
    char *start = pc->position;
    const std::string first = cls_peek_token();
    if (first.empty() || first[0] == '*')
        return 0;
    // Section lines.
    if (abbrev(first, "classwide", 5) || abbrev(first, "instancespecific", 8)) {
        cls_next_token();
        // The colon decides. A line beginning with the plain word "class" also passes the
        // abbreviation test, since that is five letters of "classwide", and without a colon it
        // must go on to the declaration parser.
        if (cls_peek_token() == ":") {
            cls_next_token();
            // Two words are possible here and their first letters differ, so 'c' means classwide
            // and anything else instance-specific.
            d->classwide = first[0] == 'c';
            return 0;
        }
        // Position and pushed-back token are reset together; a token still held from the peek
        // would otherwise be out of step with the rewound text.
        pc->position = start;
        pc->pushed_back = 0;
    }
    // A class statement run now, with the prototype as the context.
    if (first == "_cls") {
        cls_next_token();
        std::string statement = pc->position;
        return cls_statement(statement.c_str());
    }
    cls_item *value = nullptr;
    std::string name;
    // The declaration is parsed at raised depth, so that a value made for a member is not taken
    // for a top-level object.
    ++cls.depth;
    int rc = cls_parse_declaration(&value, &name);
    --cls.depth;
    // A line the parser answers with -1 adds no member and is no error, so reading goes on with
    // the next line.
    if (rc == -1)
        return 0;
    if (rc)
        return rc;
    cls_item *key = nullptr;
    // A declaration may come without a value; the key then refers to nothing. cls_bind_name checks
    // silently, so the code is printed here, and on failure it has already released the value.
    if ((rc = cls_bind_name(&key, value, name.c_str(), true)) != 0)
        return err_report(rc);
    // This call prints its own messages, so the code is passed on as it is. A key that was
    // refused, for example with 4017 for a second member of the same name, belongs to nobody and
    // is unlinked here.
    if ((rc = cls_add_class_member(d->classtype, key, name.c_str(), d->classwide)) != 0) {
        cls_unlink(key);
        return rc;
    }
    return 0;
}

// Frees a classtype whose definition failed, unless instances made while
// its block was read still count it: they keep it.
void free_new_class(cls_item *ct)
{
    if (ct->rct <= 0)
        cls_force_unlink(ct);
}

// The name a block opened without one takes: the class file's class, else
// the running program's name.
std::string current_program_name()
{
    if (ado.class_load && interp.program_scope[0])
        return interp.program_scope;
    if (interp.from_program)
        return interp.program_name;
    return std::string();
}

// Definitions nest, because inherit() can load a parent whose file holds a definition of its own,
// so cls.defining is searched as a whole and not just at its end.
bool being_defined(cls_item *ct)
{
    return std::find(cls.defining.begin(), cls.defining.end(), ct) != cls.defining.end();
}

// Step 7: the classes named in inherit().
int inherit_all(cls_item *ct, bool created, const std::string &names)
{
    // Loading a parent runs commands of its own: the names are kept in a
    // copy while they are worked through.
    std::vector<std::string> list;
    {
        std::string copy = names;
        parse_ctx words{};
        parse_ctx_point(&words, &copy[0]);
        for (;;) {
            std::string w = tok_next(&words, " ");
            if (w.empty())
                break;
            list.push_back(w);
        }
    }
    for (const auto &w : list) {
        if (int rc = name_check(w.c_str(), true))
            return rc;
        if (int rc = cls_is_reserved(false, w.c_str(), true))
            return rc;
        // cls_get_classtype returns 0 whatever happens; a parent left null is the only sign that
        // the class could not be had.
        cls_item *parent = nullptr;
        cls_get_classtype(&parent, w.c_str());
        if (!parent)
            return err_report_with_prefix(w.c_str(), 4018, true);
        // For a class that already exists the parents are only looked up, and loaded if need be;
        // its members stay as they are.
        if (!created)
            continue;
        // A parent still being defined, or one that derives from the new
        // class, would make the inheritance a cycle.
        if (being_defined(parent) || parent == ct || cls_classtype_derives(parent, ct))
            return err_report_with_prefix(w.c_str(), 4018, true);
        if (int rc = cls_inherit(ct, parent))
            return err_report(rc);
    }
    return 0;
}

// Step 6: the options after "}".
int parse_options(const std::string &after, std::string *inherit)
{
    std::string copy = after;
    // Trailing blanks go first, so text holding nothing but blanks becomes empty and counts as no
    // options.
    while (!copy.empty() && (copy.back() == ' ' || copy.back() == '\t'))
        copy.pop_back();
    const char *p = copy.c_str();
    while (*p == ' ')
        ++p;
    if (!*p)
        return 0;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    if (int rc = syntax_parse_options(&pc, SYNTAX_NOT_ALLOWED))
        return rc;
    parse_ctx tok{};
    std::vector<char> buf(PARSE_TOKEN_SIZE, '\0');
    if (opt_string_arg_raw(&tok, &syntax_global, "inherit", 7, buf.data(), (int)buf.size()))
        *inherit = buf.data();
    // Once inherit has been taken out, whatever option remains is reported as an error.
    return opt_report_leftover(&tok, &syntax_global);
}

}  // namespace

// Makes two items, the named classtype and a nameless prototype instance that points back to it.
// *out is set only when both exist; if the prototype cannot be made the classtype is removed
// again.
int cls_new_classtype(const char *name, cls_item **out)
{
    *out = nullptr;
    if (int rc = name_check(name, true))
        return rc;
    if (int rc = cls_is_reserved(true, name, true))
        return rc;
    if (int rc = name_check_reserved(name))
        return rc;
    // A classtype is always a top-level name.
    const int32_t depth = cls.depth;
    cls.depth = 0;
    cls_classtype ct{};
    cls_item *item = nullptr;
    int rc = cls_alloc_item(CLS_CLASSTYPE, name, sizeof ct, &ct, &item);
    // Put back before rc is looked at, so a failed allocation does not leave the caller working at
    // depth 0.
    cls.depth = depth;
    if (rc)
        return rc;
    cls_instance in{};
    in.classtype = item;
    cls_item *proto = nullptr;
    if ((rc = cls_alloc_item(CLS_CLASS, nullptr, sizeof in, &in, &proto)) != 0) {
        cls_force_unlink(item);
        return rc;
    }
    // The count stands for the classtype's own hold on its prototype.
    proto->rct = 1;
    cls_ctype(item)->prototype = proto;
    *out = item;
    return 0;
}

// Appends to one of two lists, the classtype's own or the prototype's, making the array when its
// first member arrives. The name is checked before that, so a refused duplicate changes nothing.
int cls_add_class_member(cls_item *classtype, cls_item *key, const char *name, bool classwide)
{
    if (cls_kind_of(classtype) != CLS_CLASSTYPE)
        return 4013;
    cls_classtype *ct = cls_ctype(classtype);
    if (cls_kind_of(ct->prototype) != CLS_CLASS)
        return 4014;
    if (cls_classtype_has(classtype, name))
        return err_report_with_prefix(name, 4017, true);
    // This points at the field and not at the array, so an array made below is stored straight
    // into the classtype or prototype.
    cls_item **array = classwide ? &ct->class_attrib_array : &cls_inst(ct->prototype)->attrib_array;
    if (!*array) {
        ++cls.depth;
        int rc = cls_new_array(array, nullptr);
        --cls.depth;
        if (rc)
            return err_report(rc);
        ++(*array)->rct;
    }
    int32_t &count = classwide ? ct->num_class_attribs : cls_inst(ct->prototype)->num_attribs;
    // Members fill slots from 0: with two present, the new key goes to slot 2 and the count
    // becomes 3. The count rises only after the key is stored, so a failed put leaves it
    // unchanged.
    if (int rc = cls_array_put(cls_arr(*array), count, key))
        return err_report(rc);
    ++count;
    return 0;
}

// Takes over value in every case: on success the key refers to it, on failure it is discarded
// here. A caller must therefore not release the value itself after an error. An empty name is 198,
// and the name checks print nothing.
int cls_bind_name(cls_item **out, cls_item *value, const char *name, bool allow_null)
{
    *out = nullptr;
    int rc = 0;
    if (!name || !name[0])
        rc = 198;
    else if ((rc = name_check(name, false)) == 0)
        rc = cls_is_reserved(true, name, false);
    if (rc == 0 && !value && !allow_null)
        rc = 4312;
    if (rc == 0) {
        ++cls.depth;
        rc = cls_new_key(name, value, out);
        --cls.depth;
    }
    if (rc)
        cls_discard(value);
    return rc;
}

namespace {

// Binds a default value to a name and adds it as an instance member. The value is handed over, so
// the builders below have nothing to release when this fails.
int add_attrib(cls_item *classtype, const char *name, cls_item *value)
{
    cls_item *key = nullptr;
    if (int rc = cls_bind_name(&key, value, name))
        return rc;
    if (int rc = cls_add_class_member(classtype, key, name, false)) {
        cls_unlink(key);
        return rc;
    }
    return 0;
}

}  // namespace

// The value itself has no name; the name belongs to the key that add_attrib makes for it. The
// string and array forms work the same way.
int cls_add_double_attrib(cls_item *classtype, const char *name, double x)
{
    cls_item *v = nullptr;
    if (int rc = cls_new_double(nullptr, x, &v))
        return rc;
    return add_attrib(classtype, name, v);
}

int cls_add_string_attrib(cls_item *classtype, const char *name)
{
    cls_item *v = nullptr;
    if (int rc = cls_new_string(nullptr, "", &v))
        return rc;
    return add_attrib(classtype, name, v);
}

int cls_add_array_attrib(cls_item *classtype, const char *name)
{
    cls_item *v = nullptr;
    if (int rc = cls_new_array(&v, nullptr))
        return rc;
    return add_attrib(classtype, name, v);
}

// Hands the parent's key items to cls_add_class_member without making copies here, then records
// the parent. Members added before a failure are not taken back; cls_definition passes the whole
// new class to free_new_class instead.
int cls_inherit(cls_item *child, cls_item *parent)
{
    if (cls_kind_of(child) != CLS_CLASSTYPE || cls_kind_of(parent) != CLS_CLASSTYPE)
        return 4313;
    cls_classtype *cc = cls_ctype(child), *pc = cls_ctype(parent);
    if (cls_kind_of(cc->prototype) != CLS_CLASS || cls_kind_of(pc->prototype) != CLS_CLASS)
        return 4313;
    // Classwide members, then instance members, each added once: the
    // child's own and those of earlier parents come first.
    for (int k = 0; k < pc->num_class_attribs; ++k) {
        cls_item *key = cls_array_elem(pc->class_attrib_array, k);
        // A name the child already has is skipped, not reported as 4017. With inherit(P Q), where
        // both have a member x, the x of P is kept and that of Q passed over.
        if (!key || cls_classtype_has(child, cls_name_of(key)))
            continue;
        if (int rc = cls_add_class_member(child, key, cls_name_of(key), true))
            return rc;
    }
    cls_instance *pp = cls_inst(pc->prototype);
    for (int k = 0; k < pp->num_attribs; ++k) {
        cls_item *key = cls_array_elem(pp->attrib_array, k);
        if (!key || cls_classtype_has(child, cls_name_of(key)))
            continue;
        if (int rc = cls_add_class_member(child, key, cls_name_of(key), false))
            return rc;
    }
    // Made for the first parent; later parents are appended in the order inherit() names them.
    if (!cc->inherits_array) {
        ++cls.depth;
        int rc = cls_new_array(&cc->inherits_array, nullptr);
        --cls.depth;
        if (rc)
            return rc;
        ++cc->inherits_array->rct;
    }
    if (int rc = cls_array_put(cls_arr(cc->inherits_array), cc->num_inherits, parent))
        return rc;
    ++cc->num_inherits;
    return 0;
}

int cls_load_class(const char *name)
{
    // Below zero the built-in class is ready and nothing is loaded, above zero it is an error
    // code, and zero means no built-in class goes by that name, so its file is tried.
    int b = cls_builtin_class(name);
    if (b < 0)
        return 0;
    if (b > 0)
        return b;
    cls_line_guard guard;
    const int32_t depth = cls.depth;
    cls.depth = 0;
    const uint8_t quiet = interp.quiet_level;
    interp.output_level = 4;
    interp.quiet_level = 4;
    // The autoloader is not passed the name as an argument; it is left in the shared command word,
    // so this must come before the call.
    std::snprintf(interp.command_word, sizeof interp.command_word, "%s", name);
    int rc = ado_autoload("class", 0);
    interp.quiet_level = quiet;
    cls.depth = depth;
    return rc;
}

// Searches the table, then builds or loads the class and searches again, since neither of those
// hands back the item itself.
int cls_get_classtype(cls_item **out, const char *name)
{
    *out = nullptr;
    if (!name || !name[0])
        return 0;
    int kind = CLS_CLASSTYPE;
    cls_item *it = nullptr;
    if (cls_find_global(name, &kind, nullptr, &it)) {
        *out = it;
        return 0;
    }
    const int b = cls_builtin_class(name);
    if (b == 0) {
        const int rc = cls_load_class(name);
        // 199, no file found, is let through to the second search; other codes end the attempt
        // here.
        if (rc != 0 && rc != 199)
            return 0;
    } else if (b > 0) {
        return 0;
    }
    // The first search was given this variable by address, so it is set again before the second.
    kind = CLS_CLASSTYPE;
    if (cls_find_global(name, &kind, nullptr, &it))
        *out = it;
    return 0;
}

// Handles the opening line's remainder first, then fetches lines until the closing one. After a
// failure the handler is no longer called but reading continues, so the rest of the block is not
// run as commands. For "double x } , inherit(p)" the handler gets "double x " and *after gets " ,
// inherit(p)".
int cls_read_block(const std::string &first, cls_block_line_fn handle, void *ctx, std::string *after)
{
    int rc = 0;
    std::string line = first;
    after->clear();
    for (;;) {
        bool last = false;
        // Braces are not counted. A line containing "{" never ends the block, even with a "}" on
        // it; the first line with "}" and no "{" does.
        if (line.find('{') == std::string::npos) {
            const size_t b = line.find('}');
            if (b != std::string::npos) {
                *after = line.substr(b + 1);
                line.erase(b);
                last = true;
            }
        }
        if (rc == 0)
            rc = handle(line, ctx);
        if (last)
            return rc;
        // Noted before the fetch, because reading the next line can itself change whether input
        // comes from a program.
        const bool from_program = interp.from_program != 0;
        if (cmd_next_line(1, 0) != 0) {
            if (interp.break_flag)
                return 1;
            // When input runs out, an earlier failure takes precedence over the missing brace.
            if (rc)
                return rc;
            return interp.from_program ? 0 : err_report(612);
        }
        // Program lines are traced as the program reader fetches them.
        if (!from_program && interp.trace)
            trace_print_line(0);
        if (interp.break_flag)
            return 1;
        // A line too long for the buffer fails the definition, which is
        // read on to its closing brace.
        if (const int refused = line_refusal_take()) {
            if (rc == 0)
                rc = err_report(refused);
            line.clear();
            continue;
        }
        // A failed expansion becomes the block's code if it is the first failure, and the line is
        // still searched for the closing brace.
        if (int r = mac_expand_line(); r && rc == 0)
            rc = r;
        line = interp.cmdline;
    }
}

// Returns -1 before reading any further line, so a caller can still treat the text as another form
// of the command. Once "{" is seen, each path reads the block to its end, then makes the class,
// fills it, applies inherit() and defines its program.
int cls_definition(const char *text)
{
    std::string copy = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    while (*pc.position == ' ' || *pc.position == '.')
        ++pc.position;
    std::string name = tok_next(&pc, TOK_SEP_COMMAND);
    if (name != "{") {
        if (name.empty() || name_check(name.c_str(), false) || cls_is_reserved(false, name.c_str(), false))
            return -1;
        if (std::strcmp(tok_next(&pc, TOK_SEP_COMMAND), "{") != 0)
            return -1;
        // A reserved word fails the definition: its block is passed over
        // like that of any other definition that fails.
        if (int rc = name_check_reserved(name.c_str())) {
            std::string after;
            cls_read_block(pc.position, skip_line, nullptr, &after);
            return rc;
        }
    } else {
        name = current_program_name();
        if (name.empty()) {
            err_print("class command must be followed by a name or command must appear in an class-file.\n");
            // The block's lines are passed over, so that none of them runs
            // as a command of its own.
            std::string after;
            cls_read_block(pc.position, skip_line, nullptr, &after);
            return 198;
        }
    }
    // Text after "{" on the opening line is the block's first line, so a definition can stand on a
    // single line.
    const std::string rest = pc.position;
    std::string after;

    // Lines passed over: the block is read and nothing more happens.
    if (!interp.exec_switch)
        return cls_read_block(rest, skip_line, nullptr, &after);

    int kind = CLS_CLASSTYPE;
    cls_item *existing = nullptr;
    if (cls_find_global(name.c_str(), &kind, nullptr, &existing)) {
        // Outside a file run by the autoloader a second definition is an
        // error; inside one (a file read again) the block is skipped.
        // The options after the skipped block are still checked and the
        // classes it inherits from found.
        const int rc = ado.nesting == 0 ? err_name_msg(3, name.c_str()) : 0;
        int r = cls_read_block(rest, skip_line, nullptr, &after);
        if (rc || r)
            return rc ? rc : r;
        std::string inherit;
        if ((r = parse_options(after, &inherit)) != 0)
            return r;
        return inherit_all(existing, false, inherit);
    }

    cls_item *ct = nullptr;
    if (int rc = cls_new_classtype(name.c_str(), &ct)) {
        cls_read_block(rest, skip_line, nullptr, &after);
        return rc;
    }
    cls_item *prev_context = cls.context;
    cls_item *prev_ctype = cls.context_classtype;
    cls_set_context(ct);
    cls.defining.push_back(ct);
    const uint64_t gen = cls.generation;
    definition d{ct};
    int rc = cls_read_block(rest, body_line, &d, &after);
    // After a change of generation, ct, the saved context and the entries in cls.defining belong
    // to the state that was emptied, so this returns before any of them is used.
    if (gen != cls.generation)
        return rc ? rc : 4050;   // the block emptied the class system
    cls.defining.pop_back();
    cls.context = prev_context;
    cls.context_classtype = prev_ctype;
    if (rc) {
        free_new_class(ct);
        return rc;
    }
    std::string inherit;
    if ((rc = parse_options(after, &inherit)) != 0) {
        free_new_class(ct);
        return rc;
    }
    // Entered again while parents are looked up. If A inherits B and loading B runs a definition
    // that inherits A, B finds A in this list and stops with 4018.
    cls.defining.push_back(ct);
    rc = inherit_all(ct, true, inherit);
    if (gen != cls.generation)
        return rc ? rc : 4050;
    cls.defining.pop_back();
    if (rc) {
        free_new_class(ct);
        return rc;
    }
    // Comes last, when the class has both its own and its inherited members; a failure here gives
    // up the class too.
    if ((rc = cls_define_class_program(name.c_str())) != 0) {
        free_new_class(ct);
        return rc;
    }
    return 0;
}
