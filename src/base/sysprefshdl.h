#pragma once
// The preferences store: fills gPrefsDict with the built-in defaults, overlays
// the preferences file and writes the whole dictionary back on request.
//
// The file lies directly in the user's configuration folder
// (QStandardPaths::GenericConfigLocation, i.e. $XDG_CONFIG_HOME, ~/.config by
// default; created owner-only when it does not exist yet). Its name is
// mSysPrefsFName, kDefaultFileName unless the constructor is given another.
//
// Every failure of the folder or the file ends the program through
// Seams::FatalQuit with the error box. A file that failed to be read is never
// replaced: after a failed ReadPrefs, WritePrefs writes nothing. The file is
// replaced atomically and is readable by its owner only (see ioHelper).

#include <QString>

#include <span>
#include <utility>

class SysPrefsHdl {
public:
  static constexpr const char* kDefaultFileName = "Tessmark fennick.xml";

  // The settings of a first start, key and UTF-8 value, in the order they are stored.
  static std::span<const std::pair<const char*, const char*>> DefaultPrefs();

  explicit SysPrefsHdl(const QString& fileName = QString::fromUtf8(kDefaultFileName));
  virtual ~SysPrefsHdl() = default;

  // Defaults, then every key of the file (keys without a default stay); a
  // missing or whitespace-only file leaves the defaults. A "timeout" of
  // exactly "30" becomes "300".
  virtual void ReadPrefs();
  // Replaces gPrefsDict by a new dictionary holding exactly the defaults, and
  // marks the font heights as not measured.
  virtual void InitSysPrefs();
  // Writes the whole of gPrefsDict to the file.
  virtual void WritePrefs();

  // The user's configuration folder; empty when the system names none.
  static QString PreferencesFolder();

  // The file name inside the preferences folder.
  const QString& FileName() const { return mSysPrefsFName; }

private:
  // The folder, created when missing; stops the program when there is none.
  QString folderOrQuit();
  // Set while a ReadPrefs has not completed; WritePrefs then writes nothing.
  bool mReadIncomplete = false;
  QString mSysPrefsFName;
  // The preferences folder as last found by ReadPrefs or WritePrefs.
  QString mSysPrefsFI;
};
