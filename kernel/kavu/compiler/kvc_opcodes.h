// The instruction set of compiled Kavu code in one list: each opcode's
// name, its number and how the virtual machine runs it. The compiler's
// names (kvc_code.h) and the VM's dispatch (kernel/kavu/vm/kv_run.cpp) are
// both made from this list, so an instruction is numbered in one place
// only; the VM checks at compile time that every instruction it can meet
// has its handler or its label, and this header that no number is given
// twice.
//
// KVC_OPCODES(X) calls X(name, number, run) for each instruction, where run
// says how the VM's loop runs it:
//   LOOP   at a label of the loop's own, with no handler in the table
//   BOTH   the common case at the loop's label, the rest by the handler
//   TABLE  by the handler table
//   DATA   never: it heads the literal pools that follow the end of the
//          code, or marks a structure or class definition (word 2 of its
//          code), and code walkers stop there
// Numbers 45 to 54 are not used.
//
// The typed locals (37 and 97 to 111, 143 to 146, 156 to 159) and the
// defaults of optional arguments (122 to 137, 147 to 149, 160 to 162) are
// numbered by element type and organisation; the VM derives the type of the
// value from the number, and kv_locals.cpp checks the order it relies on.
#pragma once
#include <cstdint>

#define KVC_OPCODES(X)                                                         \
    X(OP_JUMP, 1, LOOP)                                                        \
    X(OP_POP, 2, LOOP)                                                         \
    X(OP_RETURN, 3, LOOP)                                                      \
    X(OP_ARGS_EXACT, 4, LOOP)                                                  \
    X(OP_STORE_LOCAL, 5, LOOP)                                                 \
    X(OP_STORE_LOCAL_POP, 6, LOOP)                                             \
    X(OP_PUSH_LOCAL, 7, LOOP)                                                  \
    X(OP_INC_LOCAL, 8, LOOP)                                                   \
    X(OP_DEC_LOCAL, 9, LOOP)                                                   \
    X(OP_JUMP_COND, 10, LOOP)                                                  \
    X(OP_ARG_CHECK, 11, LOOP)                                                  \
    X(OP_SCALAR, 12, LOOP)                                                     \
    X(OP_AND, 13, TABLE)                                                       \
    X(OP_EQ, 14, TABLE)                                                        \
    X(OP_GE, 15, BOTH)                                                         \
    X(OP_LE, 16, BOTH)                                                         \
    X(OP_GT, 17, BOTH)                                                         \
    X(OP_LT, 18, BOTH)                                                         \
    X(OP_NE, 19, TABLE)                                                        \
    X(OP_NOT, 20, TABLE)                                                       \
    X(OP_MUL, 21, TABLE)                                                       \
    X(OP_RANGE_SUB, 22, TABLE)                                                 \
    X(OP_POW_MATRIX, 23, TABLE)                                                \
    X(OP_STORE_RANGE, 24, TABLE)                                               \
    X(OP_CALL_USER, 25, BOTH)                                                  \
    X(OP_IS_ROW, 26, TABLE)                                                    \
    X(OP_IS_COL, 27, TABLE)                                                    \
    X(OP_JUMP_FALSE, 28, BOTH)                                                 \
    X(OP_IS_VECTOR, 29, TABLE)                                                 \
    X(OP_END, 30, TABLE)                                                       \
    X(OP_PUSH_DOUBLE, 31, BOTH)                                                \
    X(OP_ADD, 32, BOTH)                                                        \
    X(OP_MARK, 33, TABLE)                                                      \
    X(OP_BIND_GLOBAL, 34, TABLE)                                               \
    X(OP_ARGS_RANGE, 35, TABLE)                                                \
    X(OP_SUB, 36, BOTH)                                                        \
    X(OP_NEW_LOCAL, 37, TABLE)                                                 \
    X(OP_DOUBLE_POOL, 38, DATA)                                                \
    X(OP_STRING_POOL, 39, DATA)                                                \
    X(OP_PUSH_STRING, 40, TABLE)                                               \
    X(OP_DISPLAY, 41, TABLE)                                                   \
    X(OP_PUSH_EMPTY, 42, TABLE)                                                \
    X(OP_OR, 43, TABLE)                                                        \
    X(OP_STORE_RANGE_POP, 44, TABLE)                                           \
    X(OP_CALL_BUILTIN, 55, TABLE)                                              \
    X(OP_ARG_FN_CHECK, 56, TABLE)                                              \
    X(OP_PUSH_FN, 57, TABLE)                                                   \
    X(OP_ROWJOIN, 58, TABLE)                                                   \
    X(OP_COR, 59, TABLE)                                                       \
    X(OP_CAND, 60, TABLE)                                                      \
    X(OP_CSUB, 61, TABLE)                                                      \
    X(OP_CMUL, 62, TABLE)                                                      \
    X(OP_CDIV, 63, TABLE)                                                      \
    X(OP_CEQ, 64, TABLE)                                                       \
    X(OP_CGE, 65, TABLE)                                                       \
    X(OP_CLE, 66, TABLE)                                                       \
    X(OP_CLT, 67, TABLE)                                                       \
    X(OP_CGT, 68, TABLE)                                                       \
    X(OP_CNE, 69, TABLE)                                                       \
    X(OP_CADD, 70, TABLE)                                                      \
    X(OP_NEG, 71, TABLE)                                                       \
    X(OP_TRANSPOSE, 72, TABLE)                                                 \
    X(OP_DIV, 73, TABLE)                                                       \
    X(OP_COLJOIN, 74, TABLE)                                                   \
    X(OP_IS_REAL, 75, BOTH)                                                    \
    X(OP_IS_STRING, 76, TABLE)                                                 \
    X(OP_CPOW_ELEMENT, 77, TABLE)                                              \
    X(OP_DUP, 78, TABLE)                                                       \
    X(OP_PUSH_ZERO, 79, TABLE)                                                 \
    X(OP_PUSH_ONE, 80, BOTH)                                                   \
    X(OP_PUSH_MISSING, 81, TABLE)                                              \
    X(OP_NOP, 82, TABLE)                                                       \
    X(OP_IS_COMPLEX, 83, TABLE)                                                \
    X(OP_PUSH_IMAG, 84, TABLE)                                                 \
    X(OP_IS_NUMERIC, 85, TABLE)                                                \
    X(OP_KRON, 86, TABLE)                                                      \
    X(OP_DOTDOT, 87, TABLE)                                                    \
    X(OP_COLONCOLON, 88, TABLE)                                                \
    X(OP_LINE, 89, TABLE)                                                      \
    X(OP_IS_VOID, 90, TABLE)                                                   \
    X(OP_SUB2, 91, TABLE)                                                      \
    X(OP_STORE_SUB2, 92, TABLE)                                                \
    X(OP_SUB1, 93, TABLE)                                                      \
    X(OP_STORE_SUB1, 94, TABLE)                                                \
    X(OP_STORE_SUB2_POP, 95, TABLE)                                            \
    X(OP_STORE_SUB1_POP, 96, TABLE)                                            \
    X(OP_LOCAL_COMPLEX_MATRIX, 97, TABLE)                                      \
    X(OP_LOCAL_STRING_MATRIX, 98, TABLE)                                       \
    X(OP_LOCAL_REAL_ROWVECTOR, 99, TABLE)                                      \
    X(OP_LOCAL_COMPLEX_ROWVECTOR, 100, TABLE)                                  \
    X(OP_LOCAL_STRING_ROWVECTOR, 101, TABLE)                                   \
    X(OP_LOCAL_REAL_COLVECTOR, 102, TABLE)                                     \
    X(OP_LOCAL_COMPLEX_COLVECTOR, 103, TABLE)                                  \
    X(OP_LOCAL_STRING_COLVECTOR, 104, TABLE)                                   \
    X(OP_LOCAL_REAL_SCALAR, 105, TABLE)                                        \
    X(OP_LOCAL_COMPLEX_SCALAR, 106, TABLE)                                     \
    X(OP_LOCAL_STRING_SCALAR, 107, TABLE)                                      \
    X(OP_LOCAL_POINTER_MATRIX, 108, TABLE)                                     \
    X(OP_LOCAL_POINTER_ROWVECTOR, 109, TABLE)                                  \
    X(OP_LOCAL_POINTER_COLVECTOR, 110, TABLE)                                  \
    X(OP_LOCAL_POINTER_SCALAR, 111, TABLE)                                     \
    X(OP_DEREF, 112, TABLE)                                                    \
    X(OP_ADDRESS, 113, TABLE)                                                  \
    X(OP_PUSH_NULL, 114, TABLE)                                                \
    X(OP_STORE_SUB1_AT, 115, TABLE)                                            \
    X(OP_STORE_SUB2_AT, 116, TABLE)                                            \
    X(OP_STORE_RANGE_AT, 117, TABLE)                                           \
    X(OP_STORE_AT, 118, TABLE)                                                 \
    X(OP_CALL_PTR, 119, TABLE)                                                 \
    X(OP_BIND_TYPED, 120, TABLE)                                               \
    X(OP_VERSION, 121, TABLE)                                                  \
    X(OP_OPTIONAL_REAL_MATRIX, 122, TABLE)                                     \
    X(OP_OPTIONAL_COMPLEX_MATRIX, 123, TABLE)                                  \
    X(OP_OPTIONAL_STRING_MATRIX, 124, TABLE)                                   \
    X(OP_OPTIONAL_REAL_ROWVECTOR, 125, TABLE)                                  \
    X(OP_OPTIONAL_COMPLEX_ROWVECTOR, 126, TABLE)                               \
    X(OP_OPTIONAL_STRING_ROWVECTOR, 127, TABLE)                                \
    X(OP_OPTIONAL_REAL_COLVECTOR, 128, TABLE)                                  \
    X(OP_OPTIONAL_COMPLEX_COLVECTOR, 129, TABLE)                               \
    X(OP_OPTIONAL_STRING_COLVECTOR, 130, TABLE)                                \
    X(OP_OPTIONAL_REAL_SCALAR, 131, TABLE)                                     \
    X(OP_OPTIONAL_COMPLEX_SCALAR, 132, TABLE)                                  \
    X(OP_OPTIONAL_STRING_SCALAR, 133, TABLE)                                   \
    X(OP_OPTIONAL_POINTER_MATRIX, 134, TABLE)                                  \
    X(OP_OPTIONAL_POINTER_ROWVECTOR, 135, TABLE)                               \
    X(OP_OPTIONAL_POINTER_COLVECTOR, 136, TABLE)                               \
    X(OP_OPTIONAL_POINTER_SCALAR, 137, TABLE)                                  \
    X(OP_FIND_FN, 138, BOTH)                                                   \
    X(OP_STRUCTDEF, 139, DATA)                                                 \
    X(OP_MEMBER, 140, TABLE)                                                   \
    X(OP_MEMBER_LOCAL, 141, TABLE)                                             \
    X(OP_MEMBER_LOCAL2, 142, TABLE)                                            \
    X(OP_LOCAL_STRUCT_MATRIX, 143, TABLE)                                      \
    X(OP_LOCAL_STRUCT_ROWVECTOR, 144, TABLE)                                   \
    X(OP_LOCAL_STRUCT_COLVECTOR, 145, TABLE)                                   \
    X(OP_LOCAL_STRUCT_SCALAR, 146, TABLE)                                      \
    X(OP_OPTIONAL_STRUCT_MATRIX, 147, TABLE)                                   \
    X(OP_OPTIONAL_STRUCT_ROWVECTOR, 148, TABLE)                                \
    X(OP_OPTIONAL_STRUCT_COLVECTOR, 149, TABLE)                                \
    X(OP_PRE_INC_AT, 150, TABLE)                                               \
    X(OP_PRE_DEC_AT, 151, TABLE)                                               \
    X(OP_POST_INC_AT, 152, TABLE)                                              \
    X(OP_POST_DEC_AT, 153, TABLE)                                              \
    X(OP_PTR_CAST, 154, TABLE)                                                 \
    X(OP_CLASSDEF, 155, DATA)                                                  \
    X(OP_LOCAL_CLASS_MATRIX, 156, TABLE)                                       \
    X(OP_LOCAL_CLASS_ROWVECTOR, 157, TABLE)                                    \
    X(OP_LOCAL_CLASS_COLVECTOR, 158, TABLE)                                    \
    X(OP_LOCAL_CLASS_SCALAR, 159, TABLE)                                       \
    X(OP_OPTIONAL_CLASS_MATRIX, 160, TABLE)                                    \
    X(OP_OPTIONAL_CLASS_ROWVECTOR, 161, TABLE)                                 \
    X(OP_OPTIONAL_CLASS_COLVECTOR, 162, TABLE)                                 \
    X(OP_CLASS_STATIC, 163, TABLE)                                             \
    X(OP_CALL_MEMBER, 164, TABLE)                                              \
    X(OP_CALL_ANCESTOR, 165, TABLE)                                            \
    X(OP_FIND_MEMBER_FN, 166, TABLE)                                           \
    X(OP_CLASS_CHECK, 167, TABLE)                                              \
    X(OP_CALL_VIRTUAL_NAME, 168, TABLE)

