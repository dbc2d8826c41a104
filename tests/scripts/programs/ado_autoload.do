greet
program dir
program list greet
helper
greet
program drop greet
program dir
greet
program drop _allado
program dir
