* How Kavu blocks read from a do-file end: a statement that fails in the
* middle of its continuation lines ends the block after the skip with one
* closing rule, a failing statement skips the rest up to end, and code an
* ado-file defines while it is being loaded compiles under kavustrict
do cut, nostop
set kavustrict on
kstrictload
capture noisily kstrictrun
kavu
function kstrict_typed() { t = 1; return(t) }
end
query kavu
