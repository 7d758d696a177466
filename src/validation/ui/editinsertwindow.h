#pragma once
// The modal dialog that edits the code of the selected image or takes the
// code of a new QR-card image. It only collects a code: the caller applies
// Code() unless Canceled() after the dialog has closed.

#include "validation/codefacts.h"
#include "validation/editwords.h"

#include <QDialog>
#include <QString>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QrCodeHdl;
class RichTAwPrint;

// What the dialog works on, given by its caller: the selected image's code,
// the report of the codes as they stand now (asked again after a new
// gallery), and the handler that creates a gallery (none: no New on a server).
struct EditSubject {
  QString code;
  std::function<ValidationReport()> report;
  QrCodeHdl* handler = nullptr;
};

class EditInsertWindow : public QDialog {
  Q_OBJECT
public:
  explicit EditInsertWindow(EditSubject subject, QWidget* parent = nullptr);

  // Switches to insert mode before the dialog is shown.
  void UseAsInsertDlg();

  void saveBtn_Action();
  void cancelBtn_Action();
  void newBtn_Action();

  const QString& Code() const { return mCode; }
  bool Canceled() const { return mCanceled; }

  RichTAwPrint* richTA() const { return mRichTA; }
  QLineEdit* codeTxt() const { return mCodeTxt; }

protected:
  // Escape is the cancel button; the window's close button is not a cancel.
  void keyPressEvent(QKeyEvent* e) override;

private:
  EditSubject mSubject;
  QString mCode;
  bool mIsInsertDlg = false;
  bool mCanceled = false;

  RichTAwPrint* mRichTA = nullptr;
  QLabel* introLbl = nullptr;
  QLineEdit* mCodeTxt = nullptr;
  QPushButton* cancelBtn = nullptr;
  QPushButton* newBtn = nullptr;
  QPushButton* saveBtn = nullptr;
};
