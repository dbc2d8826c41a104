// What the expression area registers at start-up.
#pragma once

// Its start-up and shutdown pieces: the string pools.
void expr_register();
