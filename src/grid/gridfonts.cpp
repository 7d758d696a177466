#include "grid/gridfonts.h"

#include "shell/globals.h"

#include <QFontMetrics>
#include <QFontDatabase>

#include <atomic>
#include <cmath>

QFont GridSystemFont(int pixelSize) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPixelSize(pixelSize > 0 ? pixelSize : 1);
  return f;
}

QFont GridSmallSystemFont(int pixelSize) { return GridSystemFont(pixelSize); }

int32_t GridSmallFontHeight() {
  static std::atomic<int32_t> measured{-1};
  int32_t h = measured.load();
  if (h < 0) {
    h = QFontMetrics(GridSmallSystemFont(GridPrefInt("small_sfont_size"))).height();
    measured.store(h);
  }
  return h;
}

double GridPrefNumber(const char* key) {
  // The leading decimal number of the text, as the preferences store numbers.
  const QString s = SysPref(QString::fromLatin1(key)).trimmed();
  int end = 0;
  while (end < s.size() && (s[end].isDigit() || s[end] == QLatin1Char('.') ||
                            (end == 0 && (s[end] == QLatin1Char('-') || s[end] == QLatin1Char('+')))))
    ++end;
  bool ok = false;
  const double v = s.left(end).toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

int32_t GridPrefInt(const char* key) { return static_cast<int32_t>(std::trunc(GridPrefNumber(key))); }
