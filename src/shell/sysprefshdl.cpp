/*
 * Loads and saves the settings as an XML file in the user's configuration folder. ReadPrefs()
 * first fills the shared gPrefsDict with defaults, then lays the file's values over them;
 * WritePrefs() turns the dictionary back into XML. Both work on the dictionary under PrefsLock and
 * end the program on a failure they can't get past. mReadIncomplete links the two: as long as a
 * read hasn't finished, nothing is written.
 */
#include "shell/sysprefshdl.h"

#include "shell/commutil.h"
#include "shell/generalwords.h"
#include "shell/globals.h"
#include "shell/iohelper.h"
#include "shell/seams.h"
#include "shell/utilfuncs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Callers go on without a return or an else after this call, so FatalQuit must not come back.
[[noreturn]] void quit(const QString& msg) { Seams::FatalQuit(msg, false); }

// The message and the step go in through one arg() call, so a "%3" inside the parser's message
// stays literal text. Code 5, message "bad tag" and step "read" give "(error code = 5; bad tag;
// during read)".
QString xmlDetail(const XmlError& e, const char* during) {
  return QStringLiteral("(error code = %1; %2; during %3)")
      .arg(e.code)
      .arg(e.message, QString::fromLatin1(during));
}

}  // namespace

// Only stores the name; ReadPrefs() checks it.
SysPrefsHdl::SysPrefsHdl(const QString& fileName) : mSysPrefsFName(fileName) {}

// The generic location carries no application name, so the file lies directly in the user's
// configuration folder. Empty when Qt can't determine one.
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
    // QFileInfo caches what it found; without the refresh, isDir() could still answer for the time
    // before the folder was made.
    fi.refresh();
  }
  // Catches both a failed mkpath and a path that exists but is not a folder.
  if (!fi.isDir()) quit(noFolder);
  mSysPrefsFI = fi.absoluteFilePath();
  return mSysPrefsFI;
}

// Fills a new dictionary and puts it in place only when complete, so code reading under the lock
// never meets a partial set of defaults. Whatever settings were loaded before are dropped.
void SysPrefsHdl::InitSysPrefs() {
  const QString nl = QStringLiteral("\n");
  DictPtr d = Dict::create();
  const auto set = [&d](const char* key, const QString& value) {
    d->set(QString::fromLatin1(key), value);
  };
  // Values are decoded as UTF-8 because some contain umlauts or ß; the keys are plain ASCII.
  const auto s = [](const char* utf8) { return QString::fromUtf8(utf8); };
  set("col_space", s("6"));
  set("row_space", s("6"));
  set("headline_height", s("32"));
  set("thumb_image_padding", s("4"));
  set("thumb_size", s("128"));
  set("sfont_size", s("12"));
  set("small_sfont_size", s("10"));
  set("fname_max_letters", s("20"));
  set("galvora_url", QString());
  set("license", QString());
  set("keltcode", QString());
  set("timeout", s("300"));
  gSFontHeight = -1;
  gSmallSFontHeight = -1;
  set("w1_x", s("-1"));
  set("w1_y", s("-1"));
  set("w1_w", s("600"));
  set("w1_h", s("400"));
  set("zw_x", s("-1"));
  set("zw_y", s("-1"));
  set("zw_w", s("600"));
  set("zw_h", s("400"));
  set("mruInPath", QString());
  set("mruOutPath", QString());
  set("print_heading", s("Kennwortkarte"));
  set("print_logo", QString());
  set("print_adr", s("Photostudio Mustermann") + nl + s("Musterstraße 88") + nl +
                       s("88888 Musterstadt") + nl + nl + s("Tel. 012345678") + nl +
                       s("info@photostudio-mustermann.de"));
  set("print_welcome",
      s("Liebe Eltern,") + nl +
          s("heute haben wir Ihr Kind in der Schule fotografiert. Sie können in ") +
          s("2-3 Tagen Ihre Bilder in unserem Onlineshop unter ") +
          s("http://%s ansehen und bestellen.") + nl + s("Ihre Bilder sind nicht ") +
          s("öffentlich sondern nur mit Ihrem persönlichen Kennwort einzusehen."));
  set("print_event", s("Schulfotografie 2015"));
  set("pass_offset", s("0"));
  set("logging", s("no"));
  set("print_bc_welcome", s("Ihre Bilder sind in 2-3 Tagen fertig und können als Abzüge in "
                            "unserem Online-Shop bestellt werden."));
  set("print_bc_shop", s("Online-Shop:") + nl + s("%s"));
  set("print_business_cards", s("yes"));
  set("print_bc_with_frames", s("yes"));
  set("print_only_codes", s("no"));

  // The lock is needed just for the swap, as no other code can reach d until then.
  QWriteLocker lock(&PrefsLock());
  gPrefsDict = d;
}

