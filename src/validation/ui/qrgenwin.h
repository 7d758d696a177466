#pragma once
// The new-gallery dialog: has the gallery server create a gallery for a
// customer number, under the please-wait window, and hands back the code the
// reply names (QrCode(), empty when none was created). The new gallery joins
// the records of the validation handler it is given.

#include <QDialog>
#include <QString>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QrCodeHdl;

class QrGenWin : public QDialog {
  Q_OBJECT
public:
  explicit QrGenWin(QrCodeHdl* hdl, QWidget* parent = nullptr);

  void cancelBtn_Action();
  void genBtn_Action();

  const QString& QrCode() const { return mQrCode; }

  QLineEdit* custNoTxt() const { return mCustNoTxt; }
  QLineEdit* forApplicationTxt() const { return mForApplicationTxt; }
  QCheckBox* withPasswordCB() const { return mWithPasswordCB; }

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString mQrCode;
  QrCodeHdl* mQrCodeHdl = nullptr;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* mCustNoTxt = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* mForApplicationTxt = nullptr;
  QCheckBox* mWithPasswordCB = nullptr;
  QPushButton* cancelBtn = nullptr;
  QPushButton* genBtn = nullptr;

  void DoGen(const QString& custNo);
};
