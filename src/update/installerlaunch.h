#pragma once
// The hand-over of a checked installer: the system's handler for the file
// starts it, and the program ends so that the installer can replace it.

#include <QString>

namespace InstallerLaunch {

// Hands the installer at path to the system and, once it took it, quits the
// program. Returns 0 then, else the system's error code (the program runs on).
int HandOver(const QString& path);

}  // namespace InstallerLaunch
