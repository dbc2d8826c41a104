// What the Java bridge registers with the areas below it at start-up: its
// part of discard and of a package install (Java classes are loaded afresh
// when next used), and the -OnUpdateRestart switch, which keeps the Java
// virtual machine from starting.
#pragma once

void java_register();
