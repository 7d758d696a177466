/*
 * Forwards the folder question to the installed UI seam with fixed captions, the caller's start
 * folder and no parent window.
 */
#include "imaging/ui/loadchoices.h"

#include "base/generalwords.h"
#include "base/seams.h"
#include "imaging/thumbnailcreatorwords.h"

QString ChooseLoadFolder(const QString& startFolder) {
  return Seams::ui().chooseFolder(nullptr, GeneralWords::TITLE_SELECT_DIR(), startFolder, GeneralWords::SELECT_BTN(),
                                  ThumbnailCreatorWords::TXT_SELECT_DIR_WITH_IMAGES());
}
