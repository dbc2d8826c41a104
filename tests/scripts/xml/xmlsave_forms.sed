s|<time_stamp>[^<]*</time_stamp>|<time_stamp>TIME</time_stamp>|
