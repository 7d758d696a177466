#pragma once
// What the updater's tests share: a signing key pair of their own, feed texts
// built from a few items, a private download folder in a temporary folder,
// and a clean slate of the updater's values before and after each test.

#include "fakeupdateserver.h"

#include "support/shell_app_fixture.h"

#include "support/recording_seams.h"
#include "update/downloadfolder.h"
#include "update/updatehttpsocket.h"
#include "update/updaterengine.h"
#include "update/updatesignature.h"
#include "update/ui/updatewindow.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <nettle/eddsa.h>

#include <vector>

namespace UpdTest {

// Long enough for a loaded machine; nothing here measures time.
inline constexpr int kPatienceMs = 20000;

// Where the test server keeps the installer.
inline const QString kInstallerPath = QStringLiteral("/dl/fennick-setup.exe");

// A fixed Ed25519 key pair of the tests (the private key is 32 arbitrary bytes).
struct KeyPair {
  QByteArray priv;
  QByteArray pub;
  explicit KeyPair(char seed = 7) : priv(UpdateSignature::kKeySize, seed), pub(UpdateSignature::kKeySize, 0) {
    for (int i = 0; i < priv.size(); ++i) priv[i] = char(seed + i * 13);
    ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(pub.data()),
                              reinterpret_cast<const uint8_t*>(priv.constData()));
  }
  // The base64 signature of data.
  QString Sign(const QByteArray& data) const {
    QByteArray sig(UpdateSignature::kSignatureSize, 0);
    ed25519_sha512_sign(reinterpret_cast<const uint8_t*>(pub.constData()),
                        reinterpret_cast<const uint8_t*>(priv.constData()), size_t(data.size()),
                        reinterpret_cast<const uint8_t*>(data.constData()), reinterpret_cast<uint8_t*>(sig.data()));
    return QString::fromLatin1(sig.toBase64());
  }
};

// One item of a feed; empty texts leave their attribute out.
struct Item {
  QString version;
  QString shortVersion;
  QString url;
  QString length;
  QString md5;
  QString signature;
  QString notes;  // raw XML of the item's release-notes links
  bool enclosure = true;
};

inline QString Attr(const char* name, const QString& v) {
  return v.isEmpty() ? QString() : QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), v.toHtmlEscaped());
}

inline QString ItemXml(const Item& it) {
  QString x = QStringLiteral("<item><title>Version %1</title>").arg(it.version.toHtmlEscaped()) + it.notes;
  if (it.enclosure)
    x += QStringLiteral("<enclosure") + Attr("sparkle:version", it.version) +
         Attr("sparkle:shortVersionString", it.shortVersion) + Attr("urlWin32", it.url) +
         Attr("lengthWin32", it.length) + Attr("MD5Win32", it.md5) + Attr("sparkle:edSignature", it.signature) +
         QStringLiteral(" type=\"application/octet-stream\"/>");
  return x + QStringLiteral("</item>");
}

// A feed with one channel per list of items.
inline QByteArray FeedXml(const std::vector<std::vector<Item>>& channels) {
  QString x = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">");
  for (const auto& items : channels) {
    x += QStringLiteral("<channel><title>Fennick</title>");
    for (const Item& it : items) x += ItemXml(it);
    x += QStringLiteral("</channel>");
  }
  return (x + QStringLiteral("</rss>\n")).toUtf8();
}

inline QString Md5Hex(const QByteArray& data) {
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// An installer-like body of n bytes.
inline QByteArray Payload(int n) {
  QByteArray b(n, 0);
  for (int i = 0; i < n; ++i) b[i] = char((i * 31 + 7) & 0xFF);
  return b;
}

// A clean slate for the updater: its values emptied (automatic checks on,
// first start), the tests' key trusted, the download folder in a temporary
// folder, the running version 1.5, no update window left over.
struct UpdaterSlate {
  void Begin() {
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(server.start());
    ClearValues();
    UpdateSignature::SetTrustedKey(keys.pub);
    DownloadFolder::SetBaseForTesting(tmp.path());
    UpdaterEngine::SetShortVersionForTesting(QStringLiteral("1.5"));
  }
  void End() {
    delete UpdateWindow::Current();
    UpdateSignature::SetTrustedKey({});
    DownloadFolder::SetBaseForTesting({});
    UpdaterEngine::SetShortVersionForTesting({});
    UpdateGetSocket::SetIdleLimitForTesting(0);
    ClearValues();
  }
  static void ClearValues() {
    QSettings s(UpdaterEngine::PrefStoreFile(), QSettings::IniFormat);
    s.clear();
    s.sync();
  }
  static QString StoredValue(const QString& key, bool* present = nullptr) {
    QSettings s(UpdaterEngine::PrefStoreFile(), QSettings::IniFormat);
    if (present) *present = s.contains(key);
    return s.value(key).toString();
  }
  // What the feed says of an installer.
  struct Announced {
    int length;
    QString md5;
    QString signature;
  };
  Announced Genuine(const QByteArray& data) const { return {int(data.size()), Md5Hex(data), keys.Sign(data)}; }
  // Serves data as the installer and opens the update window for version 1.6
  // with what the feed says of it (at url when given).
  UpdateWindow* Offer(const QByteArray& served, const Announced& a, const QString& url = QString()) {
    FakeUpdateReply r;
    r.body = served;
    server.serve(kInstallerPath, r);
    UpdateWindow* w = UpdateWindow::Instance();
    w->Init(QStringLiteral("1.6"), QString(), url.isEmpty() ? server.url(kInstallerPath) : url, a.length, a.md5,
            QStringLiteral("Fennick"), a.signature);
    return w;
  }

  // The private download folder's file names.
  static QStringList DownloadedFiles() {
    return QDir(DownloadFolder::Path().valueOr(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  QTemporaryDir tmp;
  FakeUpdateServer server;
  KeyPair keys;
};

class UpdaterTest : public ::testing::Test, public UpdaterSlate {
protected:
  void SetUp() override { Begin(); }
  void TearDown() override { End(); }
};

// The same slate with the whole program started by the test.
class AppUpdaterTest : public ShellAppTest, public UpdaterSlate {
protected:
  void SetUp() override {
    ShellAppTest::SetUp();
    Begin();
  }
  void TearDown() override {
    End();
    ShellAppTest::TearDown();
  }
};

}  // namespace UpdTest
