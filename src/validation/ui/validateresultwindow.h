#pragma once
// The window that shows the validation report after each validation.

#include "validation/codefacts.h"

#include <QDialog>

class QPushButton;
class RichTAwPrint;

class ValidateResultWindow : public QDialog {
  Q_OBJECT
public:
  // Shows report; the caller shows the window modally.
  explicit ValidateResultWindow(const ValidationReport& report, QWidget* parent = nullptr);

  void okBtn_Action();

  RichTAwPrint* richTA() const { return mRichTA; }
  QPushButton* okBtn() const { return mOkBtn; }

private:
  RichTAwPrint* mRichTA = nullptr;
  QPushButton* mOkBtn = nullptr;
};
