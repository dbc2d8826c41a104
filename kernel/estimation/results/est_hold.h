// Held estimation results: 301 slots in which the current estimation
// results are set aside while other estimations run, and the clearing of
// the current results together with their sample variable.
//
// Each slot s owns 17 named-object kinds, 62 + 301 t + s for t = 0 .. 16:
//   t  held from kind          t  held from kind
//   0  25 e() scalars          9  49 estimation stripes
//   1  26 e() macros          10  5 estimation matrices and header, and 2
//   2  27 e() matrices               (the S_E_ global macros, told apart by
//   3  28 e() row stripes             their prefix)
//   4  29 e() column stripes  11  54, 12  55 e() stripe annexes
//   5  11 S_E_ column stripes 13, 14 annexes of the held S_E_ stripes
//   6  10 S_E_ row stripes    15  56 estimation stripe annexes
//   7  9 S_E_ global matrices 16  60 further estimation objects
//   8  15 S_E_ global scalars
// The S_E_ objects of kinds 2, 9, 10, 11 and 15 move by name; the others
// move wholesale.
#pragma once
#include <cstdint>

struct syntax_ctx;

constexpr int EST_HOLD_SLOTS = 301;
constexpr int EST_HOLD_ORDINARY = 300;   // slot 300 is kept for estsystem
constexpr int EST_HOLD_TABLES = 17;
constexpr int EST_HOLD_NAME = 129;

inline int est_held_kind(int table, int slot) { return 62 + 301 * table + slot; }

struct est_hold_slot {
    int32_t state = 0;              // 0 free, -1 held without results, else the held est_state
    uint8_t state_flag = 0;         // the held est_fv_stripe_flag
    uint8_t from_store = 0;         // held with option estimates
    char hold_name[EST_HOLD_NAME] = {};
    char sample_varname[EST_HOLD_NAME] = {};
};

struct est_hold_state {
    est_hold_slot slot[EST_HOLD_SLOTS];
    int32_t restore_slot = 0;       // slot + 1 marked for automatic restore, 0 none
    uint8_t temp_holds_exist = 0;   // a hold was made under a temporary name
    uint8_t started = 0;            // the table was emptied once after start-up
};
extern est_hold_state est_holds;

// Every object of kind whose name begins with "S_E_": freed (target -1)
// or moved to kind target.
void est_results_swap(int kind, int target);
// The same for the stripes of a stripe kind, with their annex objects.
void est_matrices_swap(int stripe_kind, int target);
// Copies the S_E_ objects of kind into kind target (held with copy); on a
// failure the slot is released and the answer is true.
bool est_results_swap_scalars(int kind, int target, int slot);
// The same for the S_E_ stripes of a stripe kind.
bool est_results_swap_macros(int stripe_kind, int target, int slot);
// Copies every object (est_copy_kind) or every stripe (est_copy_stripes)
// of a kind into a held kind; on a failure the slot is released (the
// stripe copy prints the message of 950) and the answer is true.
bool est_copy_kind(int kind, int held_kind, int slot);
bool est_copy_stripes(int kind, int held_kind, int slot);

// Releases a slot: its held objects, its sample variable, its copy of the
// simulation file; then it is free.
void est_hold_drop(int slot);

// Clears e() and, with drop_sample, the variable "(e)"; unless keep_file,
// the recorded simulation file goes (when this session made it). Returns
// 1 when Break is pending, else 950: the code of the failing caller.
int est_results_clear(syntax_ctx *syntax, int drop_sample, int keep_file);

// The base name of the held results' simulation files: the recorded
// simulation file, empty when none.
const char *est_hold_basename();

// The held copy of the simulation file for a slot: "%s.%d".
void est_simfile_slot_path(char *dst, int size, int slot);
// Whether the recorded simulation file may be renamed or deleted: only a
// file this session made in its private temporary folder.
bool est_simfile_is_ours();

// Moves variable v behind every other variable and drops it (the kept
// variable count follows).
void est_var_drop(int v);
// Gives variable v a name without the checks of a new name (for "(e)",
// which no user name can be); its label and characteristics stay with it.
void est_var_set_name(int v, const char *name);
