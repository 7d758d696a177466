#pragma once
// The card-printing panel on the first page of the preferences window: the
// texts, the logo and the group or customer name printed on the QR-code cards.
// Its content (670 pixels) is taller than the panel (320 pixels), so the panel
// scrolls it with its own scroll bar and with the mouse wheel.
//
// The window has the panel fill the texts and the logo when it opens and
// store them when it closes; the panel itself stores only "print_event", when
// its field loses the focus while no gallery server is configured.

#include <QRect>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class MyCanvas;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTextEdit;

class PrintPrefControl : public QWidget {
  Q_OBJECT
public:
  static constexpr int kWidth = 536;
  static constexpr int kHeight = 320;
  static constexpr int kContentHeight = 670;

  explicit PrintPrefControl(QWidget* parent = nullptr);

  // How far the content is scrolled up: after every value change it equals
  // ppScrollBar's value.
  int ScrollY() const { return mScrollY; }
  // Native path of the chosen logo; empty means no logo.
  const QString& LogoPath() const { return mLogoPath; }
  // Takes path as the logo without showing it (ShowLogoPath does).
  void SetLogoPath(const QString& path) { mLogoPath = path; }

  // Fills the texts and the logo from the preferences.
  void LoadCardTexts();
  // Stores the texts and the logo, and the name while its field is editable.
  void StoreCardTexts() const;

  MyCanvas* ppCanvas() const { return mPpCanvas; }
  QGroupBox* GroupBox2() const { return mGroupBox2; }
  QLabel* bcWelcomLbl() const { return mBcWelcomLbl; }
  QTextEdit* bcWelcomeTA() const { return mBcWelcomeTA; }
  QTextEdit* bcOnlineShopTA() const { return mBcOnlineShopTA; }
  QGroupBox* GroupBox1() const { return mGroupBox1; }
  QLineEdit* headingTxt() const { return mHeadingTxt; }
  QLineEdit* logoTxt() const { return mLogoTxt; }
  QPushButton* logoBtn() const { return mLogoBtn; }
  QTextEdit* adrTA() const { return mAdrTA; }
  QLabel* welcomLbl() const { return mWelcomLbl; }
  QTextEdit* welcomeTA() const { return mWelcomeTA; }
  QLineEdit* eventTxt() const { return mEventTxt; }
  QScrollBar* ppScrollBar() const { return mPpScrollBar; }

  // Wheel over the content or over the bar: deltaY (pixels, positive
  // downwards) moves the bar, clamped to its range. Both answer false.
  virtual bool ppCanvas_MouseWheel(int x, int y, int deltaX, int deltaY);
  // The logo chooser: a readable .jpg, .jpeg or .png (by the end of its name)
  // becomes the logo; anything else, or Cancel, removes it.
  virtual void logoBtn_Action();
  virtual void eventTxt_LostFocus();
  // Moves the content by the change of the bar's value.
  virtual void ppScrollBar_ValueChanged();
  virtual bool ppScrollBar_MouseWheel(int x, int y, int deltaX, int deltaY);
  // Runs when the window opens: the scroll range, the top, the name field's state.
  virtual void Event_Open();
  // on: the name field is editable and shows "print_event"; otherwise grey,
  // disabled and saying that the server sets the name.
  virtual void EnableEventCust(bool on);

  // Whether a chosen file may be the logo: readable, and its name ends (in
  // any case, no dot needed) in "jpg", "png" or "jpeg".
  static bool AcceptableLogo(const QString& path);
  // The shown form of a logo path.
  static QString ShownLogoPath(const QString& path);
  // Shows mLogoPath in its field from the start of the path on.
  void ShowLogoPath();

  // Every control on the canvas with its place in panel coordinates before any scrolling.
  const std::vector<std::pair<QWidget*, QRect>>& LayoutPlaces() const { return mPlaces; }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void Build();
  // Creates a control of type T on parentBox (or the canvas), placed by panel coordinates.
  template <typename T>
  T* Place(T* w, QWidget* parentBox, const QRect& panelRect);
  QTextEdit* MakeTextArea(QWidget* parentBox, const QRect& panelRect);
  QLineEdit* MakeTextField(QWidget* parentBox, const QRect& panelRect);
  QLabel* MakeLabel(QWidget* parentBox, const QRect& panelRect, const QString& caption);
  bool Wheel(int deltaY);

  std::vector<std::pair<QWidget*, QRect>> mPlaces;
  bool mOpened = false;
  int mScrollY = 0;
  QString mLogoPath;
  MyCanvas* mPpCanvas = nullptr;
  QGroupBox* mGroupBox2 = nullptr;
  QLabel* mBcWelcomLbl = nullptr;
  QTextEdit* mBcWelcomeTA = nullptr;
  QLabel* mBcOnlineShopLbl = nullptr;
  QTextEdit* mBcOnlineShopTA = nullptr;
  QGroupBox* mGroupBox1 = nullptr;
  QLineEdit* mHeadingTxt = nullptr;
  QLabel* mHeadingLbl = nullptr;
  QLabel* mLogoLinkLbl = nullptr;
  QLineEdit* mLogoTxt = nullptr;
  QPushButton* mLogoBtn = nullptr;
  QLabel* mAdrLbl = nullptr;
  QTextEdit* mAdrTA = nullptr;
  QLabel* mWelcomLbl = nullptr;
  QTextEdit* mWelcomeTA = nullptr;
  QLabel* mHeadingLbl3 = nullptr;
  QLineEdit* mEventTxt = nullptr;
  QLabel* mHeadingLbl1 = nullptr;
  QScrollBar* mPpScrollBar = nullptr;
};
