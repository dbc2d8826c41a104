// What the terminal host registers with the core at start-up.
#pragma once

// The host's part of the Break poll, its list of recent files, and where
// the font layer's messages go.
void winhost_register();
