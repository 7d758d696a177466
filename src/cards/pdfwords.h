/*
 * Defines the user-visible texts of the PDF output as functions in the PdfWords namespace, so a
 * caller writes PdfWords::PAGE() with parentheses. Each entry gives a context, a name and the
 * English text. The PDF primitives take their general processing error from here, and the card
 * dialogs their titles, introductions, labels and limit messages. None of the texts holds a %s
 * placeholder, so details are appended by the caller, as OpenDocument does with the file name.
 */
#pragma once
// Texts of the card and list PDF output: card labels, the code list, the
// customers-and-galleries overview, the card dialogs, the save dialogs and
// the errors of the PDF writers.

#include "base/localize.h"

namespace PdfWords {
// The last two messages spell out 10000 as plain text, whereas ReadCountEntry compares with
// kMaxCustNos; changing that constant does not change the words, so they must be edited with it.
// Long texts are adjacent literals joined into one, which is why a piece ends in a space before
// the next begins.
FENNICK_TEXT("PdfWords", ERR_PDF_PROCESSING, "An error occurred while processing the PDF.")
FENNICK_TEXT("PdfWords", ERR_LOADING_LOGO, "An error occurred while loading the logo image.")
FENNICK_TEXT("PdfWords", GALLERY, "Gallery:")
FENNICK_TEXT("PdfWords", FOR_GROUP_IMAGES, "*** for group images ***")
FENNICK_TEXT("PdfWords", ERR_CREATING_QR, "An error occurred while creating a QR code image.")
FENNICK_TEXT("PdfWords", CARD_TITLE, "Password Card")
FENNICK_TEXT("PdfWords", QRPDF_TITLE, "QR-Code output as PDF")
FENNICK_TEXT("PdfWords", QRPDF_INTRO,
             "Please select a range of customer numbers from the drop down list, for whom QR codes "
             "shall be printed. Or enter the numbers as 1,2,3 or 1-3.")
FENNICK_TEXT("PdfWords", ERR_BAD_CUSTNOS,
             "The following customer numbers aren\u2019t found on your remote Galvora-installation. "
             "QR-codes will only be generated for the found ones.")
FENNICK_TEXT("PdfWords", ERR_NO_GALS,
             "No galleries for the given customer numbers were found on your remote "
             "Galvora-installation.")
FENNICK_TEXT("PdfWords", QRPDF_SAVE_DLG_TITLE, "Save PDF as")
FENNICK_TEXT("PdfWords", QRPDF_SAVE_DLG_TXT, "Save PDF file with generated passwords as \u2026")
FENNICK_TEXT("PdfWords", LABEL_NAME, "NAME")
FENNICK_TEXT("PdfWords", LABEL_PASSWORD, "Password")
FENNICK_TEXT("PdfWords", QRPDF_INTRO_WO,
             "Please enter the numbers of QR codes, which shall be generated and printed.")
FENNICK_TEXT("PdfWords", LABEL_COUNT, "Count")
FENNICK_TEXT("PdfWords", CODE_LIST, "QR codes created on")
FENNICK_TEXT("PdfWords", PAGE, "Page")
FENNICK_TEXT("PdfWords", AS_BCARDS, "as business cards")
FENNICK_TEXT("PdfWords", AS_DINA4, "as DIN A4 pages")
FENNICK_TEXT("PdfWords", WITH_FRAMES, "with frames")
FENNICK_TEXT("PdfWords", FOR_GROUPS, "***** group")
FENNICK_TEXT("PdfWords", ONLY_CODES, "print only the codes")
FENNICK_TEXT("PdfWords", LABEL_CUST_NO, "Customer\u2019s No.:")
FENNICK_TEXT("PdfWords", LABEL_CUST_PASS, "Customer\u2019s Password:")
// Limits of one run (the list of customer numbers is bounded where it is expanded).
FENNICK_TEXT("PdfWords", ERR_TOO_MANY_CODES, "At most 10000 QR codes can be generated in one run.")
FENNICK_TEXT("PdfWords", ERR_TOO_MANY_CUSTNOS,
             "The customer numbers name more than 10000 customers. Please choose a smaller range.")
}  // namespace PdfWords
