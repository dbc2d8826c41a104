* help shows a topic's help as view help does; a topic without help is said
* and its words are searched for in the help index.
set searchdefault local
help viewed_topic
help nohelp
