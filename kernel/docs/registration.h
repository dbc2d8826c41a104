// What the dynamic-document area registers at start-up.
#pragma once

// The executor's lines of a dynamic document.
void docs_register();
