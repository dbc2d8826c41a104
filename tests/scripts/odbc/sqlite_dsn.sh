# Sourced by the set-up scripts of the odbc script tests: a private ODBC
# configuration in the working folder, so that the tests see no data source
# of the machine. The SQLite3 driver serves the data source "testdb" on
# test.db (each test makes its own tables); "br{ace}s" and a name of 36
# characters are listed too.
mkdir -p odbc
cat > odbc/odbcinst.ini <<'INI'
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=libsqlite3odbc.so
INI
cat > odbc/odbc.ini <<INI
[testdb]
Description=SQLite test database
Driver=SQLite3
Database=$PWD/test.db

[br{ace}s]
Description=Braces {in} the name
Driver=SQLite3
Database=$PWD/test.db

[a_data_source_name_of_36_characters]
Description=Long name
Driver=SQLite3
Database=$PWD/test.db
INI
export ODBCSYSINI="$PWD/odbc" ODBCINI="$PWD/odbc/odbc.ini"
# The driver manager loads its configuration library for every connection
# and unloads it again, which leaves what that library allocated
# unreachable. Preloaded, the library stays and its memory with it, so that
# the sanitizer build's leak check sees the odbc command's own memory only.
export LD_PRELOAD=libodbcinst.so.2
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
