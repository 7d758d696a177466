/*
 * Builds a fixed-size panel whose taller canvas is moved by a scroll bar, and carries the card
 * texts between the preferences and the controls. Wheel events are caught by the event filter and
 * only change the bar's value; the bar's valueChanged signal then moves the canvas, so both ways
 * of scrolling share one path. The logo lives in mLogoPath, while its field shows a display form.
 * The name field depends on whether a server is configured: its text may be stored only while the
 * user owns it. Event_Open must run before scrolling, as it sets the real range.
 */
#include "prefswindow/printprefcontrol.h"
#include "base/prefkeys.h"

#include "prefswindow/prefwords.h"
#include "base/appservices.h"
#include "base/globals.h"
#include "controls/mycanvas.h"
#include "base/seams.h"
#include "base/utilfuncs.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextEdit>
#include <QWheelEvent>

namespace {
// Sizes are in pixels, not points, because the controls sit in fixed pixel rectangles and must fit
// them at whatever font resolution the screen reports.
QFont PanelFont(int pixels) {
  QFont f;
  f.setPixelSize(pixels);
  return f;
}


// A wheel event in the panel's unit: pixels, positive when the content should
// move up (the wheel turned towards the user). A notch of a plain wheel moves
// 40 pixels; devices that report pixels (touch pads) move by those.
int WheelPixels(const QWheelEvent* e) {
  // Pixel deltas win when a device reports them. Otherwise a notch towards the user arrives as
  // -120, and -(-120) / 3 gives 40.
  if (!e->pixelDelta().isNull()) return -e->pixelDelta().y();
  return -e->angleDelta().y() / 3;
}
}  // namespace

PrintPrefControl::PrintPrefControl(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("thePPControl"));
  setFixedSize(kWidth, kHeight);
  Build();
}

// Converts panel coordinates to the parent's own. A box at (8, 308) turns the place (246, 334)
// into (238, 26). The box must have been placed first, since its position is read here; mPlaces
// keeps the unconverted rectangle.
template <typename T>
T* PrintPrefControl::Place(T* w, QWidget* parentBox, const QRect& panelRect) {
  // Places inside a group box are given in the panel's coordinates too.
  const QRect r = parentBox ? panelRect.translated(-parentBox->pos()) : panelRect;
  w->setGeometry(r);
  mPlaces.emplace_back(w, panelRect);
  return w;
}

QTextEdit* PrintPrefControl::MakeTextArea(QWidget* parentBox, const QRect& panelRect) {
  auto* ta = new QTextEdit(parentBox ? parentBox : static_cast<QWidget*>(mPpCanvas));
  ta->setFont(PanelFont(13));
  // What is stored is the plain text; pasted formatting would only be lost later.
  ta->setAcceptRichText(false);
  // Tab has to leave the text area, or the focus order set up in Build would stop here.
  ta->setTabChangesFocus(true);
  ta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ta->setLineWrapMode(QTextEdit::WidgetWidth);
  return Place(ta, parentBox, panelRect);
}

QLineEdit* PrintPrefControl::MakeTextField(QWidget* parentBox, const QRect& panelRect) {
  auto* le = new QLineEdit(parentBox ? parentBox : static_cast<QWidget*>(mPpCanvas));
  le->setFont(PanelFont(13));
  return Place(le, parentBox, panelRect);
}

QLabel* PrintPrefControl::MakeLabel(QWidget* parentBox, const QRect& panelRect, const QString& caption) {
  auto* l = new QLabel(parentBox ? parentBox : static_cast<QWidget*>(mPpCanvas));
  l->setTextFormat(Qt::PlainText);
  l->setText(caption);
  l->setFont(PanelFont(13));
  return Place(l, parentBox, panelRect);
}

