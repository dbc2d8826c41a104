level 11
INCLUDE help nest12
