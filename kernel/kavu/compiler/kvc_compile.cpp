// The compiler entry, statements and the assembly of a statement's code:
// see the header.
#include "kernel/kavu/compiler/kvc_compile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/kavu/compiler/kvc_class.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kvc_define.h"
#include "kernel/kavu/compiler/kvc_expr.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/compiler/kvc_optimise.h"
#include "kernel/kavu/compiler/kvc_types.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"
#include "platform/stack_room.h"

namespace {

bool failed() { return kvc_ctl.failed != 0; }

void statement();

void jump_to_tag(int32_t op, int tag)
{
    kvc_emit(op);
    kvc_fixup_add(KFX_TAG);
    kvc_emit(tag);
}

// A jump back to a position already compiled (the top of a loop): no tag
// is spent on it.
void jump_back_to(int32_t pos)
{
    kvc_emit(OP_JUMP);
    kvc_fixup_add(KFX_POSITION);
    kvc_emit(pos);
}

// The end of a statement that must stand alone: end of line or ';'.
void end_alone()
{
    if (kvc_lex.code == '}' && kvc_ex.block_depth > 0) return;
    if (!kvc_expect(KT_EOL)) return;
    if (kvc_lex.code == ';') kvc_advance();
}

void expression_statement()
{
    const bool quiet = kvc_expr_until(KT_EOL);
    if (failed()) return;
    if (!quiet) kvc_emit(OP_DISPLAY);
    kvc_emit(OP_POP);
}

// A condition in parentheses; the current token after it is the one after
// the ')'.
void condition()
{
    if (!kvc_expect('(')) return;
    kvc_advance();
    kvc_expr_until(')');
    if (!kvc_expect(')')) return;
    kvc_advance();
}

void loop_body(int brk, int cont)
{
    const int saved_b = kvc_code.break_tag, saved_c = kvc_code.continue_tag;
    kvc_code.break_tag = brk;
    kvc_code.continue_tag = cont;
    if (kvc_lex.code == KT_EOL) kvc_need_line();
    statement();
    kvc_code.break_tag = saved_b;
    kvc_code.continue_tag = saved_c;
}

void for_statement()
{
    kvc_advance();
    if (!kvc_expect('(')) return;
    kvc_advance();
    if (kvc_lex.code != ';') {
        kvc_expr_until(';');
        kvc_emit(OP_POP);
    }
    if (!kvc_expect(';')) return;
    kvc_advance();
    const int brk = kvc_tag_new(nullptr), body = kvc_tag_new(nullptr), cont = kvc_tag_new(nullptr);
    const int32_t top = kvc_pos();
    if (kvc_lex.code != ';') {
        kvc_expr_until(';');
        jump_to_tag(OP_JUMP_FALSE, brk);
    }
    if (!kvc_expect(';')) return;
    kvc_advance();
    jump_to_tag(OP_JUMP, body);
    kvc_tag_define(cont);
    if (kvc_lex.code != ')') {
        kvc_expr_until(')');
        kvc_emit(OP_POP);
    }
    if (!kvc_expect(')')) return;
    kvc_advance();
    jump_back_to(top);
    kvc_tag_define(body);
    loop_body(brk, cont);
    jump_to_tag(OP_JUMP, cont);
    kvc_tag_define(brk);
}

void while_statement()
{
    kvc_advance();
    const int brk = kvc_tag_new(nullptr), cont = kvc_tag_new(nullptr);
    kvc_tag_define(cont);
    condition();
    jump_to_tag(OP_JUMP_FALSE, brk);
    loop_body(brk, cont);
    jump_to_tag(OP_JUMP, cont);
    kvc_tag_define(brk);
}

void do_statement()
{
    kvc_advance();
    const int brk = kvc_tag_new(nullptr), cont = kvc_tag_new(nullptr);
    const int32_t top = kvc_pos();
    loop_body(brk, cont);
    if (failed()) return;
    if (!kvc_expect(KW_WHILE)) return;
    kvc_advance();
    kvc_tag_define(cont);
    condition();
    jump_to_tag(OP_JUMP_FALSE, brk);
    jump_back_to(top);
    kvc_tag_define(brk);
    end_alone();
}

void if_statement()
{
    kvc_advance();
    condition();
    const int else_part = kvc_tag_new(nullptr);
    jump_to_tag(OP_JUMP_FALSE, else_part);
    if (kvc_lex.code == KT_EOL) kvc_need_line();
    statement();
    if (failed()) return;
    // Inside a block the next line may hold the else; a line that does not
    // stays in the lexer as the rest of the input, the next statement.
    if (kvc_lex.code == KT_EOL && kvc_ctl.in_block && kvc_ctl.reader && kvc_ex.block_depth == 0) {
        std::string line;
        if (kvc_ctl.reader("> ", &line)) {
            ++kvc_lex.lines_read;
            kvc_lex.line = line;
            kvc_lex.next = 0;
            kvc_lex.code = KT_EOL;
            kvc_advance();
        }
    } else if (kvc_lex.code == KT_EOL && kvc_ex.block_depth > 0 && kvc_ctl.continuation) {
        kvc_need_line();
    }
    if (kvc_lex.code == KW_ELSE) {
        const int end = kvc_tag_new(nullptr);
        jump_to_tag(OP_JUMP, end);
        kvc_tag_define(else_part);
        kvc_advance();
        if (kvc_lex.code == KT_EOL) kvc_need_line();
        statement();
        kvc_tag_define(end);
    } else {
        kvc_tag_define(else_part);
    }
}

void block_statement()
{
    kvc_advance();
    ++kvc_ex.block_depth;
    for (;;) {
        if (failed()) break;
        if (kvc_lex.code == KT_EOL) {
            kvc_need_line();
            continue;
        }
        if (kvc_lex.code == '}') {
            kvc_advance();
            break;
        }
        statement();
    }
    --kvc_ex.block_depth;
}

void version_statement()
{
    kvc_advance();
    double v = MATH_MISSING;
    if (kvc_lex.code == KT_NUMBER) v = kvc_lex.number;
    const double r = std::round(v * 100);
    if (kvc_lex.code != KT_NUMBER || v >= MATH_MISSING || r < 890 || r > 1510) {
        kvc_fail("version number invalid");
        return;
    }
    kvc_emit(OP_VERSION);
    kvc_emit(static_cast<int32_t>(r));
    kvc_advance();
    end_alone();
}

void pragma_statement()
{
    kvc_advance();
    const std::string word = kvc_lex.text;
    if (kvc_lex.code != KT_NAME || (word != "unset" && word != "unused")) {
        kvc_fail("invalid pragma");
        return;
    }
    kvc_advance();
    if (!kvc_expect(KT_NAME)) return;
    const int i = kvc_symbol_find(kvc_lex.text, KS_VARIABLE);
    if (i < 0) {
        kvc_fail((kvc_lex.text + " not found").c_str());
        return;
    }
    kvc_symbol &s = kvc_tab.symbols[static_cast<size_t>(i)];
    if (word == "unused")
        s.used = true;
    else
        s.set = true;
    kvc_advance();
    end_alone();
}

// Statements inside statements (blocks, the bodies of loops and of if)
// are compiled by recursion: its depth is bounded, and a statement is
// refused when too little stack is left for it.
constexpr int KVC_STATEMENT_NESTING_MAX = 1000;  // open around the innermost

void statement_at_depth();

void statement()
{
    if (failed()) return;
    if (kvc_ex.statement_depth > KVC_STATEMENT_NESTING_MAX) {
        kvc_fail("statements nested too deeply: at most 1000 one inside another");
        return;
    }
    if (plat_stack_low()) {
        kvc_fail("statements nested too deeply: too little stack is left for another");
        return;
    }
    ++kvc_ex.statement_depth;
    statement_at_depth();
    --kvc_ex.statement_depth;
}

void statement_at_depth()
{
    if (set_shared.kavulnum) {
        kvc_emit(OP_LINE);
        kvc_emit(kvc_lex.lines_read);
    }
    const int c = kvc_lex.code;
    switch (c) {
    case KT_EOL: return;
    case ';': kvc_advance(); return;
    case '{': block_statement(); return;
    case KW_FOR: for_statement(); return;
    case KW_IF: if_statement(); return;
    case KW_WHILE: while_statement(); return;
    case KW_DO: do_statement(); return;
    case KW_BREAK:
    case KW_CONTINUE: {
        const int tag = c == KW_BREAK ? kvc_code.break_tag : kvc_code.continue_tag;
        if (tag == KVC_TAG_UNDEFINED) {
            kvc_fail("misplaced break or continue");
            return;
        }
        jump_to_tag(OP_JUMP, tag);
        kvc_advance();
        end_alone();
        return;
    }
    case KW_GOTO: {
        kvc_advance();
        if (!kvc_expect(KT_NAME)) return;
        const int tag = kvc_tag_named(kvc_lex.text);
        jump_to_tag(OP_JUMP, tag);
        kvc_advance();
        end_alone();
        return;
    }
    case KW_VERSION: version_statement(); return;
    case KW_PRAGMA: pragma_statement(); return;
    case KW_RETURN:
        if (kvc_hdr.in_body) {
            kvc_return_statement();
            return;
        }
        break;
    default: break;
    }
    if (kvc_hdr.in_body && (c == KW_EXTERNAL || kvc_is_type_word(c))) {
        kvc_declaration();
        return;
    }
    if (c == KT_NAME && kvc_peek_token() == ':') {
        kvc_tag_define(kvc_tag_named(kvc_lex.text));
        kvc_advance();
        kvc_advance();
        return;
    }
    if (c != KT_NAME && c != KT_EOL && kvc_peek_token() == ':' && !(c >= 200 && c <= 283)) {
        // A label must be a name.
        kvc_expect(KT_NAME);
        return;
    }
    expression_statement();
}

void emit_prologue()
{
    kvc_emit(OP_ARGS_EXACT);
    kvc_emit(0);
    for (const kvc_symbol &s : kvc_tab.symbols) {
        if (s.kind == KS_FUNCTION) {
            kvc_emit_fn_ref(s.name);
        } else {
            kvc_emit(OP_BIND_GLOBAL);
            kvc_emit(s.kind);
            kvc_emit_string(s.name);
        }
    }
}


constexpr uint8_t LEVEL_ERROR = 3;

// The braces of a line's text, with strings and comments left out: depth
// after the text, given the depth before it; *comment carries the nesting
// of a /* */ comment from line to line.
int brace_depth_after(const std::string &t, int depth, int *comment)
{
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i], d = i + 1 < t.size() ? t[i + 1] : '\0';
        if (*comment > 0) {
            if (c == '*' && d == '/') --*comment, ++i;
            else if (c == '/' && d == '*') ++*comment, ++i;
            continue;
        }
        if (c == '/' && d == '*') {
            ++*comment;
            ++i;
        } else if (c == '/' && d == '/') {
            break;
        } else if (c == '`' && d == '"') {
            const size_t e = t.find("\"'", i + 2);
            if (e == std::string::npos) break;
            i = e + 1;
        } else if (c == '"') {
            const size_t e = t.find('"', i + 1);
            if (e == std::string::npos) break;
            i = e;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth <= 0) return 0;
        }
    }
    return depth;
}

