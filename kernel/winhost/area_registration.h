// Start-up registration: each area of the kernel above the core hands the
// core what it adds to the shared services (hooks, table entries) in its
// own registration routine; areas_register calls them all, once, before
// anything else at start-up, and gives the dispatcher the command table.
// The core then calls through what was registered and never includes or
// calls a higher area. Both sit on the top floor, which may reach every
// area.
#pragma once

// Registers every area; a second call does nothing.
void areas_register();
