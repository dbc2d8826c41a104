// Factor and principal-component scores: score_cmd8 computes scoring
// coefficients from the current factor results (regression scoring, or
// Bartlett scoring for the principal-factor, maximum-likelihood and
// iterated principal-factor methods), prints them and fills new variables
// with the scores.
#pragma once

// score_cmd8 [newvarlist] [if] [in] [, bartlett rotate norotate]
int cmd_score8(int arg);
