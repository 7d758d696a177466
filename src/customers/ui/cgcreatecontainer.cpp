/*
 * Lays out the creation form and turns a click on its button into a creation run. The click has
 * the manager read and check the fields, then locks the controls and starts the engine.
 * FinishCreate is the counterpart: it unlocks the controls and, on success, runs the names dialog
 * before moving to the next panel. The container works through mMng, and its handlers do nothing
 * with the form's data while that is null.
 */
#include "customers/ui/cgcreatecontainer.h"
#include "controls/centering.h"

#include "customers/ui/cngwinmanager.h"
#include "customers/cggenstrings.h"
#include "customers/ui/cgnumnamewin.h"
#include "controls/spinwheel.h"
#include "controls/apptexts.h"
#include "controls/autohidelabel.h"
#include "base/generalwords.h"
#include "controls/helpbtn.h"
#include "controls/helpwin.h"
#include "controls/labels.h"
#include "controls/pictures.h"
#include "base/seams.h"
#include "base/utilfuncs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// "&&" in a label's text shows one ampersand; labels take no access keys.
QLabel* CaptionLabel(QWidget* parent, const QString& text, const QRect& r, int px, bool bold = false) {
  return MakeLabel(parent, CaptionText(text), r, px, bold);
}

QLineEdit* MakeField(QWidget* parent, const QRect& r) {
  auto* t = new QLineEdit(parent);
  t->setGeometry(r);
  QFont f = t->font();
  f.setPixelSize(13);
  t->setFont(f);
  return t;
}

// The box itself says just "yes"; the question it answers is in the separate caption to its left.
QCheckBox* MakeCheck(QWidget* parent, const QRect& r) {
  auto* c = new QCheckBox(CaptionText(CGGenStrings::YES()), parent);
  c->setGeometry(r);
  QFont f = c->font();
  f.setPixelSize(13);
  c->setFont(f);
  return c;
}

}  // namespace

