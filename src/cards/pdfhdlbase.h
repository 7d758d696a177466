#pragma once
// Base of the card writers: the customers and galleries to print and the
// common flow that asks for the output file.

#include "validation/custrec.h"

#include <cstdint>
#include <vector>

class PdfHdlBase {
public:
  virtual ~PdfHdlBase() = default;

  // Writes the cards: with a gallery server those of mCustRecs and mGalRecs
  // (nothing when mGalRecs is empty), without one count cards (nothing for 0).
  // Asks for the output file first; a cancelled choice writes nothing.
  virtual void CreateAll(int32_t count, bool withFrames, bool onlyCodes);

  std::vector<CustRecPtr> mCustRecs;
  std::vector<GalRecPtr> mGalRecs;
};
