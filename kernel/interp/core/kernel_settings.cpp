/*
 * Holds the one shared settings record, which starts with the declared defaults.
 */
#include "kernel/interp/core/kernel_settings.h"

kernel_settings ksettings;
