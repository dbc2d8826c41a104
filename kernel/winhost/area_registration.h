// Start-up registration: each area of the kernel above the core hands the
// core what it adds to the shared services (hooks, table entries) in its
// own registration routine; areas_register calls them all, once, before
// anything else at start-up. The core then calls through what was
// registered and never includes a higher area.
#pragma once

// Registers every area; a second call does nothing.
void areas_register();
