#pragma once
// The constants this client shares with the gallery server: the default
// initialisation vector of the cipher and the nonce offset of every command
// and reply name. Built-in defaults can be replaced from the preference
// dictionary so that a photographer can enter the values of their own
// server without a rebuild. None of these values may ever be logged.

#include "base/dict.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>

struct GvProtocolSettings {
  // Preference key of the initialisation vector: 8 lower-case letters or digits.
  static QString IvKey() { return QStringLiteral("galvora_iv"); }
  // Preference key of the offsets: "name=number" pairs separated by commas; the
  // names given replace the built-in offset of that name, the others stay.
  static QString OffsetsKey() { return QStringLiteral("galvora_nonce_offsets"); }

  QByteArray iv;
  // Command and reply names with their offsets, in table order.
  QList<QPair<QString, int32_t>> offsets;

  static GvProtocolSettings Defaults();
  // The defaults with every well-formed value present in prefs put in their
  // place. ivRefused (when given) tells whether prefs held a vector of the wrong form.
  static GvProtocolSettings FromPrefs(const DictPtr& prefs, bool* ivRefused = nullptr);

  std::optional<int32_t> Offset(const QString& name) const;
  static bool IsValidIv(const QByteArray& iv);
};
