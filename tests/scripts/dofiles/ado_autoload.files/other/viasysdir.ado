global other "found through sysdir"
