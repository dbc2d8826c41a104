// What the dialogs register with the areas below them at start-up: the
// question set maxdb asks (is any dialog loaded), their part of discard
// (every dialog on the screen closed as by Cancel, the loaded-dialog table
// emptied), the Java toolkit's request to open a dialog by name, and the
// member programs of the dialog classes.
#pragma once

void dialogs_register();
