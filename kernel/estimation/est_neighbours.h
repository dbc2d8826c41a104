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
