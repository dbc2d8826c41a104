// What macro expansion and the extended macro functions need of the areas
// above the language. Each area sets its part when it registers; a null
// hook is what the program does without that area.
#pragma once
#include <string>

struct parse_ctx;

struct macro_hooks {
    // "`.ref'": the class system's text of an object reference (programs
    // area), and the drop of the value its evaluation returned.
    std::string (*class_text)(const char *ref);
    void (*class_return_clear)();
    // Whether e(name) names a standard estimation matrix (b, V, Cns) that
    // exists (matrix area).
    bool (*est_matrix_exists)(const char *name);
    // "`gdi(name)'", "`_gedi(text)'" and "`_sedi(text)'": the drawing
    // layer's answers about its device, the graph editor's device and the
    // builder's preferences (graphics area); "" without it.
    std::string (*gdi_query)(const std::string &name);
    std::string (*gedi_query)(const std::string &text);
    std::string (*sedi_query)(const std::string &text);
};
extern macro_hooks macro_hook;

// The extended macro functions whose facts live in the areas above the
// language, one slot each; the dispatcher matches the function word and
// calls the slot, and a word whose slot is empty is an unknown function.
enum macfn_slot : int {
    MACFN_DISPLAY,          // display: a formatted value (data area)
    MACFN_SERSET,           // serset (graphics area)
    MACFN_MATRIX_NAMES,     // rownames .. collfnames, rowvarlist .. (matrix area)
    MACFN_MATRIX_NUMB,      // rownumb, colnumb
    MACFN_MATRIX_EQNUMB,    // roweqnumb, coleqnumb
    MACFN_MATRIX_SIZE,      // rowsof, colsof, rownfreeparms .. colnlfs
    MACFN_REGEXMATCH,       // regexmatch, regexreplace, regexsubexp (programs area)
    MACFN_REGEXREPLACE,
    MACFN_REGEXSUBEXP,
    MACFN_COUNT
};

// A macro function: the words after the function word are read from pc;
// word is the function word as typed; out has the macro capacity. 0, or
// the code after its message.
using macfn_piece = int (*)(parse_ctx *pc, const char *word, char *out);
extern macfn_piece macfn_pieces[MACFN_COUNT];
