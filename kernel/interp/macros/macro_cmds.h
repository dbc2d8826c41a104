// The macro definition commands: local, global, c_local and macro
// (define, dir, list, drop, shift), and the definer the stored-result
// commands share.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/commands.h"  // the definer codes

// The definer; buffer is an M-byte work buffer owned by the caller.
int mac_define(int code, int32_t attribute, char *buffer);
// Takes an M-byte work buffer, runs the definer and releases it; 9710 when
// no buffer is free.
int mac_with_workbuf(int code, int32_t attribute);

// The macro-name check: 0, or 198 after the name message.
int mac_name_check(const char *name);
// A local's stored name: "_" followed by the token, cut to the longest
// token, so that a refused name is shown whole in its message.
std::string mac_local_stored(const std::string &token);
