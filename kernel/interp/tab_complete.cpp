// Tab completion. The name sources it completes from (variables of the
// dataset, files, commands) are not part of this build: with nothing to
// complete from, there is nothing to insert and no candidate list.
#include "kernel/interp/tab_complete.h"

int tab_complete(const char *text, std::string *insert, int caret, std::string *partial,
                 std::vector<std::string> *candidates)
{
    (void)text;
    (void)caret;
    if (insert)
        insert->clear();
    if (partial)
        partial->clear();
    if (candidates)
        candidates->clear();
    return 0;
}
