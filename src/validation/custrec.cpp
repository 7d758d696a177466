/*
 * Adds customer and gallery records to lists without repeating an id, and reads whole numbers out
 * of loosely formatted reply text. Both record types share one template, which compares ids only.
 */
#include "validation/custrec.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {
template <typename Rec>
void AppendUnlessPresent(std::vector<std::shared_ptr<Rec>>& list, const std::shared_ptr<Rec>& rec) {
  // A null record is dropped, and on an equal id the record already listed stays, even if the new
  // one differs in other fields.
  if (!rec) return;
  for (const auto& r : list)
    if (r && r->id == rec->id) return;
  list.push_back(rec);
}
}  // namespace

void CustRec::AppendIfNotExists(std::vector<std::shared_ptr<CustRec>>& list,
                                const std::shared_ptr<CustRec>& rec) {
  AppendUnlessPresent(list, rec);
}

void GalRec::AppendIfNotExists(std::vector<std::shared_ptr<GalRec>>& list,
                               const std::shared_ptr<GalRec>& rec) {
  AppendUnlessPresent(list, rec);
}

int64_t ReplyNumber(const QString& text) {
  static const QRegularExpression leading(
      QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
  const auto m = leading.match(text);
  if (!m.hasMatch()) return 0;
  const QString num = m.captured(1);
  bool ok = false;
  if (!num.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
    // Integral part read exactly: ids beyond 2^53 would lose digits as a double.
    const QString intPart = num.section(QLatin1Char('.'), 0, 0);
    // ".5" and "-.5" have no integral digits and give 0; "12.9" gives 12.
    if (intPart.isEmpty() || intPart == QLatin1String("+") || intPart == QLatin1String("-")) return 0;
    const qlonglong n = intPart.toLongLong(&ok);
    if (ok) return n;
  }
  // Reached with an exponent, as "1.5e3" giving 1500, or when the digits overflow 64 bits.
  const double v = num.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return 0;
  const double whole = std::trunc(v);
  // Casting a double outside the int64 range is undefined, so large values are clamped first.
  if (whole >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (whole <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(whole);
}
