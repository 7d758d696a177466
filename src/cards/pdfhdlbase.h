#pragma once
// Base of the two card writers (A4 cards and business cards): the card run
// that asks its chooser for the output file, takes the cards from the server's records or
// from freshly generated codes, prints the list of generated codes and asks
// the writer for one card at a time; and the QR-code picture primitive.

#include "cards/pdfprimitives.h"
#include "server/custrec.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class ImageProcessing;

class PdfHdlBase : public PdfPrimitives {
public:
  PdfHdlBase();
  ~PdfHdlBase() override;

  // Text wrapped to width, left-aligned, in lines leading apart; (x, y) is the
  // box's upper-left corner.
  virtual bool DrawStringBox(const QString& text, double x, double y, double width, double size,
                             double leading, bool bold);
  // Begins the document on file; the writers add their page values and layout.
  virtual bool BeginPDF(const QString& file);
  // The QR code of text as a picture whose larger side is size, with its
  // lower-left corner at (x, y).
  virtual bool DrawQrCode(const QString& text, double x, double y, double size);
  // An empty layout dictionary.
  virtual void DefaultTLines();
  // The output file the chooser gives, starting at SaveStartFolder(storedPath);
  // empty when cancelled.
  virtual QString GetSaveFI(const QString& storedPath, const QString& suggestedName);
  // Where the choice of the output file starts: the folder of storedPath (the
  // last PDF) or that folder itself, else the desktop; never inside the hot folder.
  static QString SaveStartFolder(const QString& storedPath);
  // Writes the cards: with a gallery server those of mCustRecs and mGalRecs
  // (nothing when mGalRecs is empty), without one count generated codes
  // (nothing for 0), preceded by the list of those codes.
  virtual void CreateAll(int32_t count, bool withFrames, bool onlyCodes);
  // Draws one card from the current contents of mDesc.
  virtual bool CreatePage(bool withFrames);
  // The list pages of the generated codes.
  virtual bool CreatePWPage(const QStringList& codes);

  // The server's records the cards are written from.
  void SetRecords(std::vector<CustRecPtr> custRecs, std::vector<GalRecPtr> galRecs);
  const std::vector<CustRecPtr>& CustRecs() const { return mCustRecs; }
  const std::vector<GalRecPtr>& GalRecs() const { return mGalRecs; }
  bool PrintOnlyCodes() const { return mPrintOnlyCodes; }
  void SetPrintOnlyCodes(bool onlyCodes) { mPrintOnlyCodes = onlyCodes; }
  // Replaces the QR-code maker of the open document.
  void SetQrMaker(std::unique_ptr<ImageProcessing> maker);

protected:
  std::unique_ptr<ImageProcessing> mIProc;
  double mPageBorder = 0;
  double mPWPageLeftBorder = 0;
  bool mPrintOnlyCodes = false;

  // The next card code of the application's generator.
  virtual QString NextCode();
  // Business cards leave their last page open for the run to end.
  virtual bool LeavesLastPageOpen() const { return false; }

private:
  std::vector<GalRecPtr> mGalRecs;
  std::vector<CustRecPtr> mCustRecs;

  bool CreateServerCards(bool withFrames);
  bool CreateGeneratedCards(int32_t count, bool withFrames);
};
