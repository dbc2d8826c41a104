* The byte string functions: positions, lengths and counts are bytes.
* substr(): negative, zero, missing and beyond the end
display "[" substr("abcdef", 2, 3) "][" substr("abcdef", -2, .) "][" substr("abcdef", -7, 2) "][" substr("abcdef", 0, 2) "]"
display "[" substr("abcdef", 7, 1) "][" substr("abc", 2, -1) "][" substr("abc", ., 2) "][" bsubstr("abcdef", 3, 2.9) "]"
display "[" substr("abcdef", -1, 1) "][" substr("abcdef", 6, .) "][" substr("abcdef", 1, 1e10) "][" substr("", 1, 1) "]"
* strpos(), strrpos(), index(), indexnot()
display strpos("abc", "") " " strpos("", "") " " strpos("abcabc", "ca") " " strpos("ab", "abc") " " index("xyz", "z")
display strrpos("abcabc", "bc") " " strrpos("abc", "") " " strrpos("", "x") " " strrpos("abc", "d") " " strrpos("aaa", "aa")
display indexnot("abc", "ab") " " indexnot("abc", "abc") " " indexnot("abc", "") " " indexnot("", "a")
* subinstr() and subinword(): counts negative, zero, fractional, missing
display "[" subinstr("aaa", "aa", "b", .) "][" subinstr("a b a", "a", "x", 1) "][" subinstr("abab", "ab", "x", 1.9) "][" subinstr("abc", "b", "x", 0) "]"
display "[" subinstr("abc", "b", "x", -1) "][" subinstr("abc", "", "x", .) "][" subinstr("aa", "a", "", .) "][" subinstr("abc", "z", "x", .) "]"
display "[" subinword("a ab a", "a", "x", .) "][" subinword("ab a", "b", "x", .) "][" subinword("a a a", "a", "b ", 2) "][" subinword("a a", "a", "b", .) "]"
* word() and wordcount()
display "[" word("  a  b c ", 2) "][" word("a b c", -1) "][" word("a b c", -3) "][" word("a b c", -4) "]"
display "[" word("a b", 3) "][" word("a b", 0) "][" word("a b", .) "][" word("a b", 1.9) "]"
display wordcount("") " " wordcount("  a  b ") " " wordcount("x") " " wordcount("   ")
* trimming: only the blank counts
display "[" ltrim("  a b  ") "][" rtrim("  a b  ") "][" trim("  a b  ") "][" strtrim(char(9) + "x ") "]"
display "[" itrim("  a   b  ") "][" itrim("   ") "][" stritrim("a  b   c") "][" itrim("") "]"
* case: A-Z and a-z only
display "[" lower("ABC Def") "][" upper("abc dEf") "][" strlower("X") "][" strupper("y") "]"
display "[" proper("mary-jo o'neil") "][" proper("McDONALD") "][" proper("3rd") "][" strproper("x y") "][" strtitle("ab") "]"
display "[" reverse("abc") "][" strreverse("") "]"
* inrange() and inlist() on strings
display inrange("b", "a", "") " " inrange("", "", "") " " inrange("c", "a", "b") " " inrange("b", "", "")
display inlist("a", "b", "a") " " inlist("a", "b", "c") " " inlist("", "")
* plural()
display "[" plural(2, "dog") "][" plural(1, "dog") "][" plural(-1, "dog") "][" plural(1.5, "dog") "]"
display "[" plural(2, "dog", "+gy") "][" plural(2, "boxes", "-es") "][" plural(2, "box", "-xes") "][" plural(2, "ox", "oxen") "]"
display "[" plural(2, "ox", "-") "][" plural(2, "ox", "") "][" plural(0, "cat", "+s") "]"
* strsubdp() under each decimal point
display strsubdp("1.5")
set dp comma
display strsubdp("1.5.7")
set dp period
* string repetition
display "[" ("ab" * 3) "][" (2 * "xy") "][" ("ab" * 0) "][" ("ab" * -1) "][" ("ab" * .) "]"
* Soundex
display soundex("Robert") " " soundex("Tymczak") " " soundex("Pfister") " " soundex("Lee") " " soundex("O Hara")
display soundex("Ashcraft") " " soundex_nara("Ashcraft") " [" soundex("123") "] " soundex("a") " " soundex_nara("Tymczak")
* strtoname(): with and without the digit prefix
display strtoname("1abc") " " strtoname("1abc", 0) " " strtoname("1abc", 0.7) " " strtoname("1abc", 256) " " strtoname("1abc", .)
display strtoname("a b.c") " " strtoname("x!@#y") " " strtoname(40 * "a")
display strtoname("1" + 31 * "b") " " length(strtoname("1" + 31 * "b"))
* abbrev()
display "[" abbrev(" abc ", .) "][" abbrev("abc", 8) "][" abbrev("averyverylongname", 8) "][" abbrev("averyverylongname", 2) "]"
display "[" abbrev("averyverylongname", 40) "][" abbrev("L.averyverylongname", 3) "]"
* wildcard matching: "*", "?" and the escapes
display strmatch("abc", "a*") strmatch("a", "a?") strmatch("", "*") strmatch("abc", "") strmatch("xaaab", "*a*b") strmatch("abcd", "*?d")
display strmatch("a*c", "a\*c") strmatch("abc", "a\*c") strmatch("a?c", "a\?c") strmatch("abc", "a\?c") strmatch("a\b", "a\\b") strmatch("a\*", "a\*")
display match("ABC", "abc") strmatch("a\b", "a\b") strmatch("ab", "a\b")
* "?" takes a whole UTF-8 character (two bytes here), an invalid byte alone
display strmatch(uchar(233), "?") strmatch(uchar(233), "??") strmatch("a" + uchar(233) + "b", "a?b") strmatch(char(255) + "b", "?b") strmatch(uchar(20013), "?")
