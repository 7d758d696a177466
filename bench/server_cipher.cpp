// Figures for the protocol cipher: keying (done before every request and
// every reply), enciphering a large request and deciphering a large reply.

#include "server/gvprotocolsettings.h"
#include "server/hash_encryption.h"

#include <QElapsedTimer>

#include <cstdio>

int main() {
  const QByteArray iv = GvProtocolSettings::Defaults().iv;
  Hash_encryption cipher(QByteArrayLiteral("0123456789abcdef"), iv);

  QElapsedTimer t;
  t.start();
  const int keyings = 2000;
  for (int i = 0; i < keyings; ++i) cipher.Reinit(QByteArray::number(i).rightJustified(16, 'k'), iv);
  std::printf("keying: %.3f ms each\n", double(t.nsecsElapsed()) / 1e6 / keyings);

  // A validation request for 5000 codes of 9 characters.
  QByteArray json = "{\"gal_csv\":\"";
  for (int i = 0; i < 5000; ++i) json += QByteArray::number(100000000 + i * 7919) + "|";
  json += "\"}";
  t.restart();
  const QString text = cipher.encrypt(json);
  std::printf("encipher %lld bytes: %.2f ms\n", qlonglong(json.size()), double(t.nsecsElapsed()) / 1e6);

  // A reply of about 4 MiB.
  QByteArray reply;
  while (reply.size() < 4 * 1024 * 1024) reply += "{\"id\":12345,\"no\":17,\"password\":\"KX7M2P9QA\"},";
  const QString replyText = cipher.encrypt(reply);
  t.restart();
  const QByteArray plain = cipher.decrypt(replyText);
  std::printf("decipher %lld bytes: %.2f ms\n", qlonglong(plain.size()), double(t.nsecsElapsed()) / 1e6);
  return plain == reply && cipher.decrypt(text) == json ? 0 : 1;
}
