// Inline markup and syntax-diagram directives: styles, fonts, underline,
// superscript and subscript, font faces, entities, command abbreviations,
// options, manual references, placeholders, markers, aliases, c() values,
// Viewer menu entries and the switch to old-style help text.
#pragma once

struct kmcl_args;

int kmcl_set_style(kmcl_args *a, int code);
int kmcl_set_font(kmcl_args *a, int bits);
int kmcl_dir_ul(kmcl_args *a, int);
int kmcl_dir_supsub(kmcl_args *a, int bit);
int kmcl_dir_fontface(kmcl_args *a, int);
int kmcl_dir_face_alias(kmcl_args *a, int which);
int kmcl_entity(kmcl_args *a, int symbol_letter, const char *utf8_text);
int kmcl_dir_cmdab(kmcl_args *a, int);
int kmcl_dir_opt(kmcl_args *a, int opth);
int kmcl_dir_manhelp(kmcl_args *a, int italic);
int kmcl_dir_manlink(kmcl_args *a, int italic);
int kmcl_dir_placeholder(kmcl_args *a, int which);
int kmcl_dir_fixed(kmcl_args *a, int which);
int kmcl_dir_marker(kmcl_args *a, int);
int kmcl_dir_findalias(kmcl_args *a, int);
int kmcl_dir_ccl(kmcl_args *a, int);
int kmcl_dir_viewer(kmcl_args *a, int event);
int kmcl_dir_k6hlp(kmcl_args *a, int);
int kmcl_optional_text(kmcl_args *a);
// Face-alias names, indexed by kmcl_dir_face_alias's argument.
extern const char *const kmcl_face_aliases[4];
