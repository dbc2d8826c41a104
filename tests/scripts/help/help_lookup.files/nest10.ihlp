level 10
INCLUDE help nest11
