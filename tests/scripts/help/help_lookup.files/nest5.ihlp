level 5
INCLUDE help nest6
