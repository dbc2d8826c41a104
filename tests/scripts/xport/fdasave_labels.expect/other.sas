
libname datapath 'WORK/' ;
libname xptfile xport 'WORK/other.xpt' ;

proc copy in = xptfile out = datapath ;

proc format library = work ;
    value YL
           1 = 'one' ;

quit ;
