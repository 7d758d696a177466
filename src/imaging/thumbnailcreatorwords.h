#pragma once
// Texts of the folder-loading pipeline and of QR-card insertion.

#include "base/localize.h"

namespace ThumbnailCreatorWords {
FENNICK_TEXT("ThumbnailCreatorWords", TXT_SELECT_DIR_WITH_IMAGES,
             "Select the directory that contains JPEG images to be processed.")
FENNICK_TEXT("ThumbnailCreatorWords", ERR_FILE_NOT_ACCESSIBLE, "One of the files wasn\u2019t accessible.")
FENNICK_TEXT("ThumbnailCreatorWords", ERR_CANT_CREATE_THUMB, "A thumbnail can\u2019t be created.")
FENNICK_TEXT("ThumbnailCreatorWords", TXT_LOADING_IMAGES, "Loading images and creating thumbnails \u2026")
FENNICK_TEXT("ThumbnailCreatorWords", ERR_CREATE_QR_IMAGE, "The image with QR code can\u2019t be created")
FENNICK_TEXT("ThumbnailCreatorWords", ERR_NO_IMAGES, "No JPEG images found in given directory.")
FENNICK_TEXT("ThumbnailCreatorWords", TXT_NO_IMAGES_LOADED, "Please open a folder with images.")
// The end of a load that found cards it could not read.
FENNICK_TEXT("ThumbnailCreatorWords", TXT_CARDS_READ, "Cards read: %1.")
FENNICK_TEXT("ThumbnailCreatorWords", TXT_CARDS_NOT_READ,
             "Cards not read: %1. They are marked red in the grid: open Edit to type their codes.")
// Shown when a code cannot serve as a file name in the input folder.
FENNICK_TEXT("ThumbnailCreatorWords", ERR_CODE_NOT_FILE_NAME,
             "This code can\u2019t be used as a file name: it must not contain \u201c/\u201d, "
             "\u201c\\\u201d or control characters, and must not begin with \u201c.\u201d.")
}  // namespace ThumbnailCreatorWords
