// What the terminal host registers with the core at start-up.
#pragma once

// The host's part of the Break poll and its keyboard for the Results
// stream's pauses.
void winhost_register();
