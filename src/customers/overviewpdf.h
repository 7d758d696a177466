#pragma once
// The password list as PDF: hands the fetched customers and galleries to the
// overview writer of the card output, which asks choose for the file, writes
// it and opens it; its errors go to errors.

#include "cards/pdfdoc.h"
#include "server/custrec.h"

#include <vector>

void WriteOverviewPdf(const std::vector<CustRecPtr>& custRecs, const std::vector<GalRecPtr>& galRecs,
                      PdfFileChooser choose, PdfErrorSink errors);
