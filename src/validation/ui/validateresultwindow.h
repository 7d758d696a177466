#pragma once
// The window that shows the validation report after each validation.

#include <QDialog>

class QPushButton;
class RichTAwPrint;
class ThumbnailHdl;

class ValidateResultWindow : public QDialog {
  Q_OBJECT
public:
  // Builds the report of thumbsHdl while it opens; the caller shows it modally.
  explicit ValidateResultWindow(ThumbnailHdl* thumbsHdl, QWidget* parent = nullptr);

  void okBtn_Action();

  RichTAwPrint* richTA() const { return mRichTA; }
  QPushButton* okBtn() const { return mOkBtn; }

private:
  ThumbnailHdl* mThumbsHdl = nullptr;
  RichTAwPrint* mRichTA = nullptr;
  QPushButton* mOkBtn = nullptr;
};
