* A definition whose name is a reserved word fails, and none of its block's
* lines runs as a command of its own; nor do the lines of a block opened
* without a name outside a class file.
global LEAK
class _n {
    global LEAK "`LEAK' _n"
    double a
}
class _pi {
    global LEAK "`LEAK' _pi"
}
class {
    global LEAK "`LEAK' nameless"
}
display "[$LEAK]"
class toplevel
display "[`r(list)']"
* The name is free for a class of its own afterwards.
class ok_n {
    double a = 1
}
display "`.ok_n.a'"
class free _all
