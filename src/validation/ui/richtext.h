#pragma once
// A styled text built piece by piece inside a text area: each piece keeps its
// style name, and the styles of all pieces can be applied again at any time.
// Prints the area's styled text on A4 pages.
//
// Positions and lengths are counted in the text cursor's own unit (UTF-16
// code units), so pieces beyond ASCII and outside the BMP keep their styles
// in place.

#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <cstdint>
#include <optional>
#include <vector>

class QPrinter;

struct RichTextRun {
  int32_t st = 0;  // first position of the piece in the whole text
  int32_t sz = 0;  // length of the piece
  QString type;    // style name
};

class RichText {
public:
  RichText() = default;
  virtual ~RichText() = default;

  // Binds the area, empties it, forgets the runs and chooses the font.
  virtual void Init(QTextEdit* area);
  // Appends text as it stands (no line end added) and records its run.
  virtual void AddText(const QString& text, const QString& style);
  // Sets font, size, colour and weight of every run.
  virtual void ApplyMyRuns();
  // The same for one run (a piece appended since the others were styled).
  void ApplyRun(const RichTextRun& run);
  // The print dialog, then the area's text on A4 pages. False when printing
  // failed: failedAt then names the printer or file, for the window that
  // asked to tell the user. A cancelled dialog prints nothing and is no
  // failure; without an area nothing is tried and failedAt stays empty.
  virtual bool Print2DinA4(std::optional<QString>& failedAt);
  // Whether an installed font has this name (compared without regard to case).
  bool FontAvailable(const QString& name) const;
  // The report's font among the installed families: "Courier" when one of
  // them is named so (in any case), else "System".
  static QString ChooseFont(const QStringList& families);

  // Draws the area's styled text onto printer, one block of the page geometry
  // per page. False when the printer could not be drawn on.
  bool PrintTo(QPrinter& printer) const;

  // The pieces appended since Init, in their order.
  const std::vector<RichTextRun>& Runs() const { return runs; }

private:
  QPointer<QTextEdit> mTextArea;
  std::vector<RichTextRun> runs;
  QString mFontName;
};
