/*
 * Defines ksettings, the kernel_settings object that other code shares.
 */
#include "kernel/interp/settings/kernel_settings.h"

kernel_settings ksettings;
