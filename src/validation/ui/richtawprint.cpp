/*
 * Puts a heading, a print button and a text area together and leaves styling and printing to a
 * RichText that works on that area. Show runs Init, which binds and empties the area, then AddText
 * for each report line. Init has to come first: a RichText without an area drops the text it is
 * given.
 */
#include "validation/ui/richtawprint.h"

#include "validation/ui/richtext.h"
#include "base/globals.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

RichTAwPrint::RichTAwPrint(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  mTArea = new QTextEdit(this);
  mTArea->setAcceptRichText(false);  // pasted text stays plain text
  mTArea->setTabChangesFocus(true);
  mTArea->setLineWrapMode(QTextEdit::WidgetWidth);
  mTArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mTArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The styles write in black and gray, so the background is fixed to white whatever the desktop's
  // palette.
  QPalette pal = mTArea->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  mTArea->setPalette(pal);
  QFont f = mTArea->font();
  f.setPointSize(13);
  mTArea->setFont(f);

  mPrintBtn = new QPushButton(PRINT(), this);
  // Return in the surrounding dialog must not start printing.
  mPrintBtn->setAutoDefault(false);
  mPrintBtn->setDefault(false);
  connect(mPrintBtn, &QPushButton::clicked, this, [this] { printBtn_Action(); });

  mHeadLabel = new QLabel(VALIDATION_REPORT(), this);
  mHeadLabel->setTextFormat(Qt::PlainText);
  mHeadLabel->setTextInteractionFlags(Qt::NoTextInteraction);
  QFont hf = mHeadLabel->font();
  hf.setPointSize(13);
  mHeadLabel->setFont(hf);

  setTabOrder(mTArea, mPrintBtn);
  resize(340, 250);
  LayoutChildren();
  // Opening: the styled-text writer.
  mRichText = std::make_unique<RichText>();
}

// Defined here because unique_ptr needs the complete RichText to delete it, and the header only
// declares that class.
RichTAwPrint::~RichTAwPrint() = default;

void RichTAwPrint::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutChildren();
}

void RichTAwPrint::LayoutChildren() {
  // The area follows all four edges, the button the right edge, the heading stays.
  mTArea->setGeometry(0, 26, width(), height() - 26);
  // At the initial width of 340 the button starts at 340 - 110 = 230, to the right of the heading,
  // which ends at 214.
  mPrintBtn->setGeometry(width() - 110, 0, 110, 20);
  mHeadLabel->setGeometry(0, 0, 214, 20);
}

void RichTAwPrint::Init(bool withServer) {
  mRichText->Init(mTArea);
  mHeadLabel->setText(withServer ? VALIDATION_REPORT() : FOUND_QRCODES());
}

void RichTAwPrint::AddText(const QString& text, const QString& style) {
  // A grown count proves that a run was recorded; otherwise back() would be an older piece, or
  // undefined on an empty list.
  const size_t before = mRichText->Runs().size();
  mRichText->AddText(text, style);
  // The pieces before keep their styles: styling them all again for every
  // line would make a long report quadratic.
  if (mRichText->Runs().size() > before) mRichText->ApplyRun(mRichText->Runs().back());
}

void RichTAwPrint::Show(const ValidationReport& report) {
  Init(report.withServer);
  for (const ReportLine& line : report.lines) AddText(line.text, line.style);
}

bool RichTAwPrint::printBtn_Action() {
  // Set only when printing was tried and failed. A cancelled print dialog returns true, and a
  // missing area returns false without a box.
  std::optional<QString> failedAt;
  const bool ok = mRichText->Print2DinA4(failedAt);
  if (failedAt)
    ErrMsgBox(QStringLiteral("The report could not be printed.") + DEOL() + QLatin1Char('(') + *failedAt +
              QLatin1Char(')'));
  return ok;
}
