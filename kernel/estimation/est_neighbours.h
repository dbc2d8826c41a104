// What the estimation infrastructure needs from subsystems that are not
// built yet, answering as they do when their objects are absent.
#pragma once

// Tells Kavu's views of the dataset that a variable position is gone; with
// no Kavu views open there is nothing to tell.
void kv_views_drop_var(int position);

// The class code 0 to 11 of the current estimation results, from est_state;
// the margins flag it consults is not kept by this build (read as clear).
int _check_eclass();

// The held estimation results: 301 slots. est_hold_drop releases one
// slot's held objects, sample variable and files; with nothing held it has
// nothing to release. est_hold_basename is the base name of the held
// results' temporary files, empty while none was written.
constexpr int EST_HOLD_SLOTS = 301;
void est_hold_drop(int slot);
const char *est_hold_basename();
