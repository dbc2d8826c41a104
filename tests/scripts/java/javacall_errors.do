* javacall's own checks, before any Java virtual machine is needed
javacall
javacall Foo
javacall Foo bar
* class and method words that are no Java names (a path, separators
* inside the word, empty parts, a leading digit, a blank in quotes)
javacall ../../etc/passwd main, systempath
javacall a..b main, systempath
javacall a-b main, systempath
javacall 1a.B main, systempath
javacall "a b" main, systempath
javacall Foo ../m, systempath
javacall Foo m.n, systempath
javacall Foo bar, nosuch(1)
javacall Foo bar, jars("a.jar b.jar)
set debug on
javacall Foo bar, jars("a.jar b.jar)
javacall Foo bar, classpath(`"x"' "y)
set debug off
* a library that does not load, then one that is not there
set java_vmpath notajvm.so
jniinit
erase notajvm.so
jniinit
jniinit
* under version 14 neither option is needed: the call goes on to Java
version 14: javacall Foo bar
javacall Foo bar, jars(a.jar)
javacall Foo bar, systempath
