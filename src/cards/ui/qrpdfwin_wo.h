#pragma once
// The card dialog used without a gallery server: how many codes to generate
// and the card choices. The print command reads the result after it closed;
// a count of 0 (cancelled, or nothing asked for) prints nothing.

#include "cards/ui/qrpdfchoices.h"

#include <cstdint>

class QLineEdit;

class QrPdfWin_WO : public QrPdfChoices {
  Q_OBJECT
public:
  explicit QrPdfWin_WO(QWidget* parent = nullptr);

  QLabel* Label2() const { return mLabel2; }
  QLineEdit* countTxt() const { return mCountTxt; }

  void cancelBtn_Action() override;
  void genBtn_Action() override;
  void Event_Open();

  // How many codes to print; 0 = nothing.
  int32_t Count() const { return mCount; }
  // The count as an accepted entry would leave it (a stand-in for typing).
  void SetCount(int32_t count) { mCount = count; }

private:
  int32_t mCount = 0;
  QLabel* mLabel2 = nullptr;
  QLineEdit* mCountTxt = nullptr;
};

// How a count entry reads: refused (empty, or its leading number below 0),
// too large (over the most codes one run makes), or the whole count (its
// leading number with the fraction dropped; 0 without a leading number).
struct CountEntry {
  enum Kind { Refused, TooMany, Count } kind = Refused;
  int32_t count = 0;
};
CountEntry ReadCountEntry(const QString& text);
