#pragma once
// The report control: a heading, a print button and a styled text area that
// holds the validation report. The report writer addresses it only through
// Init and AddText.

#include "base/localize.h"
#include "validation/codefacts.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;
class RichText;

class RichTAwPrint : public QWidget {
  Q_OBJECT
public:
  static FENNICK_TEXT("RichTAwPrint", PRINT, "print")
  static FENNICK_TEXT("RichTAwPrint", VALIDATION_REPORT, "Result of last Inspection")
  static FENNICK_TEXT("RichTAwPrint", FOUND_QRCODES, "Found QR codes")

  explicit RichTAwPrint(QWidget* parent = nullptr);
  ~RichTAwPrint() override;

  QTextEdit* theTArea() const { return mTArea; }
  QPushButton* printBtn() const { return mPrintBtn; }
  QLabel* headLabel() const { return mHeadLabel; }

  // Starts a new report; the heading tells whether a gallery server is configured.
  void Init(bool withServer);
  // Appends one piece of the report in the given style.
  void AddText(const QString& text, const QString& style);
  // Shows the report, replacing what was shown.
  void Show(const ValidationReport& report);
  // Prints the report; false when printing failed.
  bool printBtn_Action();

  const RichText& richText() const { return *mRichText; }

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  void LayoutChildren();
  QTextEdit* mTArea = nullptr;
  QPushButton* mPrintBtn = nullptr;
  QLabel* mHeadLabel = nullptr;
  std::unique_ptr<RichText> mRichText;
};
