#include "prefswindow/printprefcontrol.h"
#include "base/prefkeys.h"

#include "prefswindow/prefwords.h"
#include "base/appservices.h"
#include "base/globals.h"
#include "shell/controls/mycanvas.h"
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
QFont PanelFont(int pixels) {
  QFont f;
  f.setPixelSize(pixels);
  return f;
}


// A wheel event in the panel's unit: pixels, positive when the content should
// move up (the wheel turned towards the user). A notch of a plain wheel moves
// 40 pixels; devices that report pixels (touch pads) move by those.
int WheelPixels(const QWheelEvent* e) {
  if (!e->pixelDelta().isNull()) return -e->pixelDelta().y();
  return -e->angleDelta().y() / 3;
}
}  // namespace

PrintPrefControl::PrintPrefControl(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("thePPControl"));
  setFixedSize(kWidth, kHeight);
  Build();
}

template <typename T>
T* PrintPrefControl::Place(T* w, QWidget* parentBox, const QRect& panelRect) {
  // Places inside a group box are given in the panel's coordinates too.
  const QRect r = parentBox ? panelRect.translated(-parentBox->pos()) : panelRect;
  w->setGeometry(r);
  mPlaces.emplace_back(w, panelRect);
  return w;
}

QTextEdit* PrintPrefControl::MakeTextArea(QWidget* parentBox, const QRect& panelRect) {
  auto* ta = new QTextEdit(parentBox ? parentBox : static_cast<QWidget*>(ppCanvas));
  ta->setFont(PanelFont(13));
  // What is stored is the plain text; pasted formatting would only be lost later.
  ta->setAcceptRichText(false);
  ta->setTabChangesFocus(true);
  ta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ta->setLineWrapMode(QTextEdit::WidgetWidth);
  return Place(ta, parentBox, panelRect);
}

QLineEdit* PrintPrefControl::MakeTextField(QWidget* parentBox, const QRect& panelRect) {
  auto* le = new QLineEdit(parentBox ? parentBox : static_cast<QWidget*>(ppCanvas));
  le->setFont(PanelFont(13));
  return Place(le, parentBox, panelRect);
}

QLabel* PrintPrefControl::MakeLabel(QWidget* parentBox, const QRect& panelRect, const QString& caption) {
  auto* l = new QLabel(parentBox ? parentBox : static_cast<QWidget*>(ppCanvas));
  l->setTextFormat(Qt::PlainText);
  l->setText(caption);
  l->setFont(PanelFont(13));
  return Place(l, parentBox, panelRect);
}

