#include "base/sysprefshdl.h"
#include "base/prefkeys.h"

#include "base/commutil.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/iohelper.h"
#include "base/seams.h"
#include "base/utilfuncs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void quit(const QString& msg) { Seams::FatalQuit(msg, false); }

QString xmlDetail(const XmlError& e, const char* during) {
  return QStringLiteral("(error code = %1; %2; during %3)")
      .arg(e.code)
      .arg(e.message, QString::fromLatin1(during));
}

// Nothing but blanks, after a UTF-8 byte-order mark if there is one.
bool isBlank(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  return bytes.trimmed().isEmpty();
}

}  // namespace

SysPrefsHdl::SysPrefsHdl(const QString& fileName) : mSysPrefsFName(fileName) {}

QString SysPrefsHdl::PreferencesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString SysPrefsHdl::folderOrQuit() {
  const QString folder = PreferencesFolder();
  const QString noFolder = QStringLiteral("FATAL ERROR: Can't access preferences folder, must quit!");
  if (folder.isEmpty()) quit(noFolder);
  QFileInfo fi(folder);
  if (!fi.exists()) {
    // A fresh account may have no configuration folder yet; it is made the
    // way the desktop makes it, readable by the user only.
    if (QDir().mkpath(folder))
      ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    fi.refresh();
  }
  if (!fi.isDir()) quit(noFolder);
  mSysPrefsFI = fi.absoluteFilePath();
  return mSysPrefsFI;
}

namespace {
// The settings of a first start, in the order they are stored.
constexpr std::pair<const char*, const char*> kDefaultPrefs[] = {
    {PrefKey::kColSpace, "6"},
    {PrefKey::kRowSpace, "6"},
    {PrefKey::kHeadlineHeight, "32"},
    {PrefKey::kThumbImagePadding, "4"},
    {PrefKey::kThumbSize, "128"},
    {PrefKey::kSfontSize, "12"},
    {PrefKey::kSmallSfontSize, "10"},
    {PrefKey::kFnameMaxLetters, "20"},
    {PrefKey::kGalvoraUrl, ""},
    {PrefKey::kLicense, ""},
    {PrefKey::kKeltcode, ""},
    {PrefKey::kTimeout, "300"},
    {PrefKey::kW1X, "-1"},
    {PrefKey::kW1Y, "-1"},
    {PrefKey::kW1W, "600"},
    {PrefKey::kW1H, "400"},
    {PrefKey::kZwX, "-1"},
    {PrefKey::kZwY, "-1"},
    {PrefKey::kZwW, "600"},
    {PrefKey::kZwH, "400"},
    {PrefKey::kMruInPath, ""},
    {PrefKey::kMruOutPath, ""},
    {PrefKey::kMruHotPath, ""},
    {PrefKey::kPrintHeading, "Kennwortkarte"},
    {PrefKey::kPrintLogo, ""},
    {PrefKey::kPrintAdr,
     "Photostudio Mustermann\nMusterstraße 88\n88888 Musterstadt\n\nTel. 012345678\n"
     "info@photostudio-mustermann.de"},
    {PrefKey::kPrintWelcome,
     "Liebe Eltern,\nheute haben wir Ihr Kind in der Schule fotografiert. Sie können in "
     "2-3 Tagen Ihre Bilder in unserem Onlineshop unter http://%s ansehen und bestellen.\n"
     "Ihre Bilder sind nicht öffentlich sondern nur mit Ihrem persönlichen Kennwort einzusehen."},
    {PrefKey::kPrintEvent, "Schulfotografie 2015"},
    {PrefKey::kPassOffset, "0"},
    {PrefKey::kLogging, "no"},
    {PrefKey::kPrintBcWelcome,
     "Ihre Bilder sind in 2-3 Tagen fertig und können als Abzüge in "
     "unserem Online-Shop bestellt werden."},
    {PrefKey::kPrintBcShop, "Online-Shop:\n%s"},
    {PrefKey::kPrintBusinessCards, "yes"},
    {PrefKey::kPrintBcWithFrames, "yes"},
    {PrefKey::kPrintOnlyCodes, "no"},
};
}  // namespace

