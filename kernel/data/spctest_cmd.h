// _spctest: an internal command for timing, with the timers around it, the
// expression compiler, the evaluator and the dataset's cell access. It
// repeats one elementary operation a given number of times and prints
// nothing.
#pragma once

// _spctest compexp|xeq = exp, r(#)
// _spctest data|store varlist, r(#)
// _spctest inlinedata|inlinestore varlist, r(#) [smartsegmentlogic]
int cmd_spctest(int arg);