// Raising the flag first means that a quit at any step below leaves it set, and WritePrefs() then
// can't replace the unread file with defaults.
void SysPrefsHdl::ReadPrefs() {
  mReadIncomplete = true;
  const QString name = mSysPrefsFName;
  InitSysPrefs();
  const QString folder = folderOrQuit();
  const QByteArray f = QFile::encodeName(folder);
  // Creating or replacing a file in a folder takes both write and search permission.
  if (::access(f.constData(), W_OK | X_OK) != 0 || ::access(f.constData(), R_OK) != 0)
    quit(QStringLiteral("FATAL ERROR: Preferences folder isn't readable or writeable, must quit!"));

  ioHelper reader(false);
  // The name must be a single path component: "a/b" or ".." would lead out of the preferences
  // folder.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
    quit(QStringLiteral("FATAL ERROR: Can't access preferences file ") + name +
         QStringLiteral(", must quit!"));

  QString text;
  if (!reader.ReadTextFile(folder, name, text))
    quit(GeneralWords::ERR_CANT_READ_PREFS() + DEOL() + reader.mAdditionalErrorInfo);
  // A blank file counts as a complete read: the defaults stay and may be saved. Valid XML without
  // entries, in contrast, is fatal further down.
  if (text.trimmed().isEmpty()) {
    mReadIncomplete = false;
    return;
  }

  XmlError err;
  DictPtr fromFile = CommUtil::XMLString2Dict(text, &err);
  if (!fromFile) quit(GeneralWords::ERR_XML_PREFS() + DEOL() + xmlDetail(err, "read"));
  if (fromFile->isEmpty())
    quit(GeneralWords::ERR_CANT_READ_PREFS() + DEOL() + QStringLiteral("(prefs are empty)"));
  {
    QWriteLocker lock(&PrefsLock());
    // Overlaid key by key, so settings the file lacks keep their defaults: a file holding only
    // w1_w = 800 leaves w1_h at 400. Keys without a default are taken over too.
    for (const QString& key : fromFile->keys()) gPrefsDict->set(key, fromFile->value(key));
  }
  // A stored timeout of exactly "30" is raised to the present default "300"; any other value, such
  // as "45", is set again unchanged.
  const QString timeout = SysPref(QStringLiteral("timeout"));
  SetSysPref(QStringLiteral("timeout"), timeout == QLatin1String("30") ? QStringLiteral("300")
                                                                       : timeout);
  mReadIncomplete = false;
}

void SysPrefsHdl::WritePrefs() {
  // A file that could not be read stays as it is: it may hold the only copy of the settings.
  if (mReadIncomplete) return;
  XmlError err;
  // A file without any setting would stop every later start: without a
  // dictionary holding settings there is nothing worth writing.
  {
    QReadLocker lock(&PrefsLock());
    if (!gPrefsDict || gPrefsDict->isEmpty()) return;
  }
  QString text;
  {
    // The lock covers only the conversion. Errors are handled and the file is written after its
    // release, so threads changing settings don't wait for the disk.
    QReadLocker lock(&PrefsLock());
    XmlDocument doc = CommUtil::Dict2XMLDocument(gPrefsDict, &err);
    if (!err.isError()) text = doc.toString();
  }
  // Must precede the check for empty text: a failed conversion also leaves text empty, and its
  // details would be lost.
  if (err.isError()) quit(GeneralWords::ERR_XML_PREFS() + DEOL() + xmlDetail(err, "write"));
  if (text.isEmpty()) quit(QStringLiteral("FATAL ERROR: sysPrefs as XML String is empty!"));
  // Determined anew for each write, so a folder removed since the read is made again.
  const QString folder = folderOrQuit();
  ioHelper writer(false);
  if (!writer.WriteTextFile(folder, mSysPrefsFName, text))
    quit(GeneralWords::ERR_CANT_WRITE_PREFS() + DEOL() + writer.mAdditionalErrorInfo);
}