bool begins_with_end(const std::string &t)
{
    const size_t a = t.find_first_not_of(" \t");
    if (a == std::string::npos || t.compare(a, 3, "end") != 0) return false;
    return a + 3 == t.size() || t[a + 3] == ' ' || t[a + 3] == '\t';
}

// A function definition read from a do-file or a program failed: the rest
// of its body, up to the brace that closes it, is read and dropped, so
// that its lines are not taken for statements of their own (each a further
// error), and for a definition of more than one line a note tells the line
// of the definition the error was found in.
void after_failed_definition()
{
    const int32_t at = kvc_lex.lines_read;
    // A member function is named with its class, as its other messages do.
    const std::string name = kvc_hdr.cls.empty() ? kvc_hdr.name : kvc_hdr.cls + "::" + kvc_hdr.name;
    int skipped = 0;
    int comment = 0;
    std::string text = kvc_lex.next < kvc_lex.line.size() ? kvc_lex.line.substr(kvc_lex.next) : std::string();
    // The braces scanned so far and those of the line's unread rest (an
    // error in the header leaves the body's opening brace unread).
    int depth = brace_depth_after(text, kvc_lex.braces, &comment);
    // Typed input is left alone: the error shows as its line is entered.
    if (!interp.from_program && !interp.file_reader) return;
    if (depth > 0 && kvc_ctl.continuation && kvc_ctl.reader) {
        const uint8_t quiet = interp.quiet_level;
        if (!interp.from_program) interp.quiet_level = 5;  // skipped lines are not echoed
        while (depth > 0 && kvc_ctl.reader("> ", &text)) {
            if (kvc_ctl.in_block && begins_with_end(text)) {
                // The block ends inside the definition.
                kvc_ctl.block_ended = true;
                break;
            }
            ++skipped;
            depth = brace_depth_after(text, depth, &comment);
        }
        interp.quiet_level = quiet;
    }
    if (at <= 1 && skipped == 0) return;
    char note[200];
    if (skipped > 0)
        std::snprintf(note, sizeof note, "(error in line %d of %s(); %d line%s skipped)\n", at, name.c_str(), skipped,
                      skipped == 1 ? "" : "s");
    else
        std::snprintf(note, sizeof note, "(error in line %d of %s())\n", at, name.c_str());
    disp_text_at(LEVEL_ERROR, note);
}

}  // namespace

