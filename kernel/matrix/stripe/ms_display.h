// Coefficient-table display options and row labels: the two option sets
// of tables with one row per stripe element, the element-information record
// that holds one row's label lines and statistics, whether a row is shown,
// the writing of label lines with their spaces and bars, and the short
// element labels of dialogs and the matrix language.
#pragma once
#include <cstdint>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/stripe/ms_types.h"

struct syntax_ctx;
struct strpool;

constexpr int DIOPTS_FORMAT_SIZE = 57;

// Coefficient-table options. On/off fields are 0 or 1, or 2 when absent and
// no defaults were asked for.
struct diopts {
    uint8_t vsquish;
    uint8_t allbaselevels;
    uint8_t baselevels;
    uint8_t emptycells;
    uint8_t omitted;
    uint8_t lstretch;
    uint8_t coeflegend;
    uint8_t selegend;
    uint8_t noci;
    uint8_t nopvalues;
    char cformat[DIOPTS_FORMAT_SIZE];
    char sformat[DIOPTS_FORMAT_SIZE];
    char pformat[DIOPTS_FORMAT_SIZE];
};

// Factor-variable label options.
struct fvdispopts {
    int32_t indent;
    int32_t width;
    int32_t nextra;
    int32_t wextra;
    int32_t fvignore;
    uint8_t flignore, first, constant, name, vbar, v0bar, v1bar, v1space, nolevel, compare, coding, versus,
        joint, gsem, mecmd, sem, star, fvlabel;
    uint32_t fvwrap;
    uint8_t fvwrapon;
    uint8_t nocommas, markdown;
    uint8_t brief;
    uint8_t notfirst;
    uint8_t indent_pending;
    int32_t indent_extra;
};

// One row's label lines and statistics. Pool entry 0 is the text in one
// piece; when that did not fit, entries 1 onward are its lines.
struct ms_elinfo {
    uint32_t kind;          // MS_TT_* of the element
    uint8_t newgroup;
    uint8_t apart;
    int32_t nlevparts;
    strpool *name;          // header lines
    strpool *op;            // operator lines
    strpool *level;         // level or contrast lines
    uint8_t mark_base, mark_empty, mark_omit, slashname;
    uint8_t implied_any, idlevel, hasfunc;
    double coef, se, stdcoef;
};

// 0 or 198.
int diopts_parse(syntax_ctx *ctx, diopts *out, int defaults, int formats);
// The Break word or 198.
int diopts_parse_fv(syntax_ctx *ctx, fvdispopts *out, int defaults, int brief);

// 950 (pools made so far released) on failure or for no record.
int ms_elinfo_init(ms_elinfo *info);
void ms_elinfo_free(ms_elinfo *info);
// Fills the record of element index of a table that starts at element first.
int ms_elinfo_fill(ms_elinfo *info, const diopts *dopts, const fvdispopts *fopts, const ms_stripe *ms, int first,
                   int index);
// The coefficient, standard error and standardized coefficient of element
// index of the current estimation results.
void ms_elinfo_stats(ms_elinfo *info, int index);
bool ms_elinfo_visible(const ms_elinfo *info, const diopts *dopts);

// Writes a row's label lines; one label line with its adjustment (-1, 0,
// 1) and bars flag.
int ms_label_show(ms_elinfo *info, const diopts *dopts, fvdispopts *fopts);
void ms_label_line(const char *text, const fvdispopts *fopts, int adjust, int bars);

// The short label of one element into a pool; one pool per element (an
// array kept under the stripe's name, null on failure).
int ms_element_label(const ms_stripe *ms, int index, int width, int wide, int flag, int colon, strpool *pool,
                     char *buffer);
strpool **ms_element_label_pools(const ms_stripe *ms, int width, int wide, int flag, int colon);
void ms_element_label_pools_free(const ms_stripe *ms, strpool **pools);
// The label lines of a parsed element into a pool.
int ms_desc_display_text(const ms_eldesc *desc, int width, int one_line_first, int wide, strpool *pool,
                         char *buffer);

// Fit a level label to a width (results written over text, which has room
// for the text and 3 bytes more).
void ms_label_fit(char *text, int width);
void ms_label_cut(char *text, int width);
