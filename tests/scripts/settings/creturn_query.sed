s/^\(      set processors       1          1-\)[0-9]*$/\1NPROC/
s/^\(      set locale_ui        \).*$/\1LOCALE/
s|^\(      set java_vmpath      \).*libjvm\.so$|\1JVM|
