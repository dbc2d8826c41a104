// The memory and dataset-size settings: the dataset store's memory
// settings (niceness, min_memory, max_memory, segmentsize, which alone
// accept once), matsize, the default storage type of new numeric
// variables, set obs, and the obsolete limit words. Each handler reads its
// arguments from interp.parse behind the setting word and returns a code.
#pragma once
#include <cstdint>

// The values live with their owners: the memory settings in the dataset
// store, matsize in ksettings, the default storage type and the four
// frozen flags in perm_settings (kernel/interp/settings/startup_prefs.h).

int set_niceness();
int set_min_memory();
int set_max_memory();
int set_segmentsize();
int set_virtual();
int set_obs();
int set_old_limits();
int set_matsize();
int set_type();
