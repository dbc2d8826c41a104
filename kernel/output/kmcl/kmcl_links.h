// Link directives and old-style help text: the KMCL directives that make
// clickable spans ({help}, {search}, {dialog}, ...) and the older help
// form with links between "@" signs and highlights between "^" signs.
#pragma once
#include <cstdint>

struct kmcl_stream;
struct kmcl_args;

enum { KMCL_TARGET_NONE = 0, KMCL_TARGET_REQUIRED = 1, KMCL_TARGET_OPTIONAL = 2 };

// The operation of every KMCL link directive; bold is set for {helpb}.
int kmcl_link_directive(kmcl_args *a, int kind, int target_rule, int bold);
// Render one line of old-style help text (without its newline).
void kmcl_old_help_line(kmcl_stream *s, const char *text, const char *end);
// Plain text with tabs expanded to the next multiple of 8 columns.
void kmcl_plain_run(kmcl_stream *s, const char *text, const char *end);
// A link from the inside of a pair of "@" signs; 0 valid, 1 invalid.
int kmcl_old_help_link(kmcl_stream *s, const char *text, const char *end);
// Record an old-style link and render its text; 0 valid, 1 invalid.
int kmcl_old_link(kmcl_stream *s, int kind, const char *target, const char *target_end,
                  const char *text, const char *text_end);
