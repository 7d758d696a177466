/*
 * Builds the cipher vector and the nonce offsets used with the gallery server, then answers offset
 * lookups by name. It starts from a built-in table and lays the usable preference values over it.
 * A malformed value leaves the default standing, so the result still has a vector and an entry for
 * every built-in name. Preferences can change the number of a listed name but can't add one.
 */
#include "server/gvprotocolsettings.h"

#include "base/numbers.h"

#include <QRegularExpression>

namespace {

// Table order: "connect" (its reply uses the same entry), then every command
// followed by its reply name.
const QList<QPair<QString, int32_t>>& BuiltInOffsets() {
  // Built once, on the first call. Defaults takes a copy, so overrides written to a settings
  // object never reach this table.
  static const QList<QPair<QString, int32_t>> table = {
      {QStringLiteral("connect"), 731942861},
      {QStringLiteral("gettest"), 158203947},
      {QStringLiteral("gettest_reply"), -402817365},
      {QStringLiteral("create_custgals"), 1204937561},
      {QStringLiteral("create_custgals_reply"), 869302154},
      {QStringLiteral("update_name_event"), -1128394057},
      {QStringLiteral("update_name_event_reply"), 392018465},
      {QStringLiteral("cust_gal_folder_data"), 1750392816},
      {QStringLiteral("cust_gal_folder_data_reply"), -273948102},
      {QStringLiteral("cust_gal_data"), 1029384756},
      {QStringLiteral("cust_gal_data_reply"), 564738291},
      {QStringLiteral("create_gal"), 1987654321},
      {QStringLiteral("create_gal_reply"), -918273645},
      {QStringLiteral("get_orders"), 305918274},
      {QStringLiteral("get_orders_reply"), 1472583690},
      {QStringLiteral("get_comps"), -642091837},
      {QStringLiteral("get_comps_reply"), 813579246},
      {QStringLiteral("set_order_state"), 1122334455},
      {QStringLiteral("set_order_state_reply"), -1594826037},
  };
  return table;
}

}  // namespace

bool GvProtocolSettings::IsValidIv(const QByteArray& iv) {
  static const QRegularExpression form(QStringLiteral("^[a-z0-9]{8}$"));
  return form.match(QString::fromLatin1(iv)).hasMatch();
}

GvProtocolSettings GvProtocolSettings::Defaults() {
  GvProtocolSettings s;
  s.iv = QByteArrayLiteral("q7m2x9k4");
  s.offsets = BuiltInOffsets();
  return s;
}

// Works without a dictionary too: null prefs give the plain defaults with ivRefused false.
GvProtocolSettings GvProtocolSettings::FromPrefs(const DictPtr& prefs, bool* ivRefused) {
  GvProtocolSettings s = Defaults();
  if (ivRefused) *ivRefused = false;
  if (!prefs) return s;
  if (prefs->hasKey(IvKey())) {
    const QByteArray iv = prefs->str(IvKey()).trimmed().toLatin1();
    if (IsValidIv(iv))
      s.iv = iv;
    else if (ivRefused && !iv.isEmpty())  // an empty value is no setting
      *ivRefused = true;
  }
  if (prefs->hasKey(OffsetsKey())) {
    const QStringList pairs =
        prefs->str(OffsetsKey()).split(QRegularExpression(QStringLiteral("[,;\\s]+")),
                                       Qt::SkipEmptyParts);
    // Blanks also separate pairs, so "connect = 5" falls into three pieces and none is taken,
    // while "Connect=5" sets connect to 5. When a name is given twice, the later value wins.
    for (const QString& pair : pairs) {
      const qsizetype eq = pair.indexOf(QLatin1Char('='));
      if (eq <= 0) continue;
      const QString name = pair.left(eq).trimmed().toLower();
      const auto value = WholeTextInt32(pair.mid(eq + 1));
      if (!value) continue;
      for (auto& entry : s.offsets) {
        if (entry.first == name) entry.second = *value;
      }
    }
  }
  return s;
}

// An unknown name gives nullopt rather than 0, so a caller can tell it from a real offset.
std::optional<int32_t> GvProtocolSettings::Offset(const QString& name) const {
  for (const auto& entry : offsets) {
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) return entry.second;
  }
  return std::nullopt;
}