std::span<const std::pair<const char*, const char*>> SysPrefsHdl::DefaultPrefs() { return kDefaultPrefs; }

void SysPrefsHdl::InitSysPrefs() {
  DictPtr d = Dict::create();
  for (const auto& [key, value] : kDefaultPrefs) d->set(QString::fromLatin1(key), QString::fromUtf8(value));
  gSFontHeight = -1;
  gSmallSFontHeight = -1;

  QWriteLocker lock(&PrefsLock());
  gPrefsDict = d;
}

void SysPrefsHdl::ReadPrefs() {
  mReadIncomplete = true;
  const QString name = mSysPrefsFName;
  InitSysPrefs();
  const QString folder = folderOrQuit();
  const QByteArray f = QFile::encodeName(folder);
  if (::access(f.constData(), W_OK | X_OK) != 0 || ::access(f.constData(), R_OK) != 0)
    quit(QStringLiteral("FATAL ERROR: Preferences folder isn't readable or writeable, must quit!"));

  ioHelper reader;
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
    quit(QStringLiteral("FATAL ERROR: Can't access preferences file ") + name +
         QStringLiteral(", must quit!"));

  // A file that cannot be used is never touched: the message names it, so
  // that the photographer can repair it or move it away.
  const QString kept = DEOL() + GeneralWords::PREFS_FILE_KEPT().arg(QDir::toNativeSeparators(QDir(folder).filePath(name)));
  // Parsed from the bytes, so that an encoding the file declares holds.
  const IoResult<QByteArray> read = reader.ReadFileBytes(folder, name);
  if (!read) quit(GeneralWords::ERR_CANT_READ_PREFS() + DEOL() + read.error().detail + kept);
  const QByteArray& bytes = *read;
  if (isBlank(bytes)) {
    mReadIncomplete = false;
    return;
  }

  XmlError err;
  DictPtr fromFile = CommUtil::XMLBytes2Dict(bytes, &err);
  if (!fromFile) quit(GeneralWords::ERR_XML_PREFS() + DEOL() + xmlDetail(err, "read") + kept);
  if (fromFile->isEmpty())
    quit(GeneralWords::ERR_CANT_READ_PREFS() + DEOL() + QStringLiteral("(prefs are empty)") + kept);
  {
    QWriteLocker lock(&PrefsLock());
    for (const QString& key : fromFile->keys()) gPrefsDict->set(key, fromFile->value(key));
  }
  const QString timeout = SysPref(PrefKey::kTimeout);
  SetSysPref(PrefKey::kTimeout, timeout == QLatin1String("30") ? QStringLiteral("300")
                                                                       : timeout);
  mReadIncomplete = false;
}

void SysPrefsHdl::WritePrefs() {
  // A file that could not be read stays as it is: it may hold the only copy of the settings.
  if (mReadIncomplete) return;
  XmlError err;
  QString text;
  {
    QReadLocker lock(&PrefsLock());
    // A file without any setting would stop every later start: without a
    // dictionary holding settings there is nothing worth writing.
    if (!gPrefsDict || gPrefsDict->isEmpty()) return;
    XmlDocument doc = CommUtil::Dict2XMLDocument(gPrefsDict, &err);
    if (!err.isError()) text = doc.toString();
  }
  if (err.isError()) quit(GeneralWords::ERR_XML_PREFS() + DEOL() + xmlDetail(err, "write"));
  if (text.isEmpty()) quit(QStringLiteral("FATAL ERROR: sysPrefs as XML String is empty!"));
  const QString folder = folderOrQuit();
  const IoResult<void> written = ioHelper().WriteTextFile(folder, mSysPrefsFName, text);
  if (!written) quit(GeneralWords::ERR_CANT_WRITE_PREFS() + DEOL() + written.error().detail);
}
