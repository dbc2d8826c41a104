* The Kavu functions an ado-file compiles for its own use are listed with
* its program and go with it: after each way of dropping the program the
* file loads again.
ksq
program dir
program drop ksq
program dir
ksq
discard
ksq
program drop _allado
ksq
program drop _all
ksq
