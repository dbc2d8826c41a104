// The kernel's byte-oriented regular-expression engine: a compiler that
// turns a pattern into a node program and a backtracking matcher that runs
// the program on a NUL-terminated subject, leaving the positions of the
// whole match and of up to nine parenthesised subexpressions in the record.
//
// Syntax: branches separated by "|"; pieces are atoms followed by "*", "+"
// or "?"; atoms are "(...)", ".", "^", "$", "[set]", "[^set]", "\c" (c
// literally) and any other byte. No locale, no case folding: a multibyte
// character is a run of bytes.
#pragma once
#include <cstdint>

constexpr int REGEX_NSUBEXP = 10;          // pair 0 and subexpressions 1..9
constexpr unsigned char REGEX_MAGIC = 0234; // first byte of every program
constexpr long REGEX_PROGRAM_MAX = 32767;   // programs reaching this size are refused

// The compiled-expression record; one block of the kernel allocator
// (mem_alloc), released by the caller with mem_free.
struct regex_prog {
    const char *startp[REGEX_NSUBEXP];  // starts in the subject; null when not set
    const char *endp[REGEX_NSUBEXP];    // ends (one past the last byte)
    char regstart;                      // byte every match begins with, 0 none
    char reganch;                       // 1 when only position 0 can match
    const char *regmust;                // literal run every match contains, or null
    int32_t regmlen;                    // its length
    char program[1];                    // the node program, REGEX_MAGIC first
};

// Compiles pattern; the record, or null after "regexp: <message>" has been
// printed at the error level.
regex_prog *regex_compile(const char *pattern);

// 1 when prog matches somewhere in subject (startp/endp filled), 0 when it
// does not or on error (the error line printed).
int regex_exec(regex_prog *prog, const char *subject);
