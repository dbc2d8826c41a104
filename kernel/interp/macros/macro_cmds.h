// The macro definition commands: local, global, c_local and macro
// (define, dir, list, drop, shift), and the definer the stored-result
// commands share.
#pragma once
#include <cstdint>

// Codes of the definer: what the name is stored as and where the value goes.
enum mac_define_code {
    MAC_DEF_MACRO = 0,     // macro define: the name as typed
    MAC_DEF_LOCAL = 1,     // local: "_" + name
    MAC_DEF_GLOBAL = 2,    // global: a name beginning with "_" is refused
    MAC_DEF_RETURN = 4,    // return local: the running program's pending return()
    MAC_DEF_ERETURN = 5,   // ereturn local
    MAC_DEF_SRETURN = 6,   // sreturn local
    MAC_DEF_CLOCAL = 7,    // c_local: the caller's locals
};

// The definer; buffer is an M-byte work buffer owned by the caller.
int mac_define(int code, int32_t attribute, char *buffer);
// Takes an M-byte work buffer, runs the definer and releases it; 9710 when
// no buffer is free.
int mac_with_workbuf(int code, int32_t attribute);

// The macro-name check: 0, or 198 after the name message.
int mac_name_check(const char *name);

// Command handlers (dispatcher entries). local, global and c_local pass
// their definer code (1, 2, 7) as the argument; macro takes none.
int mac_cmd_define(int code);
int mac_cmd_macro(int arg);
