#pragma once
// Temporary: stands in until the shared utility functions are on main.
#if __has_include("shell/utilfuncs.h")
#include "shell/utilfuncs_pending.h"
#else
#include "shell/globals.h"
#include <QDir>
#include <QRegularExpression>
#include <QWidget>
inline void SetCenteringAnchor(QWidget*) {}
inline void CenterAboveWindow1(QWidget*) {}
inline double Val(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
  auto m = re.match(s);
  return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}
inline qint64 ValInt64(const QString& s) { return qint64(Val(s)); }
inline QString MyGetFolderItem(const QString& path, const QString&) { return path; }
inline void SetMruPath(const QString& key, const QString& item) {
  if (!item.isEmpty()) SetSysPref(key, QDir::toNativeSeparators(item));
}
#endif
