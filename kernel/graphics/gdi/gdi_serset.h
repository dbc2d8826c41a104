#pragma once
// gdi subcommands that draw whole plots from a serset, and the two axis
// scale subcommands.
#include <string>

// Runs the subcommand named w; *handled false when w is not one of them.
int gdi_serset_cmd(const std::string &w, bool *handled);
