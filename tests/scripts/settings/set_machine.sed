s/and {res:[0-9]*}/and {res:MAX}/;s/between 1 and [0-9]*\.$/between 1 and MAX./
