// The KMCL directive interpreter: reads a directive's name, checks it
// against the vocabulary of the language, carries out the directives that
// only touch the stream's state and hands every other one to the renderer
// operation that implements it.
#pragma once
#include <cstdint>

struct kmcl_stream;

// Deepest nesting of directive texts that is interpreted.
constexpr int KMCL_MAX_DEPTH = 200;

// Runs the directive between the braces (start just after "{", end at
// "}"). 0 when it was valid and has been carried out; 1 when it was not,
// and the stream then shows it as written.
int kmcl_directive(kmcl_stream *s, const char *start, const char *end);

// An entity of the language ({&alpha}): its Symbol-font letter and the
// UTF-8 encoding of its character (at most 3 bytes and a NUL).
struct kmcl_entity_def {
    const char *name;     // without the "&"
    uint8_t symbol;
    char text[5];
};
// The entity of a name (without "&"), or null.
const kmcl_entity_def *kmcl_entity_find(const char *name, int length);
