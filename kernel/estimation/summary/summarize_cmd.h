// summarize [varlist] [if] [in] [weight] [, detail meanonly format
// separator(#) display-options]: for every variable (or design column of a
// factor-variable list) the observations used, the (weighted) mean,
// standard deviation, minimum and maximum, left in r() for the last row;
// with detail the report of summarize_detail.h.
#pragma once
#include <cstdint>

struct syntax_ctx;
struct ms_stripe;
struct ms_elinfo;
struct diopts;
struct fvdispopts;

// The rows of the parsed context: its design columns when it works on
// virtual columns, else its varlist entries.
int summarize_row_count(const syntax_ctx *ctx);
// The dataset variable holding row i: the variable itself, or a
// temporary "_delete" variable for a design column or an operated
// variable (dropped by the caller after the row). 0 or the code of its
// creation, 1 after Break.
int summarize_row_source(syntax_ctx *ctx, int i, int *var);
// True when row i is a dataset variable as it stands (no temporary).
bool summarize_row_is_plain(const syntax_ctx *ctx, int i);
// The value format of row i: "%9.0g", or with the format option the row's
// display format merged into it. out holds at least 57 bytes.
char *summarize_row_format(const syntax_ctx *ctx, int i, bool format, char *out);

// The table of the rows over the sample; each row's results posted in
// turn. With meanonly nothing is shown (stripe and label records may then
// be null). 0 or the first failing code.
int summarize_moments(syntax_ctx *ctx, bool format, bool meanonly, int separator, ms_stripe *ms, ms_elinfo *info,
                      diopts *dopts, fvdispopts *fopts);
