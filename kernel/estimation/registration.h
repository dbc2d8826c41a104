// What the estimation commands register with the areas below them at
// start-up.
#pragma once

// The data commands' drop of the estimation-sample variable before a save,
// and discard's drop of the held estimation results and of their file.
void estimation_register();
