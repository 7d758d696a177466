/*
 * Pins the results of small shared helpers that place a dialog over a window, hash text, shorten
 * and clean names, store folder paths, measure fonts and read numbers. Helpers with many edge
 * cases are run over a table, and a failing row is named by its input or its reason. The path and
 * font tests work through the global gPrefsDict, so both put a new dictionary there first.
 */
#include "base/utilfuncs.h"
#include "controls/centering.h"

#include "base/globals.h"
#include "base/numbers.h"
#include "base/sysprefshdl.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include "support/shell_printers.h"

#include <gtest/gtest.h>

TEST(UtilFuncs, CenterAboveRectPlacesAndClamps) {
  const QSize screen(1280, 1000);
  const struct {
    QRect main;
    QSize w;
    // In the first row the left is 100 + (600 - 200) / 2 = 300, while the top, 100 + (400 - 100) /
    // 2 = 250, is cut to 200. The bottom edge counts before that cap: with the main window at 900
    // the top would be 1050 and the dialog would end at 1150, below the screen's 1000, so it goes
    // to 20 and not to 200.
    QPoint expected;
    const char* why;
  } cases[] = {
      {{100, 100, 600, 400}, {200, 100}, {300, 200}, "centred"},
      {{101, 100, 600, 400}, {201, 100}, {300, 200}, "half dropped toward zero"},
      {{100, 50, 600, 400}, {200, 100}, {300, 200}, "top 200 at most"},
      {{0, 0, 600, 100}, {200, 300}, {200, 20}, "top 20 at least"},
      {{-400, 100, 200, 200}, {100, 100}, {0, 150}, "left 0 at least"},
      {{1100, 100, 400, 200}, {200, 100}, {0, 150}, "crossing the right edge goes to left 0"},
      {{0, 0, 600, 400}, {1400, 100}, {0, 150}, "wider than the screen"},
      {{0, 0, 600, 400}, {200, 1200}, {200, 20}, "taller than the screen"},
      {{100, 900, 600, 400}, {200, 100}, {300, 20}, "crossing the bottom goes to top 20"},
      {{100, 600, 600, 300}, {200, 100}, {300, 200}, "low main window: top capped at 200"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CenterAboveRect(c.main, c.w, screen), c.expected) << c.why;
}

TEST(UtilFuncs, CenterAboveWindow1MovesOverTheRegisteredMainWindow) {
  QWidget main, dlg;
  main.setGeometry(100, 100, 600, 400);
  dlg.resize(200, 100);
  SetCenteringAnchor(&main);
  CenterAboveWindow1(&dlg);
  EXPECT_EQ(dlg.pos(), QPoint(300, 200));
  // main is a local widget, so the anchor must not outlive it.
  SetCenteringAnchor(nullptr);
}

TEST(UtilFuncs, Dm5IsLowerCaseHexMd5OfUtf8) {
  EXPECT_EQ(Dm5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_EQ(Dm5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  // As UTF-8 this letter is two bytes; hashed as Latin-1 it would give another digest.
  EXPECT_EQ(Dm5(QString::fromUtf8("ä")), QStringLiteral("8419b71c87a225a2c70b50486fbee545"));
}

TEST(UtilFuncs, OnlyNnoExtShortensForDisplay) {
  const struct {
    const char* s;
    // Longer names keep (max - 3) / 2 characters at each end around three dots, but at least one:
    // for 20 that is 8 + 3 + 8 = 19. With 2 the result has five characters and so exceeds max. A
    // name of exactly max stays whole, as the path of 40 characters shows next to the one of 41.
    int max;
    bool keepExt;
    const char* expected;
  } cases[] = {
      {"DSC_0001_very_long_filename.jpg", 20, false, "DSC_0001...filename"},
      {"IMG_1234.jpg", 20, false, "IMG_1234"},
      {"abcdefghij", 2, false, "a...j"},
      {"a.b.jpg", 20, false, "a.b"},
      {"name.", 20, false, "name"},
      {".hidden", 20, false, ""},
      {"noext", 20, false, "noext"},
      {"/home/user/Pictures/logo/studio-logo.png", 40, true,
       "/home/user/Pictures/logo/studio-logo.png"},
      {"/home/user/Pictures/logos/studio-logo.png", 40, true, "/home/user/Picture...os/studio-logo.png"},
      {"Ärger_mit_Ümlauten_überall.jpg", 12, false, "Ärge...rall"},
      // Characters beyond the basic plane count once and stay whole.
      {"\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7_Klasse_4b_\xF0\x9F\x8E\x89\xF0\x9F\x8E\x89.jpg", 9, false,
       "\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7_..._\xF0\x9F\x8E\x89\xF0\x9F\x8E\x89"},
      {"\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7.jpg", 5, false,
       "\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OnlyNnoExt(QString::fromUtf8(c.s), c.max, c.keepExt), QString::fromUtf8(c.expected))
        << c.s;
}

TEST(UtilFuncs, PurifyNameMakesFolderSafeNames) {
  // Umlauts and ß are spelled out. The other special characters here become an underscore, and a
  // run of them just one, as in x_y. Dots and spaces stay.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Müller", "Mueller"},
      {"Ärger", "Aerger"},
      {"Öl Übel", "Oel Uebel"},
      {"Straße", "Strasse"},
      {"O'Neil & Co.", "O_Neil _ Co."},
      {"José", "Jos_"},
      {"", ""},
      {"a/b\\c", "a_b_c"},
      {"../..", ".._.."},
      {"x\xC3\xA9\xC3\xA8y", "x_y"},
      {"Mu\xCC\x88ller", "Mueller"},  // decomposed ü
  };
  for (const auto& c : cases)
    EXPECT_EQ(PurifyName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(UtilFuncs, FolderPathsRoundTripThroughPreferences) {
  QTemporaryDir dir;
  gPrefsDict = Dict::create();
  gPrefsDict->set(QStringLiteral("mruInPath"), QString());
  SetMruPath(QStringLiteral("mruInPath"), QString());
  EXPECT_EQ(SysPref("mruInPath"), QString());
  SetMruPath(QStringLiteral("mruInPath"), dir.path() + QStringLiteral("/"));
  // The stored form isn't compared, just the folder it leads back to; QDir levels out the slash at
  // the end.
  const QString stored = SysPref("mruInPath");
  EXPECT_EQ(QDir(MyGetFolderItem(stored, QStringLiteral("PathTypeNative"))), QDir(dir.path()));
  EXPECT_EQ(MyGetFolderItem(stored, QStringLiteral("pathtypenative")),
            MyGetFolderItem(stored, QStringLiteral("PathTypeNative")));
  EXPECT_EQ(MyGetFolderItem(stored, QStringLiteral("PathTypeAbsolute")),
            MyGetFolderItem(stored, QStringLiteral("PathTypeNative")));
  for (const char* other : {"native", "PathTypeShell", "PathTypeURL"})
    EXPECT_EQ(MyGetFolderItem(stored, QString::fromLatin1(other)), QString()) << other;
  EXPECT_EQ(MyGetFolderItem(QString(), QStringLiteral("PathTypeNative")), QString());
}

TEST(UtilFuncs, FontHeightsAreMeasuredOnceFromThePreferences) {
  gPrefsDict = Dict::create();
  gPrefsDict->set(QStringLiteral("sfont_size"), QStringLiteral("12"));
  gPrefsDict->set(QStringLiteral("small_sfont_size"), QStringLiteral("10"));
  // -1 makes the next call measure. Afterwards the heights are kept, so the change to 40 below has
  // no effect on them.
  gSFontHeight = gSmallSFontHeight = -1;
  QImage img(50, 50, QImage::Format_RGB32);
  {
    QPainter p(&img);
    SetSystemFontHeights(p);
    EXPECT_GT(gSFontHeight, 0);
    EXPECT_GT(gSmallSFontHeight, 0);
    EXPECT_LE(gSmallSFontHeight, gSFontHeight);
    EXPECT_EQ(p.font().pixelSize(), 10);
    const int s = gSFontHeight, small = gSmallSFontHeight;
    gPrefsDict->set(QStringLiteral("small_sfont_size"), QStringLiteral("40"));
    SetSystemFontHeights(p);
    EXPECT_EQ(gSFontHeight, s);
    EXPECT_EQ(gSmallSFontHeight, small);
  }
}

TEST(UtilFuncs, ValReadsTheNumericPartAtTheStart) {
  EXPECT_EQ(Val(QStringLiteral("12")), 12.0);
  EXPECT_EQ(Val(QStringLiteral(" 12px")), 12.0);
  EXPECT_EQ(Val(QStringLiteral("-3.5")), -3.5);
  EXPECT_EQ(Val(QStringLiteral("abc")), 0.0);
  EXPECT_EQ(Val(QString()), 0.0);
  // This is 2^53 + 1, which a double can't hold, so the digits must be read as an integer.
  EXPECT_EQ(ValInt64(QStringLiteral("9007199254740993")), Q_INT64_C(9007199254740993));
  // Cut toward zero; rounding down would give -8.
  EXPECT_EQ(ValInt64(QStringLiteral("-7.9")), -7);
  EXPECT_EQ(ValInt64(QStringLiteral("x1")), 0);
}
