* projmanager makes a project file that does not exist through the Java
* project store, then opens it; one that exists is opened as it is; when
* the store cannot make the file, the command fails.
capture noisily projmanager newproj
display _rc
confirm file newproj.krpr
shell grep -c "korvaproject" newproj.krpr
capture noisily projmanager newproj.krpr
display _rc
capture noisily projmanager using other
display _rc
confirm file other.krpr
* a folder that does not exist cannot hold the new file
capture noisily projmanager nofolder/deep
display _rc
