* Batch mode: console help with loghelp off and _view are refused with a
* note; with loghelp on the help goes into the batch log.
chelp batch_topic
_view help batch_topic
view batch_topic
set loghelp on
chelp batch_topic