void kvc_statement() { statement(); }

std::string kvc_stmt_name(int nest)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "<istmt%d>", nest);
    return buf;
}

std::string kvc_rest_of_line()
{
    if (kvc_lex.code == KT_EOL || kvc_ctl.failed) return "";
    return kvc_lex.line.substr(kvc_lex.tok_start);
}

kvc_result kvc_compile(const std::string &line, int nest)
{
    kvc_ctl.failed = 0;
    kvc_ctl.input_failed = 0;
    kvc_ctl.member_fn = false;
    kvc_code_reset(kvc_code_capacity());
    kvc_tables_reset();
    kvc_header_reset();
    kvc_ex = kvc_expr_state();
    kvc_lex.lines_read = 1;
    kvc_lex.braces = 0;
    const std::string name = kvc_stmt_name(nest);
    if (KavuValue *old = kv_find_function(nullptr, name.c_str(), nullptr)) kv_release(old);
    kvc_lex_reset(line);
    kvc_advance();
    if (failed()) return KVC_FAILED;
    if (kvc_lex.code == KT_EOL) return KVC_NOTHING;

    if (kvc_struct_definition_starts()) {
        kvc_struct_definition();
        if (failed()) return KVC_FAILED;
        if (!kvc_new_function_symbol(false, kvc_hdr.name.c_str(), "", kvc_code.words.data(), kvc_code.words.size(),
                                     KE_STRUCTDEF, KO_SCALAR))
            return KVC_FAILED;
        return KVC_CREATED;
    }
    if (kvc_class_definition_starts()) {
        kvc_class_definition();
        if (failed()) return KVC_FAILED;
        if (!kvc_new_function_symbol(false, kvc_hdr.name.c_str(), "", kvc_code.words.data(), kvc_code.words.size(),
                                     KE_CLASSDEF, KO_SCALAR))
            return KVC_FAILED;
        return KVC_CREATED;
    }
    kvc_emit(KVC_STAMP);
    kvc_emit(interp.version * 100 / 100 > 900 ? interp.version : 900);
    kvc_emit(OP_JUMP);
    kvc_fixup_add(KFX_POSITION);
    kvc_emit(0);
    const bool definition = kvc_lex.code == KW_FUNCTION || kvc_is_type_word(kvc_lex.code);
    if (definition) {
        if (set_shared.kavulnum) {
            kvc_emit(OP_LINE);
            kvc_emit(kvc_lex.lines_read);
        }
        kvc_function_definition();
        if (failed() && !kvc_ctl.input_failed) after_failed_definition();
    } else {
        statement();
    }
    if (failed()) return KVC_FAILED;
    kvc_emit(OP_END);
    kvc_code.words[3] = kvc_pos();
    if (definition)
        kvc_emit_function_prologue();
    else
        emit_prologue();
    if (failed()) return KVC_FAILED;
    kvc_emit(OP_JUMP);
    kvc_fixup_add(KFX_POSITION);
    kvc_emit(4);
    if (!kvc_resolve_tags()) return KVC_FAILED;
    if (set_shared.kavuoptimize && !set_shared.kavulnum && !kvc_optimise_code()) return KVC_FAILED;
    kvc_emit_literal_pools();
    if (failed()) return KVC_FAILED;
    if (interp_poll_break()) {
        kvc_fail("--Break--");
        return KVC_FAILED;
    }
    const kvc_type &rt = kvc_tab.types[static_cast<size_t>(kvc_hdr.ret_type)];
    const std::string fname = definition ? kvc_hdr.name : name;
    if (!kvc_new_function_symbol(!definition, fname.c_str(), kvc_hdr.cls.c_str(), kvc_code.words.data(),
                                 kvc_code.words.size(), definition ? rt.el : 0, definition ? rt.org : 0))
        return KVC_FAILED;
    return KVC_CREATED;
}
