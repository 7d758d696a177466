#include "customers/overviewpdf.h"

#include "cards/pdfoverview.h"

void WriteOverviewPdf(const std::vector<CustRecPtr>& custRecs, const std::vector<GalRecPtr>& galRecs) {
  PdfOverview pdf;
  pdf.SetRecords(custRecs, galRecs);
  pdf.CreateAll();
}
