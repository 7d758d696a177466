// The journal's lines are signed with a key of the installation secret: a
// secret that went missing, was spoilt or stands on another computer never
// strands the images of a sort. The secret is not replaced while a journal
// waits, a journal signed with another key is offered to be taken over like
// one of the earlier form (never called damaged), and a secret that can't be
// read or stored is said in words, naming its file.

#include "sort_fixture.h"

#include "base/sysprefshdl.h"
#include "server/passwordgen.h"
#include "sorting/journalkey.h"
#include "sorting/journalrestore.h"

#include <QRegularExpression>

#include <unistd.h>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

QString SecretFile() {
  return QDir(SysPrefsHdl::PreferencesFolder()).filePath(QString::fromLatin1(PasswordGen::kSecretFileName));
}

void RemoveAt(const QString& path) {
  if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
    QDir(path).removeRecursively();
  else
    QFile::remove(path);
}

// What becomes of the secret's file.
struct Spoil {
  const char* what;
  std::function<void(const QString& file)> apply;
  bool keyStays;    // the secret it spells is the same: nothing to ask
  bool said;        // the start says in words that it can't be read
  bool storable;    // a new secret can be stored in its place
  bool beforeSort;  // spoilt before the sort (else after it)
};

void WriteSecret(const QString& file, const QByteArray& text) {
  RemoveAt(file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(text), text.size());
  ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

const Spoil kSpoils[] = {
    {"missing", [](const QString& f) { RemoveAt(f); }, false, true, true, false},
    {"upper-case hex",
     [](const QString& f) { WriteSecret(f, ReadAll(f).toUpper()); }, true, false, true, false},
    {"cut short", [](const QString& f) { WriteSecret(f, ReadAll(f).left(16)); }, false, true, true, false},
    {"a folder",
     [](const QString& f) {
       RemoveAt(f);
       ASSERT_TRUE(QDir().mkpath(f));
     },
     false, true, false, false},
    {"a dangling link",
     [](const QString& f) {
       RemoveAt(f);
       ASSERT_EQ(::symlink("/nonexistent/fennick.secret", QFile::encodeName(f).constData()), 0);
     },
     false, true, false, false},
    {"copied away to a computer with a secret of its own",
     [](const QString& f) { WriteSecret(f, "0123456789abcdef0123456789abcdef\n"); }, false, false, true, false},
    {"a folder before the sort",
     [](const QString& f) {
       RemoveAt(f);
       ASSERT_TRUE(QDir().mkpath(f));
     },
     false, true, false, true},
};

struct SecretCase {
  Spoil spoil;
  bool cutShort;
};

std::vector<SecretCase> SecretCases() {
  std::vector<SecretCase> out;
  for (const Spoil& s : kSpoils)
    for (bool cut : {false, true}) out.push_back({s, cut});
  return out;
}

class ChangedSecret : public TwoGalleries {
protected:
  void SetUp() override {
    TwoGalleries::SetUp();
    QFile::remove(mover.JournalFile() + ".earlier");
    // The secret this run's first use made.
    (void)JournalKey::Sign("", 0);
    secret = ReadAll(SecretFile());
    ASSERT_FALSE(secret.isEmpty());
  }
  void TearDown() override {
    RemoveAt(SecretFile());
    WriteOwnerOnly(SecretFile(), secret);
    JournalKey::NewRunForTesting();
    TwoGalleries::TearDown();
  }
  // A sort of two images into two galleries; cut short after the first
  // image's copy (3 of its 4 files out).
  void SortShoot(bool cutShort) {
    Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
    Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
    Add(QStringLiteral("x.jpg"));
    Add(QStringLiteral("y.jpg"));
    if (cutShort) ops.Add(FaultyFileOps::kCopy, "B/y.jpg", EIO);
    Sort(false);
    ops.Clear();
    ASSERT_EQ(Tree(hot).size(), cutShort ? 3 : 4) << Box().toStdString();
    mover.ReleaseJournal();
    testUi().clear();
  }
  // A new start of the program: the secret is read again.
  bool Start() {
    JournalKey::NewRunForTesting();
    return mover.LoadJournal();
  }
  QString Question() const { return W::ASK_FOREIGN_JOURNAL().arg(in, hot, ImagesText(2, Tree(hot).size())); }
  QString NotRead() const {
    return W::ERR_SECRET_NOT_READ().section(QLatin1Char('%'), 0, 0) + SecretFile();
  }
  QString NotStored() const {
    return W::ERR_SECRET_NOT_STORED().section(QLatin1Char('%'), 0, 0) + SecretFile();
  }
  bool NothingSaidOfDamage() const {
    const QString damaged = W::ERR_JOURNAL_DAMAGED().section(QLatin1Char('%'), 0, 0);
    const QString inPlace = W::ERR_JOURNAL_DAMAGED_IN_PLACE().section(QLatin1Char('%'), 0, 0);
    return !Box().contains(damaged) && !Box().contains(inPlace) && !Box().contains(W::LEFT_DAMAGED());
  }
  QByteArray secret;
};

class SecretCases_ : public ChangedSecret, public ::testing::WithParamInterface<SecretCase> {};

TEST_P(SecretCases_, ItsImagesComeBackOnceTheJournalIsTakenOver) {
  const Spoil& spoil = GetParam().spoil;
  SCOPED_TRACE(spoil.what);
  if (spoil.beforeSort) {
    spoil.apply(SecretFile());
    JournalKey::NewRunForTesting();
  }
  SortShoot(GetParam().cutShort);
  if (HasFailure()) return;
  if (!spoil.beforeSort) spoil.apply(SecretFile());
  // Taken over: the photographer knows the folders.
  testUi().choiceHandler = [](const QString&) { return int(Seams::kBtnOk); };
  ASSERT_TRUE(Start()) << Box().toStdString();
  const QStringList boxes = testUi().texts();
  EXPECT_TRUE(NothingSaidOfDamage()) << Box().toStdString();
  if (spoil.keyStays) {
    EXPECT_TRUE(boxes.isEmpty()) << Box().toStdString();
  } else {
    // Said in words where the secret can't be read, then asked, Cancel the default.
    QStringList expected;
    if (spoil.said) expected << NotRead();
    expected << Question();
    if (spoil.said && !spoil.storable) expected << NotStored();
    ASSERT_EQ(boxes.size(), expected.size()) << Box().toStdString();
    for (int i = 0; i < boxes.size(); ++i) EXPECT_TRUE(boxes[i].startsWith(expected[i])) << boxes[i].toStdString();
    ASSERT_FALSE(testUi().choiceButtons.empty());
    EXPECT_EQ(testUi().choiceButtons.back(), (QStringList{W::TAKE_OVER(), W::SET_ASIDE(), W::SET_ASIDE()}));
  }
  testUi().clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(2));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
  // The secret this run signed with is the one kept from now on, where it can be.
  if (spoil.storable) {
    const QRegularExpression kept("^[0-9a-f]{32}\n$", QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(kept.match(QString::fromLatin1(ReadAll(SecretFile()))).hasMatch());
  } else {
    EXPECT_FALSE(QFileInfo(SecretFile()).isFile());
  }
}

INSTANTIATE_TEST_SUITE_P(Spoilt, SecretCases_, ::testing::ValuesIn(SecretCases()), [](const auto& info) {
  return "case" + std::to_string(info.index / 2) + (info.param.cutShort ? "_cutShort" : "_ended");
});

TEST_F(ChangedSecret, ByDefaultTheJournalIsSetAsideUntouchedAndNothingIsMoved) {
  SortShoot(true);
  const QByteArray written = ReadAll(mover.JournalFile());
  const QStringList out = Tree(hot);
  RemoveAt(SecretFile());
  // Not answered: Cancel, the default, sets it aside.
  EXPECT_FALSE(Start());
  ASSERT_EQ(testUi().texts().size(), 2) << Box().toStdString();
  EXPECT_TRUE(testUi().texts()[0].startsWith(NotRead())) << Box().toStdString();
  EXPECT_EQ(testUi().texts()[1], Question());
  EXPECT_TRUE(NothingSaidOfDamage());
  EXPECT_EQ(Tree(hot), out);
  EXPECT_EQ(ReadAll(mover.JournalFile() + ".earlier"), written);
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
  // Nothing waits any more: a secret is kept again, and the next start is quiet.
  EXPECT_EQ(ReadAll(SecretFile()).size(), 33);
  mover.ReleaseJournal();
  testUi().clear();
  EXPECT_FALSE(Start());
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  QFile::remove(mover.JournalFile() + ".earlier");
}

TEST_F(ChangedSecret, ASecretThatCannotBeStoredIsSaidAtTheSortAndItsJournalStillComesBack) {
  RemoveAt(SecretFile());
  ASSERT_TRUE(QDir().mkpath(SecretFile()));
  JournalKey::NewRunForTesting();
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("x.jpg"));
  Sort(false);
  ASSERT_EQ(testUi().texts().size(), 1) << Box().toStdString();
  EXPECT_TRUE(testUi().texts()[0].startsWith(NotStored())) << Box().toStdString();
  EXPECT_EQ(Tree(hot), QStringList{"A/x.jpg"});
  // The same run moves back with its own secret, without a question.
  testUi().clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(1));
  ExpectInputRestored();
}

}  // namespace
}  // namespace SortTests
