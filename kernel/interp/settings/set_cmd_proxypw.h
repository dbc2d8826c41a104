// The stored proxy password. The password itself is kept in the per-user
// secrets file (platform/secret_store.h); the settings value "httpproxypw"
// of section "Network" holds only a reference to it. The older stored form,
// a reversible scramble written into the settings file, is still read, but
// only to move the password into the secrets file at once.
#pragma once
#include <cstddef>
#include <string>

#include "include/korva/host/prefs.h"   // PROXY_PW_MAX, the bytes the password field holds

// The settings value that stands for "the password is in the secrets file".
extern const char PROXY_PW_REFERENCE[];

// Stores the current password (proxy_prefs.password) in the secrets file
// and writes the settings text into out (the reference, or "" when there is
// no password). 1 without writing anything when the password is longer
// than 79 bytes or the secrets file cannot be written; else 0.
int proxy_pw_encode(std::string &out);
// Sets the password from a stored settings text: 0 on success, 1 when the
// text is not accepted (the password is then empty). An older scrambled
// text is moved into the secrets file and the settings value rewritten.
int proxy_pw_decode(const char *text);
// The older scrambled form alone: 0 with the password in out, else 1.
int proxy_pw_unscramble(const char *text, std::string &out);
// What c() and query show for the password: a fixed mask, or "" when none.
const char *proxy_pw_mask();
// The fixed mask shown for any stored secret ("" when none is stored): it
// does not tell the secret's length.
const char *secret_mask(const char *secret);
