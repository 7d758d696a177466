#pragma once
// A workbook in the XML Spreadsheet 2003 format with one worksheet, built row
// by row in memory and written in one go: UTF-8, every line ended by a single
// carriage return except the last, no styles. Cells whose text is a plain
// whole number get the type "Number", all others "String".

#include <QString>
#include <QStringList>

#include <cstdint>

class Excel_xml {
public:
  explicit Excel_xml(const QString& title);
  virtual ~Excel_xml() = default;

  // One row with one cell per value, in order.
  virtual void addRow(const QStringList& values);
  // Writes the document to path, replacing a file there only once the whole
  // document is written; true on success, else errorCode and errorMsg tell why.
  virtual bool generateXML(const QString& path);

  // The whole document as generateXML writes it.
  QString Document() const;

  // A whole number as the spreadsheet reads one: no leading zeros, no sign but
  // "-" and no negative zero, at most 15 digits (beyond them a spreadsheet
  // loses digits): a number cell shows the text as it was.
  static bool IsNumberCell(const QString& text);
  // Text as XML character data: "&" and "<" as entity references, ">" too
  // where it would close "]]>", characters XML 1.0 forbids left out.
  static QString XmlText(const QString& text);

  // Why the last generateXML failed: the system's error number and its text.
  int32_t ErrorCode() const { return errorCode; }
  const QString& ErrorMsg() const { return errorMsg; }

protected:
  // One attempt to create the file; the save file is open on success, else
  // err holds the system's error number (0 when it gave none).
  virtual bool OpenOnce(class QSaveFile& file, int& err);
  virtual void PauseBeforeRetry();

private:
  QString header;
  QString footer;
  QStringList lines;
  QString sEncoding = QStringLiteral("UTF-8");
  QString sWorksheetTitle;
  bool bConvertTypes = true;
  QString nl;
  int32_t errorCode = 0;
  QString errorMsg;
};
