#pragma once
// Forwards to the preferences store; include "shell/sysprefshdl.h" directly.
#include "shell/globals.h"
#include "shell/sysprefshdl.h"