// The opcodes by name.
enum kvc_opcode : int32_t {
#define KVC_OPCODE_ENUM(name, number, run) name = number,
    KVC_OPCODES(KVC_OPCODE_ENUM)
#undef KVC_OPCODE_ENUM
};

// How the VM runs an instruction (the run column of the list).
enum class kvc_run : uint8_t { LOOP, BOTH, TABLE, DATA };

struct kvc_opcode_row {
    int32_t number;
    kvc_run run;
};

// The list as data, in the order written.
inline constexpr kvc_opcode_row KVC_OPCODE_ROWS[] = {
#define KVC_OPCODE_ROW(name, number, run) {number, kvc_run::run},
    KVC_OPCODES(KVC_OPCODE_ROW)
#undef KVC_OPCODE_ROW
};

// Every opcode is a number from 1 to 255 (the VM dispatches through a table
// of 256 entries) and no two instructions share one.
consteval bool kvc_opcodes_distinct()
{
    bool seen[256] = {};
    for (const kvc_opcode_row &r : KVC_OPCODE_ROWS) {
        if (r.number < 1 || r.number > 255 || seen[r.number]) return false;
        seen[r.number] = true;
    }
    return true;
}
static_assert(kvc_opcodes_distinct(), "two Kavu instructions share a number, or one lies outside 1..255");

