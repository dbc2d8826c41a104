// Sample marking: mark, markout, marksample and markin. A marker is a byte
// variable holding 1 for an observation in the sample and 0 otherwise.
// The observation loops split over threads (when the processors setting
// allows and the problem is large enough) into contiguous chunks, each
// observation written by one thread, so the results are the same for any
// thread count.
#pragma once
#include <cstdint>

// mark newvar [if] [in] [weight] [, zeroweight noby]
int cmd_mark(int arg);
int mark_parallel(int arg);
// markout marker [varlist] [, strok sysmissok]
int cmd_markout(int arg);
// marksample lmacname [, novarlist strok zeroweight noby]
int cmd_marksample(int arg);
// markin [if] [in] [, name(lmacname) noby]
int cmd_markin(int arg);
int markin_parallel(int arg);
