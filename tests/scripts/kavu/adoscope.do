* Kavu functions and classes an ado-file defines are private to its scope:
* its programs find them first, other code does not see them, and a
* global function of the same name may be defined beside them
kscope
kavu: kscope_helper(1)
kavu: real scalar kscope_helper(x) return(-x)
kavu: kscope_helper(1)
kscope
kavu: kavu describe
kavu: kscope_c()
