#pragma once
// Texts of the card and list PDF output.

#include "shell/localize.h"

namespace PdfWords {
FENNICK_TEXT("PdfWords", ERR_BAD_CUSTNOS,
             "The following customer numbers aren\u2019t found on your remote Galvora-installation. "
             "QR-codes will only be generated for the found ones.")
FENNICK_TEXT("PdfWords", ERR_NO_GALS,
             "No galleries for the given customer numbers were found on your remote "
             "Galvora-installation.")
}  // namespace PdfWords
