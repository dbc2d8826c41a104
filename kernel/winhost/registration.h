// What the terminal host registers with the core at start-up.
#pragma once

// The host's part of the Break poll, and its list of recent files.
void winhost_register();
