* Unicode search, replacement and regular expressions. Positions count
* UTF-16 units: U+1F600 takes two.
local e = uchar(233)
local smile = uchar(128512)
display ustrpos("abcabc", "c") " " ustrpos("abcabc", "c", 4) " " ustrpos("abcabc", "c", 7) " " ustrpos("abcabc", "c", -5) " " ustrpos("abcabc", "") " " ustrpos("", "a")
display ustrpos("`smile'x", "x") " " ustrfindfirst("a`e'b", "b") " " ustrpos("abc", "c", .) " " ustrpos("a" + char(255) + "b", "b")
display ustrrpos("abcabc", "c") " " ustrrpos("abcabc", "c", 5) " " ustrrpos("abcabc", "c", 6) " " ustrrpos("abcabc", "c", 0) " " ustrfindlast("abab", "b") " " ustrrpos("abc", "")
display ustrreplace("aaa", "a", "b", 2) " " ustrreplace("aaa", "a", "b", .) " " ustrreplace("aaa", "a", "b", 0) " " ustrreplace("aaa", "", "b", .) " " ustrreplace("aaa", "a", "b", -1)
display usubinstr("aaaa", "aa", "b", 1) " " usubinstr("aaaa", "aa", "b", 5) " " ustrreplace("a`e'a", "`e'", "e", .) " " ustrreplace("`smile'`smile'", "`smile'", "s", 1)
* matching, with and without case
display ustrregexm("Hello", "l+") " " ustrregexm("Hello", "^l") " " ustrregexm("HELLO", "hello", 1) " " ustrregexm("HELLO", "hello", 0) " " ustrregexm("HELLO", "hello", .) " " ustrregexm("x", "(")
display ustrregexm("`e'", "^.$") " " ustrregexm("`smile'", "^.$") " " ustrregexm("`e'", "\w") " " ustrregexm("a" + char(255), "a\x{fffd}")
* captures, held by the one kept matcher
display ustrregexm("2024-05", "(\d+)-(\d+)") " " ustrregexs(0) " " ustrregexs(1) " " ustrregexs(2) " [" ustrregexs(3) "][" ustrregexs(-1) "][" ustrregexs(.) "]"
display ustrregexm("abc", "x") " [" ustrregexs(0) "]"
display ustrregexm("x", "(") " [" ustrregexs(0) "]"
* replacement: $n inserts a capture, a backslash makes a character literal
display ustrregexrf("a1b2", "\d", "#") " " ustrregexra("a1b2", "\d", "#") " " ustrregexra("a1b2", "(\d)", "$1") " [" ustrregexra("a1b2", "(\d)", "$2") "] " ustrregexra("a1b22", "[0-9]+", "[$0]")
display ustrregexrf("abc", "x", "y") " " ustrregexra("a.b", "\.", char(92) + char(36)) " " ustrregexrf("AbA", "a", "-", 1) " " ustrregexra("AbA", "a", "-", 1) " " ustrregexra("AbA", "a", "-") " [" ustrregexra("a", "(", "x") "]"
* after a first-match replacement its match is current; after all, none is
display ustrregexrf("x12y34", "(\d)(\d)", "$2$1") " " ustrregexs(1) " " ustrregexra("x12y34", "(\d)(\d)", "$2$1") " [" ustrregexs(0) "]"
display ustrregexra("`e'`e'x", "`e'", "e") " " ustrregexra("`smile'a", ".", "-")
