#pragma once
// The DIN A4 card writer: one password card per page - address block and
// logo, the title in white on black, event line, name line, password, the
// welcome text with the gallery server's address, a 12.5 cm QR code and the
// gallery line; in only-codes mode just the password, the code and the
// gallery line.

#include "cards/pdfhdlbase.h"

#include <QImage>

class PdfA4Hdl : public PdfHdlBase {
public:
  PdfA4Hdl() = default;

  bool BeginPDF(const QString& file) override;
  // Draws one card on a page of its own; frames are for business cards only.
  bool CreatePage(bool withFrames) override;

private:
  void DefaultTLines() override;
  bool SetLogo(const QString& path);
  bool DrawLogo();
  // White text in a black box; x and y in the document's upward coordinates.
  bool DrawInvertedString(const QString& s, double x, double y, double size, bool bold);

  QImage mLogo;
  double mLogoDpi = 0;  // the logo file's resolution; 0 when it records none
  double mPageLeftBorder = 0;
  double mLeading = 0;
};
