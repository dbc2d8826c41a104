* A strL cell of multi-byte characters shows as much as a str cell of the
* same text, and ".." when it is cut: the copy taken for the field is cut by
* columns, not by bytes.
set obs 3
generate strL l = 50*"日" in 1
replace l = 5*"日" in 2
replace l = "a" + 80*"é" in 3
generate str240 s = l
list
list l s, linesize(40)
clist l
