// What the graphics register with the areas below them at start-up.
#pragma once

// The list of graphs a command drew, for the dynamic documents, and the
// graphs' part of discard.
void graphics_register();
