// discard: drops everything loaded from files along the ado-path or built
// up for programs (programs, class definitions, dialogs, business
// calendars, saved parses, held estimation results and more), so that the
// next use loads it again.
#pragma once

// Drops all of it; also called after the named-object store is rebuilt from
// its swap file and after new files were installed.
void discard_all();
