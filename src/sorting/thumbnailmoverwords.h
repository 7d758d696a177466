#pragma once
// The sorter's texts: the question about the QR-card images, the hot-folder
// prompt, the progress lines and the error texts of the move and move-back jobs.

#include "shell/localize.h"

namespace ThumbnailMoverWords {
FENNICK_TEXT("ThumbnailMoverWords", ERR_CANT_MOVE_IMAGE, "One of the images can\u2019t be moved.")
FENNICK_TEXT("ThumbnailMoverWords", ERR_CANT_CREATE_FOLDER, "One of the necessary folders can\u2019t be created.")
FENNICK_TEXT("ThumbnailMoverWords", TXT_SELECT_OUT_DIR,
             "Select a folder (\u201EHotfolder\u201C) to move the sorted images to.")
FENNICK_TEXT("ThumbnailMoverWords", ERR_NOTHING_TO_MOVE_BACK, "There are no files to be moved back.")
FENNICK_TEXT("ThumbnailMoverWords", TXT_SORTING_IMAGES, "Moving sorted images to their target folders \u2026")
FENNICK_TEXT("ThumbnailMoverWords", TXT_MOVE_BACK, "Moving images back to source folder \u2026")
FENNICK_TEXT("ThumbnailMoverWords", TXT_MOVE_QR_IMAGES_TOO,
             "Should images with QR codes be moved to the hotfolder too?")
FENNICK_TEXT("ThumbnailMoverWords", YES, "yes")
FENNICK_TEXT("ThumbnailMoverWords", NO, "no")
// The end of every move back: how many images are back (%1) ...
FENNICK_TEXT("ThumbnailMoverWords", TXT_IMAGES_BACK, "Images back in the source folder: %1")
// ... and, when some stayed, this line, two line ends, one line per file left
// in the hot folder: why, and its path.
FENNICK_TEXT("ThumbnailMoverWords", ERR_NOT_ALL_MOVED_BACK,
             "Not every image could be moved back. These stay where they are:")
// The source folder or the hot folder of a move back cannot be opened (a card
// reader or a share not mounted); the move back can be tried again later.
FENNICK_TEXT("ThumbnailMoverWords", ERR_FOLDER_NOT_OPEN,
             "A folder of the move back can\u2019t be opened. The images stay where they are until it can.")
// The folder name that a code or the server's data would give is unusable.
FENNICK_TEXT("ThumbnailMoverWords", ERR_BAD_FOLDER_NAME,
             "A code or a customer or gallery number can\u2019t name a folder. Please correct it and sort again.")
}  // namespace ThumbnailMoverWords
