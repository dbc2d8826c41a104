// What the estimation area registers at start-up.
#pragma once

// The -rngstream# switch and its start-up note.
void estimation_register();
