// Dropping everything loaded from files or built up for programs, so that
// the next use reloads it (the discard command's service).
#pragma once

// Drops loaded programs, class definitions, dialogs and held estimation
// state. Until the data-management commands keep that state here, there is
// nothing loaded for it to drop and it does nothing.
void discard_all();
