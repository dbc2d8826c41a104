* odbc insert and odbc load against SQLite; what insert wrote is read back
* with sqlite3 once the command has closed its connection.
shell sqlite3 test.db "CREATE TABLE t2 (keep INTEGER)"
set obs 2500
generate long id = _n
generate double x = _n / 4
replace x = . in 7
generate str40 s = "plain"
replace s = "o'k" in 2
replace s = "x'); DROP TABLE t2; --" in 3
generate strL note = "note " + string(_n)
odbc insert, table(t1) dsn(testdb) create
shell sqlite3 test.db "SELECT count(*), sum(id), count(x), sum(x) FROM t1"
shell sqlite3 test.db "SELECT id, x, s, note FROM t1 WHERE id <= 3 OR id = 2500"
shell sqlite3 test.db ".tables"
* overwrite empties the table first; insert, the default, adds rows.
odbc insert id s in 1/3, table(t1) dsn(testdb) overwrite
shell sqlite3 test.db "SELECT count(*) FROM t1"
odbc insert id s in 4/5, table(t1) dsn(testdb)
shell sqlite3 test.db "SELECT count(*), max(id) FROM t1"
* Blocks of 1,000 rows in one transaction; block does not serve strL.
odbc insert id x s, table(t3) dsn(testdb) create block
shell sqlite3 test.db "SELECT count(*), sum(id), count(x) FROM t3"
odbc insert id note in 1/2, table(t3b) dsn(testdb) create block
shell sqlite3 test.db "SELECT * FROM t3b"
* as() with fewer names than variables: the rest keep their own names.
odbc insert id x s in 1/2, table(t4) dsn(testdb) create as(key value) sqlshow
shell sqlite3 test.db "SELECT * FROM t4"
* Under version 10 one INSERT per observation, numbers as literals.
version 10: odbc insert id x s in 1/3, table(t5) dsn(testdb) create sqlshow
shell sqlite3 test.db "SELECT id, x, s FROM t5"
shell sqlite3 test.db ".tables"

* A table to load: names that are no variable names, NULLs, texts; its TEXT
* column makes every value be read in pieces.
shell sqlite3 test.db "CREATE TABLE ld (\"Order Date\" DATE, \"price($)\" REAL, \"Cust ID\" INTEGER, y VARCHAR(255), memo TEXT, Caps SMALLINT, at TIMESTAMP)"
shell sqlite3 test.db "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 25) INSERT INTO ld SELECT '2020-01-' || printf('%02d', n), n * 1.5, n, substr('abcdefghijklmnopqrstuvwxyz', 1, n % 18), 'memo ' || n, n * 1000, '2020-01-30 13:45:10.5' FROM c"
shell sqlite3 test.db "UPDATE ld SET \"price($)\" = NULL, y = NULL WHERE \"Cust ID\" = 2"
drop _all
odbc load, table(ld) dsn(testdb)
foreach v of varlist _all {
  display "`v' `:type `v'' `:format `v'' `:variable label `v''"
}
list in 1/3
odbc load in 11/20, table(ld) dsn(testdb) clear lowercase
display _N " " cust_id[1] " " cust_id[_N] " " order_date[1]
odbc load if mod(Cust_ID, 10) == 0, table(ld) dsn(testdb) clear
list Cust_ID y
odbc load key = "Cust ID" y, table(ld) dsn(testdb) clear
display "`:type key' `:type y'"
list in 1/2
odbc load key = "Cust ID" nosuch, table(ld) dsn(testdb) clear
odbc load, exec(`"SELECT y, memo FROM ld WHERE "Cust ID" < 3"') dsn(testdb) clear allstring
display "`:type y' `:type memo'"
odbc load, exec(`"SELECT "Cust ID", at FROM ld"') dsn(testdb) clear allstring
display "`:type Cust_ID' `:type at' " at[1]
* A text variable grows to its longest value.
odbc load, exec("SELECT y FROM ld") dsn(testdb) clear
display "`:type y' `:format y' " y[17]
version 9: odbc load, exec("SELECT at FROM ld") dsn(testdb) clear
display "`:format at' " %td at[1]
* One value too long for a str# variable makes it a strL.
shell sqlite3 test.db "UPDATE ld SET y = printf('%.3000c', 'w') WHERE \"Cust ID\" = 25"
odbc load, exec("SELECT y, memo FROM ld") dsn(testdb) clear
display "`:type y' " strlen(y[25]) " " y[17]
* Big integers: text by default, doubles while exact.
shell sqlite3 test.db "CREATE TABLE b (big BIGINT); INSERT INTO b VALUES (9007199254740966), (5)"
odbc load, table(b) dsn(testdb) clear
display "`:type big' " big[1]
odbc load, table(b) dsn(testdb) clear bigintasdouble
display "`:type big' " %20.0f big[1]
shell sqlite3 test.db "INSERT INTO b VALUES (9007199254740967)"
odbc load, table(b) dsn(testdb) clear bigintasdouble
display _N " " %20.0f big[1]
* Several statements, the result of the last one loaded.
odbc load, exec("CREATE TABLE m (v INTEGER); INSERT INTO m VALUES (7); SELECT v * 2 AS w FROM m") dsn(testdb) clear multistatement
display "`:type w' " w[1]
* A number past the largest double is "."; one below it loads.
shell sqlite3 test.db "CREATE TABLE h (x REAL); INSERT INTO h VALUES (8.99e307), (1e308), (8.98e307), (-1.7e308), (1.5)"
odbc load, table(h) dsn(testdb) clear
format x %21x
list, clean
