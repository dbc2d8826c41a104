// What the Java bridge registers with the areas below it at start-up: its
// part of discard and of a package install (Java classes are loaded afresh
// when next used), the -OnUpdateRestart switch, which keeps the Java
// virtual machine from starting, and its settings: the query java panel and
// the set handlers of the heap and the library path.
#pragma once

void java_register();
