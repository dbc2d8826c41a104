// The _predict command (and predict while the version in force is below
// 6): one new variable holding a prediction or a diagnostic of the last
// estimation by a kernel estimator.
#pragma once

int cmd_predict(int arg);
