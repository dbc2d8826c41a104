* An extension cut to the 128 bytes of a slot keeps whole characters, when
* it is typed and when it is read from the settings file.
local a = "a" * 127
transmap define .`a'é .kmcl
transmap query .`a'
display "`r(suffix)'"
* the slot read from the settings file at start-up
local b = "b" * 127
transmap query .`b'
display "`r(suffix)'"
