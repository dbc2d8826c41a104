* With JAVA_HOME unset and no java_vmpath setting the virtual machine still
* starts, and a method runs in it.
capture noisily jniinit
display _rc
capture noisily javacall com.korva.test.Calls seven, classpath(korva-test.jar)
display _rc
javacall com.korva.test.Calls echo, classpath(korva-test.jar) args(found)
