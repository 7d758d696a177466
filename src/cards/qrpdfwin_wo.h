#pragma once
// The card dialog used without a gallery server: the number of cards and the
// card options.

#include <QDialog>

#include <cstdint>

class QrPdfWin_WO : public QDialog {
  Q_OBJECT
public:
  explicit QrPdfWin_WO(QWidget* parent = nullptr);

  void cancelBtn_Action();

  int32_t mCount = 0;  // 0 = cancelled
  bool mGenBCards = false;
  bool mWithFrames = false;
  bool mPrintOnlyCodes = false;
};
