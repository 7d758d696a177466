#pragma once
// Shared utility functions: the MD5 text digest, the interface font heights,
// display-shortened file names, folder-safe names and the recent-folder paths
// (numbers from texts: numbers.h; placing a window over the main window:
// shell/centering.h). GUI thread only, unless a function says otherwise.

#include <QString>

class QPainter;

// Line heights in pixels of the interface font at the sizes of the preferences
// "sfont_size" and "small_sfont_size"; -1 until SetSystemFontHeights measured
// them (the preferences store resets them when it sets up the defaults).
extern int gSFontHeight;
extern int gSmallSFontHeight;

// The MD5 digest of the UTF-8 bytes of s, as 32 lower-case hexadecimal digits.
// Safe from any thread.
QString Dm5(const QString& s);

// On its first call in a run measures gSFontHeight and gSmallSFontHeight with
// g (leaving g set to the small font); later calls do nothing.
void SetSystemFontHeights(QPainter& g);

// Shortens a file name for display: without its extension unless keepExt; when
// longer than maxLen (at least 5), its first and last (maxLen-3)/2 characters
// around "...".
QString OnlyNnoExt(const QString& s, int maxLen, bool keepExt);

// A folder-safe form of a person's name: German umlauts and ß spelt out
// ("Müller" -> "Mueller", "Ärger" -> "Aerger"), every run of other characters
// than ASCII letters, digits, ".", "_", "-" and the blank made one "_".
QString PurifyName(const QString& s);

// The path that the stored path text names in the notation that pathType names
// ("PathTypeNative" or "PathTypeAbsolute", compared without regard to case);
// empty (none) for an empty path or another type: the program stores native
// paths only, so a shell path or a file URL ("PathTypeShell", "PathTypeURL")
// is never asked for and gives none. The item named need not exist.
QString MyGetFolderItem(const QString& path, const QString& pathType);
// The native absolute path of an item (a path).
QString GetNativePath(const QString& item);
// Stores the native path of item under the preference key; an empty item
// (none) changes nothing. The preferences file is not written here.
void SetMruPath(const QString& key, const QString& item);
// Where a folder dialog starts from the path stored under the preference key:
// that folder; for a file or a folder that is gone, its parent folder while
// that exists; else the desktop, or the home folder where there is none.
QString MruStartFolder(const QString& key);
// The same for a stored path itself.
QString StartFolderFrom(const QString& stored);
// The hot folder chosen last: "mruHotPath"; for a set-up from before that key,
// "mruOutPath" where it names a folder (a card run stores its PDF file there).
// Empty when there is none.
QString LastHotfolder();
// start, unless it lies inside the last hot folder, whose program would pick
// up a file saved there: then the desktop, the home folder or the hot folder's
// parent, the first of them outside it.
QString OutsideHotfolder(const QString& start);
