/*
 * Quits only after openFile returns 0, so the caller can still report a failure.
 */
#include "update/installerlaunch.h"

#include "base/appservices.h"
#include "base/seams.h"

namespace InstallerLaunch {

int HandOver(const QString& path) {
  const int code = Seams::launcher().openFile(path);
  if (code == 0) TheApp::Quit();
  return code;
}

}  // namespace InstallerLaunch
