#include "kernel/data/bcal.h"

// No business-calendar loader is part of this build: calendars hold no
// internal pointers yet, so a reloaded payload is left as it was read.
void bcal_layout(void *calendar)
{
    (void)calendar;
}