void PrintPrefControl::Build() {
  mPpCanvas = new MyCanvas(this);
  mPpCanvas->setObjectName(QStringLiteral("ppCanvas"));
  mPpCanvas->setGeometry(0, 0, 516, kContentHeight);

  mGroupBox2 = Place(new QGroupBox(PrefWords::LABEL_GB_BCARDS(), mPpCanvas), nullptr, QRect(8, 95, 500, 181));
  mGroupBox2->setFont(PanelFont(13));
  mBcWelcomLbl = MakeLabel(mGroupBox2, QRect(19, 116, 235, 20), PrefWords::LABEL_WELCOME());
  mBcWelcomeTA = MakeTextArea(mGroupBox2, QRect(19, 138, 478, 54));
  mBcOnlineShopLbl = MakeLabel(mGroupBox2, QRect(19, 205, 220, 20), PrefWords::LABEL_BC_ONLINESHOP());
  mBcOnlineShopTA = MakeTextArea(mGroupBox2, QRect(247, 205, 250, 54));
  // Stands until LoadCardTexts puts the stored text in its place.
  mBcOnlineShopTA->setPlainText(QStringLiteral("Online-Shop:\n%s"));

  mGroupBox1 = Place(new QGroupBox(PrefWords::LABEL_GB_DINA4(), mPpCanvas), nullptr, QRect(8, 308, 500, 352));
  mGroupBox1->setFont(PanelFont(13));
  mHeadingTxt = MakeTextField(mGroupBox1, QRect(246, 334, 250, 22));
  mHeadingLbl = MakeLabel(mGroupBox1, QRect(20, 335, 220, 20), PrefWords::LABEL_HEADING());
  mLogoLinkLbl = MakeLabel(mGroupBox1, QRect(20, 367, 220, 20), PrefWords::LABEL_LOGO());
  mLogoTxt = MakeTextField(mGroupBox1, QRect(246, 369, 200, 22));
  mLogoTxt->setFont(PanelFont(10));
  // The path is changed through the button alone; typing here would not reach mLogoPath.
  mLogoTxt->setEnabled(false);
  mLogoBtn = Place(new QPushButton(QStringLiteral("..."), mGroupBox1), mGroupBox1, QRect(456, 369, 40, 20));
  mAdrLbl = MakeLabel(mGroupBox1, QRect(20, 403, 220, 20), PrefWords::LABEL_ADDR_BLOCK());
  mAdrTA = MakeTextArea(mGroupBox1, QRect(246, 402, 250, 80));
  mWelcomLbl = MakeLabel(mGroupBox1, QRect(20, 473, 235, 20), PrefWords::LABEL_WELCOME());
  mWelcomeTA = MakeTextArea(mGroupBox1, QRect(20, 497, 478, 145));

  mHeadingLbl3 = MakeLabel(nullptr, QRect(20, 49, 220, 20), PrefWords::LABEL_GROUPNAME_SUB());
  mHeadingLbl3->setFont(PanelFont(10));
  mEventTxt = MakeTextField(nullptr, QRect(247, 32, 250, 22));
  mHeadingLbl1 = MakeLabel(nullptr, QRect(20, 32, 220, 20), PrefWords::LABEL_GROUPNAME());

  mPpScrollBar = new QScrollBar(Qt::Vertical, this);
  mPpScrollBar->setObjectName(QStringLiteral("ppScrollBar"));
  mPpScrollBar->setGeometry(521, 0, 15, kHeight);
  // A provisional range; Event_Open replaces the maximum with the distance the content can really
  // travel.
  mPpScrollBar->setRange(0, 100);
  mPpScrollBar->setValue(0);
  mPpScrollBar->setSingleStep(1);
  mPpScrollBar->setPageStep(20);
  mPpScrollBar->setFocusPolicy(Qt::StrongFocus);
  // A dragged thumb moves the content when it is let go.
  mPpScrollBar->setTracking(false);

  const std::pair<QWidget*, const char*> names[] = {
      {mGroupBox2, "GroupBox2"}, {mBcWelcomLbl, "bcWelcomLbl"}, {mBcWelcomeTA, "bcWelcomeTA"},
      {mBcOnlineShopLbl, "bcOnlineShopLbl"}, {mBcOnlineShopTA, "bcOnlineShopTA"},
      {mGroupBox1, "GroupBox1"}, {mHeadingTxt, "headingTxt"}, {mHeadingLbl, "headingLbl"},
      {mLogoLinkLbl, "logoLinkLbl"}, {mLogoTxt, "logoTxt"}, {mLogoBtn, "logoBtn"},
      {mAdrLbl, "adrLbl"}, {mAdrTA, "adrTA"}, {mWelcomLbl, "welcomLbl"}, {mWelcomeTA, "welcomeTA"},
      {mHeadingLbl3, "headingLbl3"}, {mEventTxt, "eventTxt"}, {mHeadingLbl1, "headingLbl1"}};
  for (const auto& [w, name] : names) w->setObjectName(QString::fromLatin1(name));

  // Focus order down the page: name, business cards, A4 pages.
  QWidget::setTabOrder(mEventTxt, mBcWelcomeTA);
  // Each call links one pair, so a control added to the chain needs both its neighbours' calls
  // changed.
  QWidget::setTabOrder(mBcWelcomeTA, mBcOnlineShopTA);
  QWidget::setTabOrder(mBcOnlineShopTA, mHeadingTxt);
  QWidget::setTabOrder(mHeadingTxt, mLogoBtn);
  QWidget::setTabOrder(mLogoBtn, mAdrTA);
  QWidget::setTabOrder(mAdrTA, mWelcomeTA);
  QWidget::setTabOrder(mWelcomeTA, mPpScrollBar);

  connect(mLogoBtn, &QPushButton::clicked, this, [this] { logoBtn_Action(); });
  connect(mPpScrollBar, &QScrollBar::valueChanged, this, [this] { ppScrollBar_ValueChanged(); });
  // These three widgets are watched from outside, so their wheel and focus events reach this panel
  // without subclassing them.
  mEventTxt->installEventFilter(this);
  mPpCanvas->installEventFilter(this);
  mPpScrollBar->installEventFilter(this);
}

