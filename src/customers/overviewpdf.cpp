#include "customers/overviewpdf.h"

#include "cards/pdfoverview.h"

void WriteOverviewPdf(const std::vector<CustRecPtr>& custRecs, const std::vector<GalRecPtr>& galRecs,
                      PdfErrorSink errors) {
  PdfOverview pdf;
  pdf.SetErrorSink(std::move(errors));
  pdf.SetRecords(custRecs, galRecs);
  pdf.CreateAll();
}
