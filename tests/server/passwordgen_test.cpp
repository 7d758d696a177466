/*
 * Tests the generator of card codes and the secret that is kept for an installation. A code is
 * derived from a counter and an identifier: the counter follows the clock but only rises, and the
 * digest of both is mapped onto an alphabet of 34 characters. The tests cover the counter, the
 * mapping, the secret's file and its permissions, and the storing of the counter in the
 * preferences.
 */
#include "server/passwordgen.h"

#include "base/globals.h"
#include "support/recording_seams.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// 25 letters without l and the digits without 0 make up the 34 characters.
const QRegularExpression kCode(QStringLiteral("^[a-km-z1-9]{9}$"));

// Local seconds since 1 January 1904 of the fixed clock.
int64_t Seconds1904(const QDateTime& t) { return t.toSecsSinceEpoch() + t.offsetFromUtc() + 2082844800; }

// The permission bits of a file.
int Mode(const QString& path) {
  struct stat st {};
  // -1 equals no permission value, so a missing file fails the comparison.
  if (::stat(path.toLocal8Bit().constData(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

// Installs a fixed clock for the life of the object. The destructor takes it out again, or the
// next test would be left with a pointer to a dead clock.
struct ClockRig {
  ClockRig() { Seams::setClock(&clock); }
  ~ClockRig() { Seams::setClock(nullptr); }
  FixedClock clock;
};

TEST(CardCodes, CountersRiseByOneWithinASecondAndNeverGoBack) {
  ClockRig c;
  const int64_t now = Seconds1904(c.clock.at);
  struct Case {
    int64_t stored;
    int64_t firstCounter;
  };
  // The next counter is the larger of the clock and the stored value plus one: 0 gives now, now
  // gives now + 1, and a value 500 seconds ahead gives now + 501.
  for (const Case k : {Case{0, now}, Case{now, now + 1}, Case{now + 500, now + 501}}) {
    PasswordGen gen(k.stored, QStringLiteral("machine"));
    // -1 asks for the next counter value; any other argument used here is taken as the counter
    // itself.
    const QString a = gen.Gen(-1);
    EXPECT_EQ(gen.GetLastOffset(), k.firstCounter) << k.stored;
    const QString b = gen.Gen(-1);
    EXPECT_EQ(gen.GetLastOffset(), k.firstCounter + 1);
    EXPECT_NE(a, b);
    // A given counter value gives the code of that value and leaves the counter alone.
    EXPECT_EQ(gen.Gen(k.firstCounter), a);
    EXPECT_EQ(gen.GetLastOffset(), k.firstCounter + 1);
  }
  // The clock stepping back does not bring an old counter back.
  PasswordGen gen(0, QStringLiteral("machine"));
  gen.Gen(-1);
  c.clock.at = c.clock.at.addSecs(-3600);
  gen.Gen(-1);
  EXPECT_EQ(gen.GetLastOffset(), now + 1);
}

TEST(CardCodes, CodesAreNineCharactersOfTheAlphabetAndDiffer) {
  PasswordGen gen(0, QStringLiteral("machine"));
  QSet<QString> seen;
  // The loop runs far faster than one code a second, so the codes differ only because the counter
  // moves ahead of the clock.
  for (int i = 0; i < 100; ++i) {
    const QString code = gen.Gen(-1);
    EXPECT_TRUE(kCode.match(code).hasMatch()) << code.toStdString();
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 100);
  // The code is the digest of the counter's decimal text and the identifier.
  const QByteArray md5 = QCryptographicHash::hash("4711machine", QCryptographicHash::Md5);
  EXPECT_EQ(gen.Gen(4711), PasswordGen::CodeFromDigest(md5));
  PasswordGen other(0, QStringLiteral("elsewhere"));
  EXPECT_NE(other.Gen(4711), gen.Gen(4711));
  EXPECT_TRUE(testLog().lines.isEmpty()) << "codes are never logged";
}

TEST(CardCodes, DigestBytesMapOntoTheWholeAlphabet) {
  const QString& abc = PasswordGen::Alphabet();
  ASSERT_EQ(abc.size(), 34);
  EXPECT_FALSE(abc.contains('l'));
  EXPECT_FALSE(abc.contains('0'));
  EXPECT_EQ(QSet<QChar>(abc.begin(), abc.end()).size(), 34);
  struct Case {
    unsigned char byte;
    int position;
  };
  // The positions follow byte * 34 / 256, rounded down: 7 gives 238 / 256 = 0, 8 gives 272 / 256 =
  // 1, and 255 gives 33, the last one.
  for (const Case c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{128, 17}, Case{254, 33}, Case{255, 33}}) {
    // All 16 bytes are alike, so the expected code does not depend on which nine of them are used.
    const QByteArray digest(16, char(c.byte));
    EXPECT_EQ(PasswordGen::CodeFromDigest(digest), QString(9, abc[c.position])) << int(c.byte);
  }
}

TEST(CardCodes, TheInstallationSecretIsRandomOwnerOnlyAndLasts) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(PasswordGen::kSecretFileName);
  const QString first = PasswordGen::InstallationSecret(dir.path());
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(first).hasMatch()) << first.toStdString();
  EXPECT_EQ(Mode(path), 0600);
  EXPECT_EQ(PasswordGen::InstallationSecret(dir.path()), first) << "survives a restart";

  // Another installation has another secret.
  QTemporaryDir dir2;
  EXPECT_NE(PasswordGen::InstallationSecret(dir2.path()), first);

  // A file others could read is made owner-only; a damaged one is replaced.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  EXPECT_EQ(PasswordGen::InstallationSecret(dir.path()), first);
  EXPECT_EQ(Mode(path), 0600);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("not a secret");
  f.close();
  const QString fresh = PasswordGen::InstallationSecret(dir.path());
  EXPECT_NE(fresh, first);
  // The new secret has to be on disk as well, or this call would make yet another one.
  EXPECT_EQ(PasswordGen::InstallationSecret(dir.path()), fresh);
  EXPECT_TRUE(testLog().lines.isEmpty());
}

TEST(CardCodes, StoringTheCounterPutsItUnderPassOffset) {
  // The dictionary is global and may be left from another test. Setting "0" first keeps an old
  // value from passing for the stored one.
  if (!gPrefsDict) gPrefsDict = Dict::create();
  gPrefsDict->set(QStringLiteral("pass_offset"), QStringLiteral("0"));
  PasswordGen gen(0, QStringLiteral("machine"));
  gen.Gen(-1);
  gen.Gen(-1);
  gen.StoreOffset();
  EXPECT_EQ(gPrefsDict->str(QStringLiteral("pass_offset")).toLongLong(), gen.GetLastOffset());
}

}  // namespace