void PrintPrefControl::Build() {
  ppCanvas = new MyCanvas(this);
  ppCanvas->setObjectName(QStringLiteral("ppCanvas"));
  ppCanvas->setGeometry(0, 0, 516, kContentHeight);

  GroupBox2 = Place(new QGroupBox(PrefWords::LABEL_GB_BCARDS(), ppCanvas), nullptr, QRect(8, 95, 500, 181));
  GroupBox2->setFont(PanelFont(13));
  bcWelcomLbl = MakeLabel(GroupBox2, QRect(19, 116, 235, 20), PrefWords::LABEL_WELCOME());
  bcWelcomeTA = MakeTextArea(GroupBox2, QRect(19, 138, 478, 54));
  bcOnlineShopLbl = MakeLabel(GroupBox2, QRect(19, 205, 220, 20), PrefWords::LABEL_BC_ONLINESHOP());
  bcOnlineShopTA = MakeTextArea(GroupBox2, QRect(247, 205, 250, 54));
  bcOnlineShopTA->setPlainText(QStringLiteral("Online-Shop:\n%s"));

  GroupBox1 = Place(new QGroupBox(PrefWords::LABEL_GB_DINA4(), ppCanvas), nullptr, QRect(8, 308, 500, 352));
  GroupBox1->setFont(PanelFont(13));
  headingTxt = MakeTextField(GroupBox1, QRect(246, 334, 250, 22));
  headingLbl = MakeLabel(GroupBox1, QRect(20, 335, 220, 20), PrefWords::LABEL_HEADING());
  logoLinkLbl = MakeLabel(GroupBox1, QRect(20, 367, 220, 20), PrefWords::LABEL_LOGO());
  logoTxt = MakeTextField(GroupBox1, QRect(246, 369, 200, 22));
  logoTxt->setFont(PanelFont(10));
  logoTxt->setEnabled(false);
  logoBtn = Place(new QPushButton(QStringLiteral("..."), GroupBox1), GroupBox1, QRect(456, 369, 40, 20));
  adrLbl = MakeLabel(GroupBox1, QRect(20, 403, 220, 20), PrefWords::LABEL_ADDR_BLOCK());
  adrTA = MakeTextArea(GroupBox1, QRect(246, 402, 250, 80));
  welcomLbl = MakeLabel(GroupBox1, QRect(20, 473, 235, 20), PrefWords::LABEL_WELCOME());
  welcomeTA = MakeTextArea(GroupBox1, QRect(20, 497, 478, 145));

  headingLbl3 = MakeLabel(nullptr, QRect(20, 49, 220, 20), PrefWords::LABEL_GROUPNAME_SUB());
  headingLbl3->setFont(PanelFont(10));
  eventTxt = MakeTextField(nullptr, QRect(247, 32, 250, 22));
  headingLbl1 = MakeLabel(nullptr, QRect(20, 32, 220, 20), PrefWords::LABEL_GROUPNAME());

  ppScrollBar = new QScrollBar(Qt::Vertical, this);
  ppScrollBar->setObjectName(QStringLiteral("ppScrollBar"));
  ppScrollBar->setGeometry(521, 0, 15, kHeight);
  ppScrollBar->setRange(0, 100);
  ppScrollBar->setValue(0);
  ppScrollBar->setSingleStep(1);
  ppScrollBar->setPageStep(20);
  ppScrollBar->setFocusPolicy(Qt::StrongFocus);
  // A dragged thumb moves the content when it is let go.
  ppScrollBar->setTracking(false);

  const std::pair<QWidget*, const char*> names[] = {
      {GroupBox2, "GroupBox2"}, {bcWelcomLbl, "bcWelcomLbl"}, {bcWelcomeTA, "bcWelcomeTA"},
      {bcOnlineShopLbl, "bcOnlineShopLbl"}, {bcOnlineShopTA, "bcOnlineShopTA"},
      {GroupBox1, "GroupBox1"}, {headingTxt, "headingTxt"}, {headingLbl, "headingLbl"},
      {logoLinkLbl, "logoLinkLbl"}, {logoTxt, "logoTxt"}, {logoBtn, "logoBtn"},
      {adrLbl, "adrLbl"}, {adrTA, "adrTA"}, {welcomLbl, "welcomLbl"}, {welcomeTA, "welcomeTA"},
      {headingLbl3, "headingLbl3"}, {eventTxt, "eventTxt"}, {headingLbl1, "headingLbl1"}};
  for (const auto& [w, name] : names) w->setObjectName(QString::fromLatin1(name));

  // Focus order down the page: name, business cards, A4 pages.
  QWidget::setTabOrder(eventTxt, bcWelcomeTA);
  QWidget::setTabOrder(bcWelcomeTA, bcOnlineShopTA);
  QWidget::setTabOrder(bcOnlineShopTA, headingTxt);
  QWidget::setTabOrder(headingTxt, logoBtn);
  QWidget::setTabOrder(logoBtn, adrTA);
  QWidget::setTabOrder(adrTA, welcomeTA);
  QWidget::setTabOrder(welcomeTA, ppScrollBar);

  connect(logoBtn, &QPushButton::clicked, this, [this] { logoBtn_Action(); });
  connect(ppScrollBar, &QScrollBar::valueChanged, this, [this] { ppScrollBar_ValueChanged(); });
  eventTxt->installEventFilter(this);
  ppCanvas->installEventFilter(this);
  ppScrollBar->installEventFilter(this);
}

