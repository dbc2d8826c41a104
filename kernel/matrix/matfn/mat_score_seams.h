// What matrix score needs from stripes that know their factor variables,
// which are not in the kernel yet.
#pragma once

struct ms_stripe;

// True when elements first .. end-1 carry factor variables, interactions or
// latent terms (anything but plain, possibly operated, names).
bool ms_has_fv_columns(const ms_stripe *ms, int first, int end);
// The factor-variable list of elements first .. end-1 that the score reads
// its columns from. No list can be made from a stripe yet: such columns are
// refused as the plain path refuses a name that is no variable (198).
int fvlist_from_stripe(const ms_stripe *ms, int first, int end);
