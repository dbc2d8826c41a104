* The odbc front end: the subcommand word, odbc _setauth, and the option
* checks of every subcommand, each before anything is connected.
shell sqlite3 test.db "CREATE TABLE t (x INTEGER)"
* Nothing remembered yet: query and load want a data source.
odbc query
odbc load, table(t)
odbc describe t
* The subcommand word: missing, shorter than its shortest form, in upper
* case, or naming nothing.
odbc
odbc l
odbc LIST
odbc de
odbc _seta
odbc lo
odbc loadx, table(t)
* The shortest forms are accepted.
quietly odbc lis
quietly odbc q testdb
quietly odbc des t, dsn(testdb)
quietly odbc loa, table(t) dsn(testdb) clear
quietly odbc exe("SELECT 1"), dsn(testdb)
shell printf 'SELECT 1;' > one.sql
quietly odbc sql("one.sql"), dsn(testdb)
set obs 1
generate y = 1
quietly odbc in y, table(t) dsn(testdb) as(x)
shell sqlite3 test.db "SELECT count(*) FROM t"
* odbc _setauth: at most 30 bytes each, at most two words.
odbc _setauth abcdefghijklmnopqrstuvwxyz1234 pw
odbc _setauth abcdefghijklmnopqrstuvwxyz12345 pw
odbc _setauth user abcdefghijklmnopqrstuvwxyz12345
odbc _setauth "a user" "a password" more
odbc _setauth
* list takes no words.
odbc list testdb
* query: a data source name or connectionstring(), not both.
odbc query, verbose
odbc query testdb, connectionstring("DSN=testdb")
odbc query testdb, bogus
* describe wants a table.
odbc describe
odbc describe, dsn(testdb)
odbc describe t, dsn(testdb) connectionstring("DSN=testdb")
* dialog() takes four words, in lower case.
odbc describe t, dsn(testdb) dialog(Prompt)
odbc describe t, dsn(testdb) dialog(sometimes)
* load: an empty dataset to start from, table() or exec(), and
* multistatement only with exec().
odbc load, table(t) dsn(testdb)
drop _all
set obs 2
drop in 1/2
odbc load, table(t) dsn(testdb)
odbc load, dsn(testdb) replace
odbc load, table(t) exec("SELECT 1") dsn(testdb) replace
odbc load, table(t) dsn(testdb) connectionstring("DSN=testdb") replace
odbc load, table(t) dsn(testdb) multistatement replace
odbc load, table(t) dsn(testdb) replace bogus
* insert: one of create, overwrite and insert, and a table.
set obs 1
generate x = 1
odbc insert, table(t) dsn(testdb) create overwrite
odbc insert, table(t) dsn(testdb) create insert
odbc insert, table(t) dsn(testdb) overwrite insert
odbc insert, dsn(testdb)
odbc insert, table(t) dsn(testdb) connectionstring("DSN=testdb")
drop _all
odbc insert, table(t) dsn(testdb)
set obs 1
odbc insert, table(t) dsn(testdb)
* exec and sqlfile: the text in parentheses, and dsn() or
* connectionstring() in the command itself.
odbc exec "SELECT 1", dsn(testdb)
odbc exec(SELECT 1), dsn(testdb)
odbc exec("SELECT 1")
odbc exec("SELECT 1"), dsn(testdb) connectionstring("DSN=testdb")
odbc sqlfile, dsn(testdb)
odbc sqlfile("nosuch.sql"), dsn(testdb)
