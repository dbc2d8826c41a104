* Values longer than the column size the driver reports come whole: the
* table is read again with the values fetched in pieces.
odbc load, table(w) dsn(testdb)
describe
display strlen(v[1]) " " substr(v[1], -3, 3) " " v[2]
display strlen(b[1]) " " strlen(b[2])
set odbcdriver ansi
odbc load, table(w) dsn(testdb) clear
display strlen(v[1]) " " substr(v[1], -3, 3) " " strlen(b[1])
set odbcdriver unicode
* A statement of the user's own is not run twice: its load fails and
* keeps nothing cut; the data in memory stay.
odbc load, exec("SELECT v FROM w") dsn(testdb) clear
display c(k) " " _N " " strlen(v[1])
* A listing shows such a value as it shows any long value.
odbc exec("SELECT v FROM w2"), dsn(testdb)
set odbcdriver ansi
odbc exec("SELECT v FROM w2"), dsn(testdb)
