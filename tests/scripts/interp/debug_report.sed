s/^\( *sysclock = \).*/\1CLOCK/
s/^Running on Linux .*/Running on Linux RELEASE (MACHINE)/
s/^Stack pointer = .*/Stack pointer = ADDRESS/
