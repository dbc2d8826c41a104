// What the graphics register with the areas below them at start-up.
#pragma once

// The list of graphs a command drew, for the dynamic documents.
void graphics_register();
