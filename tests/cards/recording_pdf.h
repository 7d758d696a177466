#pragma once
// A PDF document that records what the writers ask of it, in the numbers
// they pass (current units, y upwards), and can be told to fail an operation.

#include "cards/pdfdoc.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct PdfOp {
  QString op;                // "WriteText", "WriteFTextEx", "InsertPicture", "Line", "Table", ...
  std::vector<double> nums;  // the numbers of the call, in the order passed
  QString text;
  QString font;  // for text: "bold"/"regular" size codePage at the time of the call
  QSize picture;  // for InsertPicture
};

class RecordingPdf;

// Everything the recorders of one test saw, also after the writer let go of them.
struct PdfLog {
  std::vector<PdfOp> ops;
  QString path;
  bool closed = false;
  int pages = 0;
  // Operation name that fails (returns false / negative) from the failAfter-th call on.
  QString failOp;
  int failAfter = 0;
  // Every call of a name, in order.
  std::vector<PdfOp> all(const QString& op) const;
  // Pages as lists of their drawing operations (Append splits).
  std::vector<std::vector<PdfOp>> byPage() const;
};

class RecordingPdf : public PdfDoc {
public:
  explicit RecordingPdf(std::shared_ptr<PdfLog> log) : mLog(std::move(log)) {}

  bool CreateNewPDF(const QString& path) override;
  bool Append() override;
  bool EndPage() override { return rec("EndPage", {}); }
  bool CloseFile() override;
  double GetPageWidth() override { return 210.0 / 25.4 * 72.0; }
  double GetPageHeight() override { return 297.0 / 25.4 * 72.0; }
  bool SaveGraphicState() override { return rec("SaveGraphicState", {}); }
  bool RestoreGraphicState() override { return rec("RestoreGraphicState", {}); }
  bool ScaleCoords(double sx, double sy) override { return rec("ScaleCoords", {sx, sy}); }
  bool SetStrokeColor(uint32_t c) override { return rec("SetStrokeColor", {double(c)}); }
  int SetFont(const QString& name, int style, double size, bool embed, int codePage) override;
  bool WriteText(double x, double y, const QString& text) override { return rec("WriteText", {x, y}, text); }
  bool SetLeading(double l) override { return rec("SetLeading", {l}); }
  bool WriteFTextEx(double x, double y, double w, double h, int align, const QString& text) override {
    return rec("WriteFTextEx", {x, y, w, h, double(align)}, text);
  }
  // Ten units per character: widths the tests can work out.
  double GetTextWidth(const QString& text) override { return 0.1 * text.size() * mSize; }
  bool SetLineWidth(double w) override;
  bool MoveTo(double x, double y) override;
  bool LineTo(double x, double y) override;
  bool StrokePath() override;
  int InsertPicture(const QImage& pic, double x, double y, double w, double h) override;
  std::unique_ptr<PdfTable> CreateTable(int rows, int cols, double width, double defRowHeight) override;

  bool rec(const char* op, std::vector<double> nums, const QString& text = QString());

private:
  std::shared_ptr<PdfLog> mLog;
  QString mFont;
  double mSize = 0;
  double mLineWidth = 0;
  std::vector<double> mPath;
};

// Installs recording documents for the lifetime of the object.
class RecordPdfs {
public:
  RecordPdfs();
  ~RecordPdfs();
  std::shared_ptr<PdfLog> log = std::make_shared<PdfLog>();
};
