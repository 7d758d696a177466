#pragma once
// The business-card writer: cards of 8.5 x 5.5 cm, ten to an A4 page in two
// columns of five rows, optionally framed.

#include "cards/pdfhdlbase.h"

class PdfBcHdl : public PdfHdlBase {
public:
  bool BeginPDF(const QString& file) override;
  // Draws the next card in the next free place of the page grid, beginning
  // (and ending the full page before) as the grid fills.
  bool CreatePage(bool withFrames) override;

  // The cards drawn on the current page.
  int32_t BcCounter() const { return mBcCounter; }

protected:
  bool LeavesLastPageOpen() const override { return true; }

private:
  double mBcWidth = 0;
  double mBcHeight = 0;
  double mBcBorder = 0;
  double mBcLHfactor = 0;
  int32_t mBcCounter = 0;

  void DefaultTLines() override;
  bool DrawBc(double x, double y);
  bool FrameBc(double x, double y);
};
