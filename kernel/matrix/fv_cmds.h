// The built-in commands through which ado-file programs parse
// factor-variable varlists: _fvparse, _lvset, _lvlist, _lvparse,
// _anovaparse, unopvarlist, _fv_check_depvar, fvexpand and _fvisclear.
// Each reads the rest of the command line and leaves its results in r().
#pragma once

int cmd_fvparse(int);
int cmd_lvset(int);
int cmd_lvlist(int);
int cmd_lvparse(int);
int cmd_anovaparse(int);
int cmd_unopvarlist(int);
int cmd_fv_check_depvar(int);
int cmd_fvexpand(int);
int cmd_fvisclear(int);