bool PrintPrefControl::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Wheel && (watched == ppCanvas || watched == ppScrollBar)) {
    auto* we = static_cast<QWheelEvent*>(e);
    const QPoint p = we->position().toPoint();
    const int dy = WheelPixels(we);
    if (watched == ppCanvas)
      ppCanvas_MouseWheel(p.x(), p.y(), 0, dy);
    else
      ppScrollBar_MouseWheel(p.x(), p.y(), 0, dy);
    // The panel's own rule moves the bar; the bar must not move it a second time.
    return true;
  }
  if (e->type() == QEvent::FocusOut && watched == eventTxt) {
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // Another window coming to the front or a menu opening leaves the focus in the field.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) eventTxt_LostFocus();
  }
  return QWidget::eventFilter(watched, e);
}

bool PrintPrefControl::Wheel(int deltaY) {
  int v = ppScrollBar->value() + deltaY;
  if (v > ppScrollBar->maximum()) v = ppScrollBar->maximum();
  if (v < ppScrollBar->minimum()) v = ppScrollBar->minimum();
  ppScrollBar->setValue(v);
  return false;
}

bool PrintPrefControl::ppCanvas_MouseWheel(int, int, int, int deltaY) { return Wheel(deltaY); }

bool PrintPrefControl::ppScrollBar_MouseWheel(int, int, int, int deltaY) { return Wheel(deltaY); }

void PrintPrefControl::ppScrollBar_ValueChanged() {
  const int value = ppScrollBar->value();
  const int d = mScrollY - value;
  if (d != 0) ppCanvas->scroll(0, d);
  mScrollY = value;
}

void PrintPrefControl::Event_Open() {
  if (mOpened) return;
  mOpened = true;
  ppScrollBar->setMaximum(ppCanvas->height() - height());
  mScrollY = 0;
  EnableEventCust(!TheApp::ServerConfigured());
}

void PrintPrefControl::EnableEventCust(bool on) {
  QPalette pal = eventTxt->palette();
  const QColor colour = on ? QColor(0, 0, 0) : QColor(128, 128, 128);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(g, QPalette::Text, colour);
  eventTxt->setPalette(pal);
  eventTxt->setEnabled(on);
  eventTxt->setText(on ? SysPref(PrefKey::kPrintEvent) : PrefWords::TXT_SET_BY_GALVORA());
}

void PrintPrefControl::eventTxt_LostFocus() {
  if (TheApp::ServerConfigured()) return;
  SetSysPref(PrefKey::kPrintEvent, eventTxt->text());
}

bool PrintPrefControl::AcceptableLogo(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.isFile() || !fi.isReadable()) return false;
  const QString name = fi.fileName().toLower();
  return name.endsWith(QLatin1String("jpg")) || name.endsWith(QLatin1String("png")) ||
         name.endsWith(QLatin1String("jpeg"));
}

QString PrintPrefControl::ShownLogoPath(const QString& path) { return OnlyNnoExt(path, 40, true); }

void PrintPrefControl::ShowLogoPath() {
  logoTxt->setText(ShownLogoPath(mLogoPath));
  // A path longer than the field would otherwise show its end, the cursor's place.
  logoTxt->setCursorPosition(0);
}

void PrintPrefControl::logoBtn_Action() {
  QString startDir;
  QString suggested;
  if (!mLogoPath.isEmpty()) {
    const QString item = MyGetFolderItem(mLogoPath, QStringLiteral("PathTypeNative"));
    // A path names an item only while the folder that would hold it exists.
    const QFileInfo fi(item);
    if (!item.isEmpty() && !fi.fileName().isEmpty() && fi.absoluteDir().exists()) {
      suggested = fi.fileName();
      startDir = fi.absolutePath();
    }
  }
  if (startDir.isEmpty()) {
    startDir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QDir(startDir).exists()) startDir = QDir::homePath();
  }
  const QString chosen =
      Seams::ui().chooseOpenFileWith(window(), PrefWords::TITLE_SELECT_LOGO(), PrefWords::TXT_SELECT_LOGO(),
                                     startDir, suggested, PrefWords::DOLINK());
  if (!chosen.isEmpty() && AcceptableLogo(chosen)) {
    mLogoPath = GetNativePath(chosen);
    ShowLogoPath();
    return;
  }
  // Cancel, an unreadable file or another kind of file: no logo.
  mLogoPath.clear();
  logoTxt->clear();
}
