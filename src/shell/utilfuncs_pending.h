#pragma once
// Forwards to the shared utility functions; include "shell/utilfuncs.h" directly.
#include "shell/globals.h"
#include "shell/utilfuncs.h"
