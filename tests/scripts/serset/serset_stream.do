* Sersets in graph files: a round trip, the other byte order, the older
* versions, and the streams that are refused.
drop _all
input float y str3 s
1.5 "ab"
-2 "c"
. "xyz"
4e10 ""
end
serset create y s, omitnothing
file open fh using out.ser, write binary
file sersetwrite fh
file close fh
file open fh using out.ser, read binary
file seek fh eof
file seek fh query
display r(loc)
file close fh
* Streams written here and by hand read back alike.
foreach f in out.ser serset_stream.be serset_stream.v2 serset_stream.v1 {
    file open fh using `f', read binary
    file sersetread fh
    display "`f': id " r(id) " N " r(N) " k " r(k) " `: serset varnames' `: serset type 1' `: serset type 2' `: serset format 2'"
    display "  min " `: serset min 1' " max " `: serset max 1' " " serset(1,1) " " serset(1,2) " " serset(1,3) " " %12.0g serset(1,4)
    display "  [" strserset(2,1) "] [" strserset(2,2) "] [" strserset(2,3) "] [" strserset(2,4) "]"
    file close fh
}
* A stream followed by more bytes is read up to its end.
file open fh using out.ser, read binary
file sersetread fh
file seek fh query
display r(loc)
file close fh
* Refusals, none of which takes a slot.
serset clear
foreach f in v4 v0 cut bigk negn hugen nonul {
    file open fh using serset_stream.`f', read binary
    capture noisily file sersetread fh
    display "`f': " _rc
    file close fh
}
serset
display r(id)
serset dir
* A stream cut anywhere loads nothing: the sersets in the store and the
* current one are as before each read.
serset clear
serset create y, omitnothing
serset create y s, omitnothing
serset set 0
foreach n in 1 16 17 22 30 200 470 499 501 {
    file open src using out.ser, read binary
    file open dst using cut.ser, write binary replace
    forvalues i = 1/`n' {
        file read src %1bu b
        file write dst %1bu (b)
    }
    file close src
    file close dst
    file open fh using cut.ser, read binary
    capture noisily file sersetread fh
    local rc = _rc
    file close fh
    serset
    display "cut at `n': " `rc' ", current " r(id)
    serset dir
}
* Writing with no serset current writes nothing.
serset clear
file open fh using empty.ser, write binary
file sersetwrite fh
file close fh
file open fh using empty.ser, read binary
file seek fh eof
file seek fh query
display r(loc)
file close fh
* Formats a stream brings that the display code cannot parse for their
* variables (a numeric one in braces, a numeric one on a string) become
* the types' defaults when the serset is loaded into the dataset; a good
* one stays.
file open fh using serset_stream.badfmt, read binary
file sersetread fh
file close fh
serset use, clear
foreach v of varlist _all {
    display "`v': `: format `v''"
}
list
