level 12
INCLUDE help nest13
