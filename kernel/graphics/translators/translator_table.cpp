// The translator table.
#include "kernel/graphics/translators/translator_table.h"

#include <cstring>

namespace {

// Turns a translator name into its kind number and back by scanning one constant table from the
// top. Both lookups read the same rows, so a new row serves both at once and no other state is
// involved.
struct translator_entry {
    const char *name;
    int kind;
};

// Kinds are stored rather than derived from position, because the numbering has gaps: 22 has no
// row, so translator_name(22) gives null. No row uses 0, which leaves it free to mean not found.
const translator_entry translators[] = {
    {"kmcl2txt", 1},    {"kmcl2log", 2},     {"kmcl2ps", 3},       {"log2ps", 4},      {"txt2ps", 5},
    {"kmcl2pdf", 6},    {"log2pdf", 7},      {"txt2pdf", 8},       {"kmcl2prn", 9},    {"log2prn", 10},
    {"txt2prn", 11},    {"gph2prn", 12},     {"Viewer2txt", 13},   {"Results2txt", 14}, {"Viewer2ps", 15},
    {"Results2ps", 16}, {"Viewer2pdf", 17},  {"Results2pdf", 18},  {"Viewer2prn", 19}, {"Results2prn", 20},
    {"Graph2prn", 21},  {"Graph2ps", 23},    {"Graph2eps", 24},    {"Graph2pdf", 25},  {"gph2ps", 26},
    {"gph2eps", 27},    {"gph2pdf", 28},     {"gph2wmf", 29},      {"Graph2wmf", 30},  {"gph2emf", 31},
    {"Graph2emf", 32},  {"Graph2png", 35},   {"Graph2tif", 36},    {"Graph2svg", 38},  {"gph2svg", 39},
};

}  // namespace

int translator_table(const char *name)
{
    if (!name) return 0;
    for (const translator_entry &t : translators)
        if (std::strcmp(t.name, name) == 0) return t.kind;
    return 0;
}

const char *translator_name(int kind)
{
    for (const translator_entry &t : translators)
        if (t.kind == kind) return t.name;
    return nullptr;
}
