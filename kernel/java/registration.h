// What the Java bridge registers with the areas below it at start-up.
#pragma once

// Its part of discard.
void java_register();
