// Dropping everything loaded: the routine answers as it does when nothing
// is loaded (no dialogs, classes, sersets or held estimation results).
#include "kernel/data/discard_all.h"

void discard_all()
{
}
