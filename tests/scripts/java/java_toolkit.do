* Java code prints as KMCL in the result and error styles, line by line
* without carriage returns, and uses the kernel's utilities
javacall com.korva.test.ToolkitCalls run, classpath(korva-test.jar)
set debug on
javacall com.korva.test.ToolkitCalls run, classpath(korva-test.jar)
set debug off
di %20.0fc 1234567.5
