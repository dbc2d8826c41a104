#pragma once
// gdi subcommands that set the drawing state of the current device.
#include <string>

// Runs the state subcommand named w on the rest of the line; *handled is
// false when w is not one of them. Without a current device the checks run
// and nothing is recorded.
int gdi_state_cmd(const std::string &w, bool *handled);
