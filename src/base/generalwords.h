#pragma once
// Texts that several subsystems share: command captions, menu titles, the
// folder-dialog texts, the preference-file messages, the please-wait texts,
// the texts of the check-for-updates dialog, and the grid's headlines of cards
// not read and images that can't be read with the question they raise before
// a sort.

#include "base/localize.h"

namespace GeneralWords {
FENNICK_TEXT("GeneralWords", CANCEL, "cancel")
FENNICK_TEXT("GeneralWords", NR, "no.")
FENNICK_TEXT("GeneralWords", GROUP_IMAGES, "GROUP IMAGES")
FENNICK_TEXT("GeneralWords", GROUP, "GROUP")
FENNICK_TEXT("GeneralWords", VALIDATE, "Validate")
FENNICK_TEXT("GeneralWords", REMOVE, "Remove")
FENNICK_TEXT("GeneralWords", UNDO_REMOVE, "Undo remove")
FENNICK_TEXT("GeneralWords", EDIT_QR, "Edit QR code")
FENNICK_TEXT("GeneralWords", INSERT_QR, "Insert QR image")
FENNICK_TEXT("GeneralWords", VALIDATION_REPORT, "Result of last Inspection")
FENNICK_TEXT("GeneralWords", SORT, "Sort")
FENNICK_TEXT("GeneralWords", SELECT_BTN, "select")
FENNICK_TEXT("GeneralWords", TITLE_SELECT_DIR, "Select Directory")
FENNICK_TEXT("GeneralWords", ERR_DIR_BE_WRITABLE, "The selected directory should be writable by you.")
// Two folders whose names show alike (one not UTF-8, one holding U+FFFD):
// which was chosen cannot be told.
FENNICK_TEXT("GeneralWords", ERR_DIR_NAME_AMBIGUOUS,
             "Two folders here show the same name, so the selected one can\u2019t be told apart. Please rename one "
             "of them and select again.")
FENNICK_TEXT("GeneralWords", ERR_DIR_NOT_READABLE, "The selected directory isn\u2019t readable by you.")
FENNICK_TEXT("GeneralWords", MOVE_BACK, "move back images")
FENNICK_TEXT("GeneralWords", TITLE_PLEASE_WAIT, "Please Wait")
FENNICK_TEXT("GeneralWords", TXT_PLEASE_WAIT, "Connecting Galvora on server.\nPlease wait \u2026")
// The please-wait window's button that gives up waiting for the server.
FENNICK_TEXT("GeneralWords", CANCEL_WAIT, "Cancel")
FENNICK_TEXT("GeneralWords", NEW_LBL, "new")
FENNICK_TEXT("GeneralWords", QR_PRINT, "Print QR-codes")
FENNICK_TEXT("GeneralWords", SAVE, "save")
FENNICK_TEXT("GeneralWords", ERR_CANT_READ_PREFS,
             "The preferences file for this program can't be read. The application therefore must "
             "shut down.")
FENNICK_TEXT("GeneralWords", ERR_XML_PREFS,
             "An unexpected XML error occurred while reading or writing the preferences. \n"
             "Therfor the application must shut down.")
// After the message of a preferences file that could not be read; %1 is its full path.
FENNICK_TEXT("GeneralWords", PREFS_FILE_KEPT,
             "The file \u201C%1\u201D was left unchanged. Repair it, or move it away to start with the "
             "default settings.")
FENNICK_TEXT("GeneralWords", ERR_CANT_WRITE_PREFS,
             "The preferences file for this program can't be written to disk. The application "
             "therefore must shut down.")
FENNICK_TEXT("GeneralWords", LOAD_IMAGES, "&Load images")
FENNICK_TEXT("GeneralWords", QR_CODES, "QR codes")
FENNICK_TEXT("GeneralWords", EDIT, "Edit")
FENNICK_TEXT("GeneralWords", FILES, "Files")
FENNICK_TEXT("GeneralWords", PREFERENCES, "Preferences\u2026")
FENNICK_TEXT("GeneralWords", ABOUT, "About Fennick\u2026")
FENNICK_TEXT("GeneralWords", CHECK_FOR_UPDATES, "Check for updates\u2026")
FENNICK_TEXT("GeneralWords", CHECK_MANUAL, "Check for updates manually:")
FENNICK_TEXT("GeneralWords", CHECK_UPD_NOW, "check now")
FENNICK_TEXT("GeneralWords", CHECK_AUTO, "Automatically check for updates at start time")
FENNICK_TEXT("GeneralWords", CURR_VERS, "Current Version:")
FENNICK_TEXT("GeneralWords", WINDOW, "Window")
FENNICK_TEXT("GeneralWords", CNG_CUSTNGALS, "Cust. && Gals.")
FENNICK_TEXT("GeneralWords", CNG_MCREATE, "Create Custs. && Galleries\u2026")
FENNICK_TEXT("GeneralWords", CREATE, "create")
FENNICK_TEXT("GeneralWords", SAVENCLOSE, "save && close")
FENNICK_TEXT("GeneralWords", HELPHEAD, "Help")
// The headline of a card whose code could not be read, and the question
// before sorting while such cards remain: how many cards (%1) ...
FENNICK_TEXT("GeneralWords", CARD_NOT_READ, "card not read \u2013 open Edit to type its code")
FENNICK_TEXT("GeneralWords", ASK_UNREAD_CARD, "%1 card could not be read: no one can tell whose the images after it are.")
FENNICK_TEXT("GeneralWords", ASK_UNREAD_CARDS,
             "%1 cards could not be read: no one can tell whose the images after them are.")
// ... how many images (%1) stay in the input folder ...
FENNICK_TEXT("GeneralWords", UNREAD_STAYS_ONE, "%1 image stays in the input folder: the card itself.")
FENNICK_TEXT("GeneralWords", UNREAD_STAY_MANY,
             "%1 images stay in the input folder: each unread card and the images after it up to the next read "
             "card.")
FENNICK_TEXT("GeneralWords", UNREAD_STAY_MANY_ONE_CARD,
             "%1 images stay in the input folder: the unread card and the images after it up to the next read "
             "card.")
// ... and how they can be sorted after all.
FENNICK_TEXT("GeneralWords", UNREAD_TYPE_CODE,
             "Type a card\u2019s code in Edit, and its images are sorted with it.")
FENNICK_TEXT("GeneralWords", SORT_THE_REST, "Sort the rest")
// The headline of images that follow, in the folder, an image still in the
// hot folder from a sort not moved back: it may be their card.
FENNICK_TEXT("GeneralWords", CARD_IN_HOT_FOLDER,
             "their card may still be in the hot folder \u2013 move it back to sort these images")
// ... and once that image's way back is given up (a later sort took the journal).
FENNICK_TEXT("GeneralWords", CARD_IN_HOT_FOLDER_LEFT,
             "their card may still be in the hot folder, no longer to be moved back from here \u2013 put it back "
             "into this folder to sort these images")
// The headline of an image whose file can't be decoded (it may be a card);
// what the question before sorting says of such images (how many, %1) ...
FENNICK_TEXT("GeneralWords", IMAGE_NOT_READ,
             "this image can\u2019t be read \u2013 if it is a card, open Edit to type its code")
FENNICK_TEXT("GeneralWords", ASK_UNREADABLE_ONE,
             "%1 image can\u2019t be read (damaged or cut short): it may be a card, so no one can tell whose the "
             "images after it are.")
FENNICK_TEXT("GeneralWords", ASK_UNREADABLE_MANY,
             "%1 images can\u2019t be read (damaged or cut short): each may be a card, so no one can tell whose the "
             "images after them are.")
// ... and of the images (%1) that stay in the input folder with them.
FENNICK_TEXT("GeneralWords", UNREADABLE_STAYS_ONE, "%1 image stays in the input folder: the image itself.")
FENNICK_TEXT("GeneralWords", UNREADABLE_STAY_MANY,
             "%1 images stay in the input folder: each card not read or image that can\u2019t be read, and the "
             "images after it up to the next read card.")
}  // namespace GeneralWords

// The text for one (n is 1) or for many, with n for its %1: a count joined
// into a sentence reads right either way.
inline QString Counted(int n, const QString& one, const QString& many) { return (n == 1 ? one : many).arg(n); }