// True for a number the list gives.
constexpr bool kvc_opcode_listed(int32_t op)
{
    for (const kvc_opcode_row &r : KVC_OPCODE_ROWS)
        if (r.number == op) return true;
    return false;
}

// The typed locals other than OP_NEW_LOCAL (operand: the name).
constexpr bool kvc_is_typed_local(int32_t op)
{
    return (op >= OP_LOCAL_COMPLEX_MATRIX && op <= OP_LOCAL_POINTER_SCALAR) ||
           (op >= OP_LOCAL_STRUCT_MATRIX && op <= OP_LOCAL_STRUCT_SCALAR) ||
           (op >= OP_LOCAL_CLASS_MATRIX && op <= OP_LOCAL_CLASS_SCALAR);
}

// The defaults of optional arguments (operands: the argument number, the
// name).
constexpr bool kvc_is_optional_default(int32_t op)
{
    return (op >= OP_OPTIONAL_REAL_MATRIX && op <= OP_OPTIONAL_POINTER_SCALAR) ||
           (op >= OP_OPTIONAL_STRUCT_MATRIX && op <= OP_OPTIONAL_STRUCT_COLVECTOR) ||
           (op >= OP_OPTIONAL_CLASS_MATRIX && op <= OP_OPTIONAL_CLASS_COLVECTOR);
}
