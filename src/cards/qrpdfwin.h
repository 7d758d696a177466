#pragma once
// The card dialog used with a gallery server: customer numbers and card
// options in, the fetched customers and galleries out.

#include "validation/custrec.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QrCodeHdl;

class QrPdfWin : public QDialog {
  Q_OBJECT
public:
  explicit QrPdfWin(QWidget* parent = nullptr);
  ~QrPdfWin() override;

  void cancelBtn_Action();

  std::unique_ptr<QrCodeHdl> mQrCodeHdl;
  std::vector<CustRecPtr> mCustRecs;
  std::vector<GalRecPtr> mGalRecs;
  QString mBadNosCSV;
  bool mCancelled = false;
  bool mGenFailed = false;
  bool mGenBCards = false;
  bool mWithFrames = false;
  bool mPrintOnlyCodes = false;
};
