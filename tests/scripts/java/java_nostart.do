* A Java virtual machine that cannot start (a heap far beyond the address
* space) fails each Java call with the machine's own reason and 5003, and
* the session and its data go on; with the setting put back Java starts.
set obs 2
gen x = _n
set java_heapmax 900000000m
capture noisily jniinit
display _rc
capture noisily javacall com.korva.test.Calls seven, classpath(korva-test.jar)
display _rc
kavu: _proj_open("none.krpr", 0)
set java_heapmax
javacall com.korva.test.Calls seven, classpath(korva-test.jar)
summarize x
