#pragma once
// Makes loc the default locale (the one dates and times are written in) for
// as long as it lives.

#include <QLocale>

class LocaleScope {
public:
  explicit LocaleScope(const QLocale& loc) { QLocale::setDefault(loc); }
  ~LocaleScope() { QLocale::setDefault(mBefore); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

  // Locales whose dates and times are written differently: names or numbers
  // for months, 12 or 24 hours, time zones spelt out.
  static QList<QLocale> Several() {
    return {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
            QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::German, QLocale::Germany),
            QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Dutch, QLocale::Netherlands)};
  }

private:
  QLocale mBefore;
};
