#pragma once
// The seams' message boxes, questions, dialogs and choosers as Qt widgets:
// the program installs them at its start, before anything can ask.

#include "base/seams.h"

namespace Seams {
// Makes the Qt widgets the seams' user interface wherever no other is set.
void InstallQtUi();
}  // namespace Seams
