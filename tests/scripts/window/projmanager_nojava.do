* When the Java virtual machine cannot be started (its library is no
* library), a project that does not exist cannot be made: the command
* fails and opens nothing; one that exists needs no Java and opens.
file open f using notjvm.so, write replace
file write f "not a library" _n
file close f
set java_vmpath "`c(pwd)'/notjvm.so"
capture noisily projmanager newproj
display _rc
capture confirm file newproj.krpr
display _rc
file open f using made.krpr, write replace
file write f "<korvaproject/>" _n
file close f
capture noisily projmanager made
display _rc
