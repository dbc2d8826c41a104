* Single dataset cells from Kavu: reading and storing by storage type,
* strings and strLs (binary bytes included), out-of-range positions, and
* variable numbers by name.
set obs 3
generate byte b = 1
generate int i = 1
generate long l = 1
generate float f = 1
generate double d = _n
generate str5 s = "abc"
generate strL sl = "abcdef"
generate byte longname = 7
kavu
_kr_store(1, 1, 100.7); _kr_store(2, 1, 101); _kr_store(3, 1, -127.9)
_kr_data(1, 1), _kr_data(2, 1), _kr_data(3, 1)
_kr_store(1, 1, -128); _kr_store(2, 1, .z + 1); _kr_data(1, 1), _kr_data(2, 1)
_kr_store(1, 2, .b); _kr_data(1, 2)
_kr_store(1, 3, 1e10); _kr_data(1, 3)
_kr_store(1, 4, 1e-40); _kr_store(2, 4, 3e38); _kr_store(3, 4, .c)
_kr_data(1, 4), _kr_data(2, 4), _kr_data(3, 4)
_kr_data(0, 1), _kr_data(4, 1), _kr_data(1, 9), _kr_data(1, 6)
_kr_data(3.5, 1), _kr_data(1, 8.5), _kr_data(2.9, 1.9)
_kr_store(0, 1, 5); _kr_store(1, 9, 5); _kr_sstore(9, 6, "x")
_kr_sdata(1, 6), _kr_sdata(1, 7), _kr_sdata(1, 5), _kr_sdata(9, 6)
strlen(_kr_sdata(1, 5))
_kr_sstore(2, 6, "abcdefgh"); _kr_sdata(2, 6)
bin = "x" + char(0) + "y"
_kr_sstore(2, 7, bin); t = _kr_sdata(2, 7); strlen(t), t == bin
_kr_sstore(3, 7, "plain"); _kr_sdata(3, 7)
_kr_sstore(1, 5, "no"); _kr_store(1, 6, 5); _kr_data(1, 5)
_kr_sdata(1, 6)
_kr_strlpart("sl", 1, 3), _kr_strlpart("sl", 1, 99), _kr_strlpart("sl", 1, 0), _kr_strlpart("s", 1, 3)
strlen(_kr_strlpart("sl", 2, 3)), strlen(_kr_strlpart("nosuch", 1, 3))
_kr_data(1, "a")
_kr_data((1, 2), 1)
kr_varindex(("d", "b", "sl"))
kr_varindex("longn")
_kr_varindex(("longn", "b"))
kr_varindex("longn", 1), _kr_varindex("longn", .)
_kr_varindex("dou", 1)
_kr_varindex("d ")
kr_varindex(("d" \ "b"))
end
list
