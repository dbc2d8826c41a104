// What the estimation commands register with the areas below them at
#pragma once

// start-up.
// The data commands' drop of the estimation-sample variable before a save,
// and discard's drop of the held estimation results and of their file.
// The -rngstream# switch and its start-up note.
void estimation_register();