CGCreateContainer::CGCreateContainer(QWidget* parent) : QWidget(parent) {
  resize(544, 251);
  setAttribute(Qt::WA_TranslucentBackground);
  const QPixmap help = Pictures::helpicon();
  const auto makeHelp = [&](int top) {
    auto* b = new helpBtn(this);
    b->setGeometry(0, top, 12, 12);
    b->setPixmap(help);
    b->setScaledContents(true);
    // Keeps the help icons from taking the keyboard focus away from the fields.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  mHelpHeadlineBtn = makeHelp(109);
  mHelpGroupGalBtn = makeHelp(199);
  mHelpAppIDBtn = makeHelp(47);
  mLabel4 = CaptionLabel(this, CGGenStrings::GROUPPREFIX(), {24, 106, 307, 20}, 13);
  mCgCreateGroupGal = MakeCheck(this, {343, 197, 160, 20});
  mGroupGalLbl = CaptionLabel(this, CGGenStrings::GENGROUPGAL(), {24, 197, 307, 20}, 13);
  mLabel7 = CaptionLabel(this, CGGenStrings::NUMCUSTS(), {24, 76, 307, 20}, 13);
  mCgNumCustsTxt = MakeField(this, {343, 75, 60, 22});
  mCgNamePrefixTxt = MakeField(this, {343, 104, 200, 22});
  mCgNumGalsTxt = MakeField(this, {343, 133, 60, 22});
  mLabel9 = CaptionLabel(this, CGGenStrings::NUMGALS(), {24, 135, 307, 20}, 13);
  mCgCreateBtn = new QPushButton(GeneralWords::CREATE(), this);
  mCgCreateBtn->setGeometry(434, 229, 110, 20);
  // Within a dialog, an auto-default button can be pressed by the Enter key; switching this off
  // keeps Enter in a text field from starting a creation.
  mCgCreateBtn->setAutoDefault(false);
  mCgCreateSpinWheel = new SpinWheel(this);
  mCgCreateSpinWheel->setGeometry(406, 232, 16, 16);
  mCgCreateSpinWheel->hide();
  mCgGenPasswords = MakeCheck(this, {343, 167, 160, 20});
  mLabel5 = CaptionLabel(this, CGGenStrings::GENPASSWORDS(), {24, 167, 307, 20}, 13);
  mLabel3 = CaptionLabel(this, CGGenStrings::APPLICATION(), {24, 46, 307, 20}, 13);
  mCgApplicationTxt = MakeField(this, {343, 44, 200, 22});
  mLabel1 = CaptionLabel(this, CGGenStrings::HEADLINE(), {40, 8, 465, 24}, 20, true);
  mLabel1->setAlignment(Qt::AlignCenter);
  mCancelBtn = new QPushButton(AppTexts::CLOSE_WINDOW(), this);
  mCancelBtn->setGeometry(0, 229, 150, 20);
  mCancelBtn->setAutoDefault(false);

  // Each call links two neighbours, so every call must begin with the widget the previous one
  // ended with; a break in the chain would leave the rest in creation order.
  setTabOrder(mCgCreateGroupGal, mCgNumCustsTxt);
  setTabOrder(mCgNumCustsTxt, mCgNamePrefixTxt);
  setTabOrder(mCgNamePrefixTxt, mCgNumGalsTxt);
  setTabOrder(mCgNumGalsTxt, mCgCreateBtn);
  setTabOrder(mCgCreateBtn, mCgGenPasswords);
  setTabOrder(mCgGenPasswords, mCgApplicationTxt);
  setTabOrder(mCgApplicationTxt, mCancelBtn);

  connect(mHelpHeadlineBtn, &helpBtn::clicked, this, &CGCreateContainer::helpHeadlineBtn_MouseDown);
  connect(mHelpGroupGalBtn, &helpBtn::clicked, this, &CGCreateContainer::helpGroupGalBtn_MouseDown);
  connect(mHelpAppIDBtn, &helpBtn::clicked, this, &CGCreateContainer::helpAppIDBtn_MouseDown);
  connect(mCgCreateBtn, &QPushButton::clicked, this, &CGCreateContainer::cgCreateBtn_Action);
  // The toggled signal also comes when code changes the box, so the group-gallery pair follows
  // values filled in from the form data as well as clicks.
  connect(mCgGenPasswords, &QCheckBox::toggled, this, &CGCreateContainer::cgGenPasswords_Action);
  connect(mCancelBtn, &QPushButton::clicked, this, &CGCreateContainer::cancelBtn_Action);
}

void CGCreateContainer::ShowHelp(const QString& text) {
  helpWin* w = helpWin::instance();
  // The text is replaced before each showing, as the same help window serves all three topics.
  w->helpWinTxt()->setPlainText(text);
  Seams::ui().execDialog(w);
}

void CGCreateContainer::helpHeadlineBtn_MouseDown() { ShowHelp(CGGenStrings::HELP_GROUPNAME_PREFIX()); }
void CGCreateContainer::helpGroupGalBtn_MouseDown() { ShowHelp(CGGenStrings::HELP_GROUP_GAL()); }
void CGCreateContainer::helpAppIDBtn_MouseDown() { ShowHelp(CGGenStrings::HELP_APPID()); }

void CGCreateContainer::cgCreateBtn_Action() {
  // A click during a running exchange is dropped here, before the fields are read, so the form
  // data of that exchange stays as it is.
  if (!mMng || mMng->Engine().IsBusy()) return;
  mMng->GetInputFields();
  // A refused number ends the attempt before the wheel shows or anything is locked, so the user
  // can correct the field at once.
  if (!mMng->SetCustNumToBeCreated()) return;
  mCgCreateSpinWheel->show();
  // The wheel and the lock come before Create, so that an outcome reported during that call can
  // still undo them; locking afterwards would leave the controls disabled with nothing running.
  mMng->EnableControls(false);
  mMng->Engine().Create();
}

void CGCreateContainer::cgGenPasswords_Action() {
  const bool on = mCgGenPasswords->isChecked();
  // Group galleries are opened with the passwords of the group's other galleries, so the choice is
  // greyed out without passwords. Only the enabled state changes; a tick in the box remains.
  mCgCreateGroupGal->setEnabled(on);
  mGroupGalLbl->setEnabled(on);
  MyInvalidate(false);
}

void CGCreateContainer::cancelBtn_Action() {
  if (mMng) mMng->CnGWinClose();
}

void CGCreateContainer::Init() {
  if (!mMng) return;
  mMng->SetInputFields();
  // The pair follows the passwords box also when the box did not change.
  cgGenPasswords_Action();
  mCgApplicationTxt->setFocus();
}

void CGCreateContainer::MyInvalidate(bool /*erase*/) { update(); }

void CGCreateContainer::FinishCreate(bool ok) {
  // The wheel goes and the controls come back on failure too, so that the user can try again.
  mCgCreateSpinWheel->hide();
  if (!mMng) return;
  mMng->EnableControls(true);
  if (!ok) return;
  cgNumNameWin* dlg = mMng->NamesDialog();
  if (!dlg) return;
  dlg->cgAHLabel()->SetPeriod(3000);
  const CGGenManager& made = mMng->Engine();
  // A success can still be partial: with 3 customers made of 10 asked for, the dialog says so in
  // red instead of showing the blue success text.
  if (made.PartlyCreated() > 0) {
    dlg->cgAHLabel()->Show(20, 214,
                         CGGenStrings::PARTLY_CREATED().arg(made.PartlyCreated()).arg(made.CGCreateCustNum()),
                         360, QColor(0xCC, 0x00, 0x00));
  } else {
    dlg->cgAHLabel()->Show(20, 214, CGGenStrings::CUSTGALS_SUCCESS(), 360, QColor(0x66, 0x99, 0xFF));
  }
  // Reset before the dialog runs, so that afterwards the flag tells of edits made in it and not of
  // older ones.
  mMng->Engine().ClearNamesChanged();
  CenterAboveWindow1(dlg);
  // The manager outlives this call even when the window closes meanwhile.
  const std::shared_ptr<CnGWinManager> keep = mMng->shared_from_this();
  Seams::ui().execDialog(dlg);
  // The window may have been closed while the dialog was up, and this container may be gone with
  // it. From here on only keep is used, no member, and the panel is switched only if the window is
  // still there.
  if (keep->Engine().IsWindowClosed()) return;
  keep->CnGWinPanel(1);
}
