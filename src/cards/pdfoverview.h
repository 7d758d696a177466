#pragma once
// The customers-and-galleries overview PDF, the printed password list: per
// customer a page headed by its application text, event name, number and
// password, one row per gallery (number, password, a box to write in),
// continuation pages for galleries that do not fit, and on every page the
// customer's footer and the running page number.
//
// Use: create one per run, hand it the records with SetRecords, call CreateAll. The
// run asks its chooser for the output file (starting on the desktop,
// "CnG-Overview.pdf"), reports its errors through its error sink and opens
// the finished PDF.

#include "cards/pdfprimitives.h"
#include "server/custrec.h"

#include <vector>

class PdfOverview : public PdfPrimitives {
public:
  virtual void CreateAll();
  void SetRecords(std::vector<CustRecPtr> custRecs, std::vector<GalRecPtr> galRecs);

private:
  std::vector<CustRecPtr> mCustRecs;
  std::vector<GalRecPtr> mGalRecs;

  double mPageLeftBorder = 0;
  double mLeadingFactor = 0;
  double mPageBorder = 0;
  double mTopFirstGalleries = 0;
  double mTopGalleries = 0;
  double mGalY = 0;
  double mGalLineDist = 0;
  double mBoxW = 0;

  QString GetSaveFI(const QString& name);
  bool BeginPDF(const QString& file);
  bool CreateCustIntro(const CustRecPtr& cust);
  bool CreateFooterLine(const CustRecPtr& cust);
  bool ResetGalStart(bool first, const CustRecPtr& cust);
  bool CreateGalLine(const CustRecPtr& cust, const GalRecPtr& gal);
};
