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

  ThumbnailHdl* mThumbsHdl = nullptr;
  RichTAwPrint* richTA = nullptr;
  QPushButton* okBtn = nullptr;
};
