/*
 * Declares the texts that the code editor, the validation report and the new-gallery dialog show.
 * Each entry joins a context and a name to its English wording, and callers fetch it by a function
 * call such as EditWords::SAVE().
 */
#pragma once
// Texts of the code editor, the validation report and the new-gallery dialog.

#include "base/localize.h"

namespace EditWords {
// QrCodeHdl's report adds the line ends and the star before a code itself, so the wordings carry
// neither. UNREAD_CARD must keep its %1, which the report fills with the caption through arg().
FENNICK_TEXT("EditWords", HEAD, "Edit QR-Code")
FENNICK_TEXT("EditWords", INTRO, "Please enter a new or change existing QR-code of the selected image:")
FENNICK_TEXT("EditWords", SAVE, "save")
FENNICK_TEXT("EditWords", INSERT_HEAD, "Insert QR-Code Image")
FENNICK_TEXT("EditWords", INSERT_INTRO, "Please enter the QR-code for the new image:")
FENNICK_TEXT("EditWords", INSERT_SAVE, "insert image")
FENNICK_TEXT("EditWords", CANCEL, "cancel")
FENNICK_TEXT("EditWords", GENERATE, "generate")

FENNICK_TEXT("EditWords", NO_INSPECTION_REPORT, "There is no inspection report available.")
FENNICK_TEXT("EditWords", UNKNOWN_CODES, "Unknown QR-codes:")
FENNICK_TEXT("EditWords", KNOWN_CODES, "QR-codes known:")
FENNICK_TEXT("EditWords", RECOGNIZED_LEGEND, "(*) these QR codes are found in the images")
FENNICK_TEXT("EditWords", FOUND_QRCODES, "Found QR codes:")
// A card whose code could not be read, by its file name.
FENNICK_TEXT("EditWords", UNREAD_CARD, "%1 (card not read)")

FENNICK_TEXT("EditWords", TITLE_GEN_CODE, "Generate Gallery/QR-Code")
FENNICK_TEXT("EditWords", TXT_NEW_GAL_QR,
             "For which customer the new gallery with or without QR code shall be generated?")
FENNICK_TEXT("EditWords", LBL_CUST_NO, "Customer\u2019s number")
FENNICK_TEXT("EditWords", LBL_FOR_APPLICATION, "For application")
FENNICK_TEXT("EditWords", LBL_WITH_PASSWORD, "Create with QR code/passw.")
}  // namespace EditWords
