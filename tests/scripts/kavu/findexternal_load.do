* findexternal("name()") of a function that is not in memory looks for it
* along the ado path and loads it, as a call of it would; a name that no
* file holds still gives NULL.
kavu: real scalar twice_fx(x) { return(2*x) }
kavu: kavu kosave twice_fx(), replace
kavu: kavu clear
kavu: f = findexternal("twice_fx()")
kavu: f == NULL
kavu: (*f)(21)
kavu: nameexternal(f)
kavu: findexternal("nowhere_fx()") == NULL
