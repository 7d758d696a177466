#pragma once
// The question before a sort: do the QR-card images go into the hot folder
// too? The answer comes from one of the two buttons only: neither is the
// default button, so Return answers nothing. Escape or closing the window
// (the window manager's close, Alt+F4) leaves the question unanswered, which
// cancels the sort, as Cancel does in the other questions.

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

class MoveQWin : public QDialog {
  Q_OBJECT
public:
  explicit MoveQWin(QWidget* parent = nullptr);
  // Asks the question (modally, through the seams): true for "yes", false
  // for "no", none when it was left without an answer.
  static std::optional<bool> Ask();

  void noBtn_Action();
  void yesBtn_Action();

  // True when the user answered "yes".
  bool QrToo() const { return mQrToo; }
  // One of the two buttons answered.
  bool Answered() const { return mAnswered; }

  QLabel* Label1() const { return mLabel1; }
  QPushButton* noBtn() const { return mNoBtn; }
  QPushButton* yesBtn() const { return mYesBtn; }

  static constexpr int kWidth = 363;
  static constexpr int kHeight = 112;

protected:
  virtual void Event_Open();
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void Answer(bool qrToo);
  bool mQrToo = false;
  bool mAnswered = false;
  QLabel* mLabel1 = nullptr;
  QPushButton* mNoBtn = nullptr;
  QPushButton* mYesBtn = nullptr;
};
