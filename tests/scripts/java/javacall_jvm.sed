/^        at java\.base\//d
/^> /d
s/^\(      heap usage  *\)[0-9]*m$/\1Nm/
s/^\(      system classpath  *\).*$/\1PATH/
s/^\(      set java_vmpath  *\).*$/\1PATH/
