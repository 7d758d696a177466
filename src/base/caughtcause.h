#pragma once
// What went wrong, in words, inside a catch block that takes any exception:
// the text a GraphicsMagick or standard exception carries, "out of memory"
// for a failed allocation, else that nothing more is known. Called anywhere
// else it says so too.

#include <QString>

QString CaughtCause();