bool PrintPrefControl::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Wheel && (watched == mPpCanvas || watched == mPpScrollBar)) {
    auto* we = static_cast<QWheelEvent*>(e);
    const QPoint p = we->position().toPoint();
    const int dy = WheelPixels(we);
    if (watched == mPpCanvas)
      ppCanvas_MouseWheel(p.x(), p.y(), 0, dy);
    else
      ppScrollBar_MouseWheel(p.x(), p.y(), 0, dy);
    // The panel's own rule moves the bar; the bar must not move it a second time.
    return true;
  }
  // After the store the event still goes on to the base class and the field, which needs it to
  // finish losing the focus.
  if (e->type() == QEvent::FocusOut && watched == mEventTxt) {
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // Another window coming to the front or a menu opening leaves the focus in the field.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) eventTxt_LostFocus();
  }
  return QWidget::eventFilter(watched, e);
}

// With a maximum of 350, a bar at 340 and a delta of 40 ends at 350. At either end the value stays
// the same, no signal is sent and the content rests.
bool PrintPrefControl::Wheel(int deltaY) {
  int v = mPpScrollBar->value() + deltaY;
  if (v > mPpScrollBar->maximum()) v = mPpScrollBar->maximum();
  if (v < mPpScrollBar->minimum()) v = mPpScrollBar->minimum();
  mPpScrollBar->setValue(v);
  return false;
}

bool PrintPrefControl::ppCanvas_MouseWheel(int, int, int, int deltaY) { return Wheel(deltaY); }

bool PrintPrefControl::ppScrollBar_MouseWheel(int, int, int, int deltaY) { return Wheel(deltaY); }

// Scrolls by the difference, not to a position: a bar going from 0 to 40 gives -40, which moves
// the content up. mScrollY must therefore match what has been scrolled so far, or every later move
// would be off by the same amount.
void PrintPrefControl::ppScrollBar_ValueChanged() {
  const int value = mPpScrollBar->value();
  const int d = mScrollY - value;
  if (d != 0) mPpCanvas->scroll(0, d);
  mScrollY = value;
}

void PrintPrefControl::Event_Open() {
  // A second run would set mScrollY to 0 while the canvas may still be scrolled, and would
  // overwrite a name being typed.
  if (mOpened) return;
  mOpened = true;
  // 670 - 320 = 350: at the maximum the canvas's bottom edge meets the panel's.
  mPpScrollBar->setMaximum(mPpCanvas->height() - height());
  mScrollY = 0;
  EnableEventCust(!TheApp::ServerConfigured());
}

void PrintPrefControl::EnableEventCust(bool on) {
  QPalette pal = mEventTxt->palette();
  const QColor colour = on ? QColor(0, 0, 0) : QColor(128, 128, 128);
  // The colour goes into every group because a disabled field draws from the Disabled one, and an
  // inactive window from Inactive.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(g, QPalette::Text, colour);
  mEventTxt->setPalette(pal);
  mEventTxt->setEnabled(on);
  // Replaces whatever the field holds, so a typed name must be stored before this is called.
  mEventTxt->setText(on ? SysPref(PrefKey::kPrintEvent) : PrefWords::TXT_SET_BY_GALVORA());
}

