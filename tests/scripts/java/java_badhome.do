* JAVA_HOME names a folder that holds no virtual machine: the search goes
* on, and a method runs.
capture noisily javacall com.korva.test.Calls seven, classpath(korva-test.jar)
display _rc
