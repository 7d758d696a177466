/*
 * Defines the imaging messages as functions, called like ERR_FILE_CANT_READ(), from a name and an
 * English text; methods that fail in the same way share one text, so rewording it here changes
 * them all.
 */
#pragma once
// Texts of the image service.

#include "base/localize.h"

namespace ImgProcWords {
FENNICK_TEXT("ImgProcWords", ERR_FILE_CANT_READ, "An Image can\u2019t be loaded.")
FENNICK_TEXT("ImgProcWords", ERR_IMG_CANT_REDUCE, "Can\u2019t reduce size of image (out of memory?).")
FENNICK_TEXT("ImgProcWords", ERR_TMP_IMG_CREATE, "Can\u2019t create intermediate image (out of memory?).")
FENNICK_TEXT("ImgProcWords", ERR_BM_CREATE, "Can't create bitmap for QR-code recognition from picture.")
FENNICK_TEXT("ImgProcWords", ERR_NO_QR_RECOGNITION, "Error during recognition of QR-code in picture.")
FENNICK_TEXT("ImgProcWords", ERR_CANT_SCALE, "Can\u2019t scale image to new size (out of memory?)")
}  // namespace ImgProcWords
