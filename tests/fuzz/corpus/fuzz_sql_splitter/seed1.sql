INSERT INTO t VALUES ('a;b'); SELECT "it's" FROM t;
-- c; d
/* e; */ SELECT 1; tail