#pragma once
// The one rule by which secrets (the account key, the kelt code, a session
// id) are kept out of log lines.

#include <QString>
#include <QStringList>

// The text that stands in a log line where a secret was.
QString SecretMask();

// line with every occurrence of each secret replaced by SecretMask(): as
// typed, JSON-escaped and percent-encoded, the forms a request or a reply may
// carry it in. Every secret counts, however short: a short one may mask some
// innocent text as well, which costs a log reader less than a key in the
// clear. Blank secrets are passed over; longer secrets go first, so that one
// that holds another is not left half shown.
QString MaskSecretValues(QString line, QStringList secrets);
