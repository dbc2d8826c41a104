// What the terminal host registers with the core at start-up.
#pragma once

// The host's part of the Break poll, its pieces of start-up and shutdown,
// its message box.
void winhost_register();
