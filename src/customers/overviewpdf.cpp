#include "customers/overviewpdf.h"

#include "shell/globals.h"

void WriteOverviewPdf(const std::vector<CustRecPtr>& /*custRecs*/,
                      const std::vector<GalRecPtr>& /*galRecs*/) {
  ErrMsgBox(QStringLiteral("The password list cannot be written as PDF in this build yet."));
}
