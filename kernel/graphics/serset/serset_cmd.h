// The serset command and its derived-series subcommands.
#pragma once

// serset [subcommand ...]: the return code of the subcommand.
int cmd_serset(int);
// serset create_xmedians yvar xvar [wvar] [, logx logy xmin() xmax() bands()]
int serset_create_xmedians();
// serset create_cspline yvar xvar [, n()]
int serset_create_cspline();
