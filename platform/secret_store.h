// The per-user store of secrets (the proxy password, data-service keys):
// a file of its own, mode 0600, in the user's configuration folder
// ($XDG_CONFIG_HOME/korva/secrets, else ~/.config/korva/secrets; beside
// KORVA_PREFS as <that file>.secrets when it names the settings file). The
// general settings file never holds a secret. Values are kept as
// hexadecimal digit pairs, one "name=hex" line each; every change rewrites
// the file to a temporary file of mode 0600 and renames it over the old one.
#pragma once
#include <string>

// The path of the secrets file; 0, or 1 when no home folder is known.
int secret_path(std::string &out);
// Reads one secret; 0 when found, 1 when absent or unreadable.
int secret_get(const char *name, std::string &value);
// Writes one secret (an empty value deletes it); 0, or 1 when the file
// could not be written (it is then unchanged).
int secret_set(const char *name, const std::string &value);
