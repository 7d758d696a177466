#pragma once
// Temporary: stands in until the preferences store is on main.
#if __has_include("shell/sysprefshdl.h")
#include "shell/sysprefshdl.h"
#else
#include "shell/globals.h"
#include <QStandardPaths>
class SysPrefsHdl {
public:
  explicit SysPrefsHdl(const QString& fileName = QString()) : mSysPrefsFName(fileName) {}
  static QString PreferencesFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }
  QString mSysPrefsFName;
  virtual ~SysPrefsHdl() = default;
  virtual void ReadPrefs() { InitSysPrefs(); }
  virtual void InitSysPrefs() {
    gPrefsDict = Dict::create();
    const char* kv[][2] = {{"col_space", "6"}, {"row_space", "6"}, {"headline_height", "32"},
                           {"thumb_image_padding", "4"}, {"thumb_size", "128"}, {"sfont_size", "12"},
                           {"small_sfont_size", "10"}, {"fname_max_letters", "20"}, {"galvora_url", ""},
                           {"license", ""}, {"keltcode", ""}, {"timeout", "300"}, {"w1_x", "-1"},
                           {"w1_y", "-1"}, {"w1_w", "600"}, {"w1_h", "400"}, {"zw_x", "-1"},
                           {"zw_y", "-1"}, {"zw_w", "600"}, {"zw_h", "400"}, {"mruInPath", ""},
                           {"mruOutPath", ""}, {"pass_offset", "0"}, {"logging", "no"},
                           {"print_business_cards", "yes"}, {"print_bc_with_frames", "yes"},
                           {"print_only_codes", "no"}};
    for (auto& p : kv) gPrefsDict->set(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
  }
  virtual void WritePrefs() {}
};
#endif
