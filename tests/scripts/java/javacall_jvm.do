* the virtual machine starts once; the natives are registered by that start
jniinit
di _rc
jniinit
di _rc
* the method's int result is the return code
javacall com.korva.test.Calls seven, classpath(korva-test.jar)
di _rc
* ui is accepted and changes nothing; jars() may be abbreviated to three
* letters, classpath() not at all
javacall com.korva.test.Calls seven, jar(korva-test.jar) ui
javacall com.korva.test.Calls seven, class(korva-test.jar)
javacall com.korva.test.Calls echo, classpath(korva-test.jar) args(x) ui
* a quoted two-word middle argument stays one string, without its quotes
javacall com.korva.test.Calls echo, classpath(korva-test.jar) args(first "two words" last)
javacall com.korva.test.Calls echo, classpath(korva-test.jar)
* a class name with slashes reaches Java with dots
javacall "com/korva/test/Calls" whoami, classpath(korva-test.jar)
* an exception: its stack trace, one line each, and 5100
javacall com.korva.test.Calls fail, classpath(korva-test.jar)
* an absent class or method is a Java exception as well
javacall com.korva.test.Nothing seven, classpath(korva-test.jar)
javacall com.korva.test.Calls nothing, classpath(korva-test.jar)
* Java code runs commands and sees the caller's version
javacall com.korva.test.Calls run, classpath(korva-test.jar) args("display 2+2" "local x = 5")
javacall com.korva.test.Calls run, classpath(korva-test.jar) args("nosuchcommand")
version 12: javacall com.korva.test.Calls version, classpath(korva-test.jar)
javacall com.korva.test.Calls version, jars(korva-test.jar) classpath(korva-test.jar)
* the class path of the last call
query java
* once Java runs the settings take effect only after a restart
set java_heapmax 512m
set java_heapmax
discard
javacall com.korva.test.Calls seven, classpath(korva-test.jar)
