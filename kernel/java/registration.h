// What the Java bridge registers at start-up.
#pragma once

// The -OnUpdateRestart switch keeps the Java virtual machine from starting.
void java_register();
