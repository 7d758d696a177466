#pragma once
// What the two card dialogs share: the card-kind radio buttons, the frames
// and only-codes check boxes, and the three preferences that remember them
// ("print_business_cards", "print_bc_with_frames", "print_only_codes"; the
// dialog accepted last sets the starting choices of the next, either kind).

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class QrPdfChoices : public QDialog {
  Q_OBJECT
public:
  // Builds the title, the window kind and size, the intro label and the four
  // choice controls (radio buttons at radioTop, check boxes at boxTop).
  QrPdfChoices(QWidget* parent, int height, const QString& intro, int introHeight, int radioTop, int boxTop);

  QLabel* Label1() const { return mLabel1; }
  QRadioButton* dina4RB() const { return mDina4RB; }
  QRadioButton* bcardRB() const { return mBcardRB; }
  QCheckBox* framesCB() const { return mFramesCB; }
  QCheckBox* onlyCodeCB() const { return mOnlyCodeCB; }
  QPushButton* cancelBtn() const { return mCancelBtn; }
  QPushButton* genBtn() const { return mGenBtn; }

  void dina4RB_Action();
  void bcardRB_Action();

  // The choices of the last accepted or opened dialog.
  bool GenBCards() const { return mGenBCards; }
  bool WithFrames() const { return mWithFrames; }
  bool PrintOnlyCodes() const { return mPrintOnlyCodes; }

public slots:
  // Escape (and any other way of rejecting) is the cancel button.
  void reject() override;

protected:
  // The buttons, at their rows.
  void MakeButtons(int cancelTop, int genTop);
  // Once every control is placed: the introduction gets the height its whole
  // text needs at the dialog's width (in whatever font and language), and
  // everything below it and the dialog move down by what it grew.
  void FitIntro();
  // The three choices from the preferences into the properties and controls.
  void InitControls();
  // The controls into the properties and the preferences.
  void UpdateFromControls();
  virtual void cancelBtn_Action() = 0;
  virtual void genBtn_Action() = 0;
  void showEvent(QShowEvent* e) override;

private:
  bool mGenBCards = false;
  bool mWithFrames = false;
  bool mPrintOnlyCodes = false;
  QLabel* mLabel1 = nullptr;
  QRadioButton* mDina4RB = nullptr;
  QRadioButton* mBcardRB = nullptr;
  QCheckBox* mFramesCB = nullptr;
  QCheckBox* mOnlyCodeCB = nullptr;
  QPushButton* mCancelBtn = nullptr;
  QPushButton* mGenBtn = nullptr;
  QButtonGroup* mKindGroup = nullptr;
};
