#pragma once
// The modal dialog that edits the code of the selected image or takes the
// code of a new QR-card image. It only collects a code: the caller applies
// mCode unless mCanceled after the dialog has closed.

#include "shell/localize.h"

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class ThumbnailHdl;

namespace EditWords {
FENNICK_TEXT("EditWords", HEAD, "Edit QR-Code")
FENNICK_TEXT("EditWords", INTRO, "Please enter a new or change existing QR-code of the selected image:")
FENNICK_TEXT("EditWords", SAVE, "save")
FENNICK_TEXT("EditWords", INSERT_HEAD, "Insert QR-Code Image")
FENNICK_TEXT("EditWords", INSERT_INTRO, "Please enter the QR-code for the new image:")
FENNICK_TEXT("EditWords", INSERT_SAVE, "insert image")
FENNICK_TEXT("EditWords", CANCEL, "cancel")
}  // namespace EditWords

class EditInsertWindow : public QDialog {
  Q_OBJECT
public:
  explicit EditInsertWindow(ThumbnailHdl* thumbsHdl, QWidget* parent = nullptr);

  // Switches to insert mode before the dialog is shown.
  void UseAsInsertDlg();

  void saveBtn_Action();
  void cancelBtn_Action();
  void newBtn_Action();

  ThumbnailHdl* mThumbsHdl = nullptr;
  QString mCode;
  bool mIsInsertDlg = false;
  bool mCanceled = false;

  QTextEdit* richTA = nullptr;
  QLabel* introLbl = nullptr;
  QLineEdit* codeTxt = nullptr;
  QPushButton* cancelBtn = nullptr;
  QPushButton* newBtn = nullptr;
  QPushButton* saveBtn = nullptr;

protected:
  // Escape is the cancel button; the window's close button is not a cancel.
  void keyPressEvent(QKeyEvent* e) override;
};
