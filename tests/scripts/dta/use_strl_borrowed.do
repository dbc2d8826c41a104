* strL cells that share values owned by a variable that is not loaded, in
* files whose values are stored once (use_strl_borrowed.py writes them; an
* independent reader gives the same table: 1 one one, 2 two two, 3 "" one,
* 4 four own4). An if condition may test the strL values themselves.
shell /usr/bin/python3 use_strl_borrowed.py
foreach f in b1 b2 {
    use `f', clear
    list, noobs
    use b id using `f', clear
    list, noobs
    use b id using `f' if id != 1, clear
    list, noobs
    use b using `f' in 3/4, clear
    list, noobs
    use id b using `f' if id >= 2, clear
    list, noobs
    use `f' if b == "one" | a == "four", clear
    list, noobs
    use b using `f' if strlen(b) == 3 in 2/4, clear
    list, noobs
}
