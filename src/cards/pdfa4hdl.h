#pragma once
// The DIN A4 card writer: one password card per page.

#include "cards/pdfhdlbase.h"

class PdfA4Hdl : public PdfHdlBase {
public:
  PdfA4Hdl() = default;
};
