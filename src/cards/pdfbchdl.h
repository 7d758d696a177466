#pragma once
// The business-card writer: ten cards to a page.

#include "cards/pdfhdlbase.h"

class PdfBcHdl : public PdfHdlBase {};
