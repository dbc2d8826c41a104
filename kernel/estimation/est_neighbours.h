// What the estimation infrastructure needs from subsystems that are not
// built yet, answering as they do when their objects are absent.
#pragma once

// Tells Kavu's views of the dataset that a variable position is gone; with
// no Kavu views open there is nothing to tell.
void kv_views_drop_var(int position);

// The saved linear-regression state (the kind-5 record "regress"): the
// multiplier of the standard errors of the linear-regression classes and
// whether an omitted constant is hidden from coefficient tables. The
// regression code that keeps the record is not built: the multiplier is 1
// and no constant is hidden.
double reg_variance_multiplier();
bool reg_hides_omitted_cons();

// The coefficient table of maximum-likelihood results that matrix mlout
// prints (its note, headings, equation lines and rows), built by the shared
// estimation-table routines that are not in the kernel yet: nothing is
// printed. 0, or 1 after Break.
int ml_coef_table(const char *eform, int first, int plus, int neq, double level);
