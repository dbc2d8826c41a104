
libname datapath 'WORK/' ;
libname xptfile xport 'WORK/labels.xpt' ;

proc copy in = xptfile out = datapath ;

proc format library = work ;
    value GRP
           0 = 'it''s even'
           1 = 'odd one' ;

quit ;
