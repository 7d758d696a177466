/*
 * Runs one PdfOverview from start to end; chooser, error sink and records must be in place before
 * CreateAll.
 */
#include "customers/overviewpdf.h"

#include "cards/pdfoverview.h"

void WriteOverviewPdf(const std::vector<CustRecPtr>& custRecs, const std::vector<GalRecPtr>& galRecs,
                      PdfFileChooser choose, PdfErrorSink errors) {
  PdfOverview pdf;
  pdf.SetFileChooser(std::move(choose));
  pdf.SetErrorSink(std::move(errors));
  pdf.SetRecords(custRecs, galRecs);
  pdf.CreateAll();
}
