/*
 * Builds the workbook as text and writes it in one step. The constructor prepares the frame,
 * addRow appends finished row markup to a list, and Document joins frame and rows, which
 * generateXML then encodes and saves. Rows are kept after saving, so a later call writes them
 * again together with those added since.
 */
#include "customers/excel_xml.h"

#include "base/fileio.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstring>

Excel_xml::Excel_xml(const QString& title) : sWorksheetTitle(title) {
  // Must be set before the header is put together, which already uses it.
  nl = QString(QChar(13));
  header = QStringLiteral("<?xml version=\"1.0\" encoding=\"") + sEncoding + QStringLiteral("\"?>") + nl +
           QStringLiteral(
               "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
               "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
               "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
               "xmlns:html=\"http://www.w3.org/TR/REC-html40\">");
  footer = QStringLiteral("</Workbook>");
}

bool Excel_xml::IsNumberCell(const QString& text) {
  // "-0" would come back as 0, as "0815" would as 815: both stay text.
  static const QRegularExpression kNumber(QStringLiteral("^(0|-?[1-9][0-9]{0,14})$"));
  // "42" and "-7" match; "0815", "+5", "1.5" and a number of 16 digits do not and stay text.
  return kNumber.match(text).hasMatch();
}

QString Excel_xml::XmlText(const QString& text) {
  QString out;
  out.reserve(text.size());
  const auto allowed = [](char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    // A valid pair stands for a character from 0x10000 to 0x10FFFF, all of which XML permits, so
    // both halves are copied unchecked. The extra ++i skips the second half, which would otherwise
    // be dropped as a lone surrogate.
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      out += ch;
      out += text.at(++i);
      continue;
    }
    // A lone surrogate is no character at all.
    if (ch.isSurrogate() || !allowed(ch.unicode())) continue;
    if (ch == QLatin1Char('&')) {
      out += QStringLiteral("&amp;");
    } else if (ch == QLatin1Char('<')) {
      out += QStringLiteral("&lt;");
    } else if (ch == QLatin1Char('>') && out.endsWith(QStringLiteral("]]"))) {
      // The test looks at the output, not the input, so "]]" and ">" that become neighbours
      // because a forbidden character between them was dropped are caught too.
      out += QStringLiteral("&gt;");
    } else {
      out += ch;
    }
  }
  return out;
}

void Excel_xml::addRow(const QStringList& values) {
  QString row = QStringLiteral("<Row>") + nl;
  for (const QString& v : values) {
    // The type is decided on the raw value, before escaping.
    const bool number = bConvertTypes && IsNumberCell(v);
    row += QStringLiteral("<Cell><Data ss:Type=\"") +
           (number ? QStringLiteral("Number") : QStringLiteral("String")) + QStringLiteral("\">") +
           XmlText(v) + QStringLiteral("</Data></Cell>") + nl;
  }
  row += QStringLiteral("</Row>") + nl;
  lines << row;
}

QString Excel_xml::Document() const {
  QString doc = header + nl + QStringLiteral("<Worksheet ss:Name=\"") + XmlText(sWorksheetTitle) +
                QStringLiteral("\">") + nl + QStringLiteral("<Table>") + nl;
  for (const QString& l : lines) doc += l;
  doc += QStringLiteral("</Table>") + nl + QStringLiteral("</Worksheet>") + nl + footer;
  return doc;
}

bool Excel_xml::OpenOnce(QSaveFile& file, int& err) {
  // Cleared first so that an error left by an earlier call is not reported as the reason for this
  // one.
  errno = 0;
  if (file.open(QIODevice::WriteOnly)) return true;
  err = errno;
  return false;
}

void Excel_xml::PauseBeforeRetry() { QThread::msleep(kOpenRetryMs); }

bool Excel_xml::generateXML(const QString& path) {
  errorCode = 0;
  errorMsg.clear();
  // QSaveFile collects the data apart from the target and replaces it only in commit; leaving this
  // function earlier discards the data and keeps the old file.
  QSaveFile file(path);
  int lastErr = 0;
  const bool open = RetryWhilePassing([&](int& err) { return OpenOnce(file, err); },
                                      [this] { PauseBeforeRetry(); }, lastErr);
  if (!open) {
    errorCode = lastErr;
    if (lastErr != 0) errorMsg = QString::fromLocal8Bit(std::strerror(lastErr));
    return false;
  }
  const QByteArray bytes = Document().toUtf8();
  errno = 0;
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    // When the system gave no error number, the file object's own error code stands in, so a
    // failure here does not end with code 0.
    errorCode = errno != 0 ? errno : int32_t(file.error());
    errorMsg = file.errorString();
    return false;
  }
  return errorCode == 0;
}
