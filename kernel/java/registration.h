// What the Java bridge registers with the areas below it at start-up.
#pragma once

// Its part of discard and of a package install: Java classes are loaded
// afresh when next used.
// The -OnUpdateRestart switch keeps the Java virtual machine from starting.
void java_register();
