#pragma once
// Texts of the folder-loading pipeline and of QR-card insertion.

#include "base/generalwords.h"
#include "base/localize.h"

namespace ThumbnailCreatorWords {
FENNICK_TEXT("ThumbnailCreatorWords", TXT_SELECT_DIR_WITH_IMAGES,
             "Select the directory that contains JPEG images to be processed.")
FENNICK_TEXT("ThumbnailCreatorWords", ERR_FILE_NOT_ACCESSIBLE, "One of the files wasn\u2019t accessible.")
FENNICK_TEXT("ThumbnailCreatorWords", ERR_CANT_CREATE_THUMB, "A thumbnail can\u2019t be created.")
FENNICK_TEXT("ThumbnailCreatorWords", TXT_LOADING_IMAGES, "Loading images and creating thumbnails \u2026")
FENNICK_TEXT("ThumbnailCreatorWords", TITLE_LOADING_IMAGES, "Loading Images")
FENNICK_TEXT("ThumbnailCreatorWords", ERR_CREATE_QR_IMAGE, "The image with QR code can\u2019t be created")
FENNICK_TEXT("ThumbnailCreatorWords", ERR_NO_IMAGES, "No JPEG images found in given directory.")
FENNICK_TEXT("ThumbnailCreatorWords", TXT_NO_IMAGES_LOADED, "Please open a folder with images.")
// The end of a load that found cards it could not read.
FENNICK_TEXT("ThumbnailCreatorWords", TXT_CARDS_READ, "Cards read: %1.")
FENNICK_TEXT("ThumbnailCreatorWords", TXT_CARD_NOT_READ,
             "Cards not read: %1. It is marked red in the grid: open Edit to type its code.")
FENNICK_TEXT("ThumbnailCreatorWords", TXT_CARDS_NOT_READ,
             "Cards not read: %1. They are marked red in the grid: open Edit to type their codes.")
inline QString CardsNotRead(int n) { return Counted(n, TXT_CARD_NOT_READ(), TXT_CARDS_NOT_READ()); }
// The end of a load that found images whose files can't be decoded.
FENNICK_TEXT("ThumbnailCreatorWords", TXT_IMAGE_UNREADABLE,
             "Images that can\u2019t be read (damaged or cut short): %1. It is marked red in the grid: if it is a "
             "card, open Edit to type its code.")
FENNICK_TEXT("ThumbnailCreatorWords", TXT_IMAGES_UNREADABLE,
             "Images that can\u2019t be read (damaged or cut short): %1. They are marked red in the grid: if one is "
             "a card, open Edit to type its code.")
inline QString ImagesUnreadable(int n) { return Counted(n, TXT_IMAGE_UNREADABLE(), TXT_IMAGES_UNREADABLE()); }
// A load that stopped at a file (%1), for the reason that follows.
FENNICK_TEXT("ThumbnailCreatorWords", ERR_LOAD_STOPPED, "The load stopped at %1.")
// Shown when a code cannot serve as a file name in the input folder.
FENNICK_TEXT("ThumbnailCreatorWords", ERR_CODE_NOT_FILE_NAME,
             "This code can\u2019t be used as a file name: it must not contain \u201c/\u201d, "
             "\u201c\\\u201d or control characters, and must not begin with \u201c.\u201d.")
}  // namespace ThumbnailCreatorWords
