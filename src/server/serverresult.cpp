/*
 * Builds the error text; code 404 puts "(404) " before the detail.
 */
#include "server/serverresult.h"

#include "base/globals.h"

QString ServerError::Text() const {
  return message + DEOL() + QLatin1Char('(') + QString::number(code) + QStringLiteral(") ") + detail;
}
