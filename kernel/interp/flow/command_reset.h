// What the language resets before every command.
#pragma once

// The variables committed so far, the standard-syntax context and a pending
// refusal of a "_delete" temporary.
void command_reset_language();