void PrintPrefControl::LoadCardTexts() {
  // Has to be set before ShowLogoPath, which reads it. The name field is left alone here;
  // EnableEventCust fills it.
  mLogoPath = SysPref(PrefKey::kPrintLogo);
  mHeadingTxt->setText(SysPref(PrefKey::kPrintHeading));
  ShowLogoPath();
  mAdrTA->setPlainText(SysPref(PrefKey::kPrintAdr));
  mWelcomeTA->setPlainText(SysPref(PrefKey::kPrintWelcome));
  mBcWelcomeTA->setPlainText(SysPref(PrefKey::kPrintBcWelcome));
  mBcOnlineShopTA->setPlainText(SysPref(PrefKey::kPrintBcShop));
}

void PrintPrefControl::StoreCardTexts() const {
  SetSysPref(PrefKey::kPrintHeading, mHeadingTxt->text());
  // The full path is stored, never the field's text, which is only the display form.
  SetSysPref(PrefKey::kPrintLogo, mLogoPath);
  SetSysPref(PrefKey::kPrintAdr, mAdrTA->toPlainText());
  SetSysPref(PrefKey::kPrintWelcome, mWelcomeTA->toPlainText());
  SetSysPref(PrefKey::kPrintBcWelcome, mBcWelcomeTA->toPlainText());
  SetSysPref(PrefKey::kPrintBcShop, mBcOnlineShopTA->toPlainText());
  // Both conditions matter: while the field is disabled it shows the "set by" notice, which would
  // otherwise be stored as the name, even if the server flag has since been cleared.
  if (!TheApp::ServerConfigured() && mEventTxt->isEnabled()) SetSysPref(PrefKey::kPrintEvent, mEventTxt->text());
}

void PrintPrefControl::eventTxt_LostFocus() {
  // With a server configured the name is not the user's, and the stored one is kept for a return
  // to working without a server.
  if (TheApp::ServerConfigured()) return;
  SetSysPref(PrefKey::kPrintEvent, mEventTxt->text());
}

bool PrintPrefControl::AcceptableLogo(const QString& path) {
  const QFileInfo fi(path);
  // A folder, a vanished file or an unreadable one is refused before its name is looked at.
  // Lowering the case below lets "LOGO.JPG" pass.
  if (!fi.isFile() || !fi.isReadable()) return false;
  const QString name = fi.fileName().toLower();
  return name.endsWith(QLatin1String("jpg")) || name.endsWith(QLatin1String("png")) ||
         name.endsWith(QLatin1String("jpeg"));
}

QString PrintPrefControl::ShownLogoPath(const QString& path) { return OnlyNnoExt(path, 40, true); }

void PrintPrefControl::ShowLogoPath() {
  mLogoTxt->setText(ShownLogoPath(mLogoPath));
  // A path longer than the field would otherwise show its end, the cursor's place.
  mLogoTxt->setCursorPosition(0);
}

void PrintPrefControl::logoBtn_Action() {
  QString startDir;
  QString suggested;
  if (!mLogoPath.isEmpty()) {
    // The chooser opens where the current logo lies, with its name suggested. The file itself may
    // be gone; only its folder has to exist.
    const QString item = MyGetFolderItem(mLogoPath, QStringLiteral("PathTypeNative"));
    // A path names an item only while the folder that would hold it exists.
    const QFileInfo fi(item);
    if (!item.isEmpty() && !fi.fileName().isEmpty() && fi.absoluteDir().exists()) {
      suggested = fi.fileName();
      startDir = fi.absolutePath();
    }
  }
  // Reached without a logo or when its folder is gone: the desktop is tried first, then the home
  // folder.
  if (startDir.isEmpty()) {
    startDir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QDir(startDir).exists()) startDir = QDir::homePath();
  }
  const QString chosen =
      Seams::ui().chooseOpenFileWith(window(), PrefWords::TITLE_SELECT_LOGO(), PrefWords::TXT_SELECT_LOGO(),
                                     startDir, suggested, PrefWords::DOLINK());
  if (!chosen.isEmpty() && AcceptableLogo(chosen)) {
    // Only the panel's copy changes here; the preference follows when StoreCardTexts runs.
    mLogoPath = GetNativePath(chosen);
    ShowLogoPath();
    return;
  }
  // Cancel, an unreadable file or another kind of file: no logo.
  mLogoPath.clear();
  mLogoTxt->clear();
}
