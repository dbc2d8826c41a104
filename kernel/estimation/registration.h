// What the estimation commands register with the areas below them at
// start-up: the data commands' drop of the estimation-sample variable before
// a save, discard's drop of the held estimation results and of their file,
// the global scalars for file read and the plug-ins, and the -rngstream#
// switch with its start-up note.
#pragma once

void estimation_register();
