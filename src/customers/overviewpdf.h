#pragma once
// The password list as PDF: hands the fetched customers and galleries to the
// overview writer of the card output, which asks for the file, writes it and
// opens it, reporting its own errors.

#include "server/custrec.h"

#include <vector>

void WriteOverviewPdf(const std::vector<CustRecPtr>& custRecs, const std::vector<GalRecPtr>& galRecs);
