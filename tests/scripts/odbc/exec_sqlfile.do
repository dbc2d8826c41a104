* odbc exec lists a result set row by row as boxes; odbc sqlfile runs the
* statements of a file.
shell sqlite3 test.db "CREATE TABLE t (id INTEGER, longname VARCHAR(200), n REAL)"
shell sqlite3 test.db "INSERT INTO t VALUES (1, printf('%.120c', 'v'), NULL), (2, '', 2.5), (3, 'x{y}', 3)"
* At line size 79 with a longest name of 8 characters the value area has 52
* columns: 120 characters take three lines of the box.
odbc exec("SELECT id, longname, n FROM t"), dsn(testdb)
display r(r) " " r(c)
* A statement without a result set.
odbc exec("UPDATE t SET n = 1 WHERE id = 3"), dsn(testdb)
display r(r) " " r(c)
* The driver's diagnostics: an unknown data source, an unknown table.
odbc exec("SELECT 1"), dsn(nosuch)
display r(sqlerror)
odbc exec("SELECT * FROM nosuch"), dsn(testdb)
display r(sqlerror)
* No window can own the driver's dialog: a prompt fails at once.
odbc exec("SELECT 1"), dsn(testdb) dialog(prompt)
odbc exec("SELECT 1"), dsn(testdb) dialog(complete)
* A double quote in a table name stays inside the quoted name.
shell sqlite3 test.db "CREATE TABLE t2 (k INTEGER)"
odbc load, table(`"t"; DROP TABLE t2; --"') dsn(testdb)
shell sqlite3 test.db ".tables"
* A file of statements: quotes of either kind hide their semicolons (an
* apostrophe inside a double-quoted name too); comments go along; text
* after the last semicolon is not run.
file open f using a.sql, write replace
file write f "CREATE TABLE s (v VARCHAR(10));" _n
file write f "INSERT INTO s VALUES ('a;b');" _n
file write f `"CREATE TABLE "it's" (v INTEGER); -- a comment"' _n
file write f `"INSERT INTO "it's" VALUES (1); /* another */ SELECT * FROM s;"' _n
file write f `"SELECT count(*) AS n FROM "it's";"' _n
file write f "SELECT v FROM s" _n
file close f
odbc sqlfile("a.sql"), dsn(testdb) loud
shell sqlite3 test.db "SELECT v FROM s"
* The third statement fails: the first two stay done.
file open g using b.sql, write replace
file write g "INSERT INTO s VALUES ('one');" _n "INSERT INTO s VALUES ('two');" _n
file write g "INSERT INTO nosuch VALUES (3);" _n "INSERT INTO s VALUES ('four');" _n
file close g
odbc sqlfile("b.sql"), dsn(testdb)
display r(sqlerror)
shell sqlite3 test.db "SELECT v FROM s"
