#pragma once
// The sorter's texts: the question about the QR-card images, the hot-folder
// prompt, the progress lines and the error texts of the move and move-back jobs.

#include "base/localize.h"

namespace ThumbnailMoverWords {
FENNICK_TEXT("ThumbnailMoverWords", ERR_CANT_MOVE_IMAGE, "One of the images can\u2019t be moved.")
FENNICK_TEXT("ThumbnailMoverWords", ERR_CANT_CREATE_FOLDER, "One of the necessary folders can\u2019t be created.")
FENNICK_TEXT("ThumbnailMoverWords", TXT_SELECT_OUT_DIR,
             "Select a folder (\u201EHotfolder\u201C) to move the sorted images to.")
FENNICK_TEXT("ThumbnailMoverWords", ERR_NOTHING_TO_MOVE_BACK, "There are no files to be moved back.")
FENNICK_TEXT("ThumbnailMoverWords", TXT_SORTING_IMAGES, "Moving sorted images to their target folders \u2026")
FENNICK_TEXT("ThumbnailMoverWords", TXT_MOVE_BACK, "Moving images back to source folder \u2026")
FENNICK_TEXT("ThumbnailMoverWords", TXT_MOVE_QR_IMAGES_TOO,
             "Should images with QR codes be moved to the hotfolder too?")
FENNICK_TEXT("ThumbnailMoverWords", YES, "yes")
FENNICK_TEXT("ThumbnailMoverWords", NO, "no")
// The end of every move back: how many images are back (%1) ...
FENNICK_TEXT("ThumbnailMoverWords", TXT_IMAGES_BACK, "Images back in the source folder: %1")
// ... and, when some stayed, this line, two line ends, one headline per
// reason (how many images, then why), and how to try again. Under them, in a
// scrolling list, one line per file: its path, ": " and what happened.
FENNICK_TEXT("ThumbnailMoverWords", ERR_NOT_ALL_MOVED_BACK, "Not every image could be moved back:")
// A headline: how many images (%1 where many) and why (the last argument).
FENNICK_TEXT("ThumbnailMoverWords", STAY_ONE, "1 image stays: %1")
FENNICK_TEXT("ThumbnailMoverWords", STAY_MANY, "%1 images stay: %2")
FENNICK_TEXT("ThumbnailMoverWords", BACK_ONE, "1 image is back; %1")
FENNICK_TEXT("ThumbnailMoverWords", BACK_MANY, "%1 images are back; %2")
FENNICK_TEXT("ThumbnailMoverWords", GONE_ONE,
             "1 image is no longer in the hot folder \u2014 the hot folder\u2019s program took it")
FENNICK_TEXT("ThumbnailMoverWords", GONE_MANY,
             "%1 images are no longer in the hot folder \u2014 the hot folder\u2019s program took them")
FENNICK_TEXT("ThumbnailMoverWords", UNNAMED_ONE,
             "1 file is still in a folder the sort made, but the journal does not name it: please move it back "
             "yourself")
FENNICK_TEXT("ThumbnailMoverWords", UNNAMED_MANY,
             "%1 files are still in folders the sort made, but the journal does not name them: please move them "
             "back yourself")
// The reasons of the headlines.
FENNICK_TEXT("ThumbnailMoverWords", WHY_INPUT_NOT_WRITABLE, "the input folder cannot be written: %1 (%2)")
FENNICK_TEXT("ThumbnailMoverWords", WHY_INPUT_FULL, "the disk of the input folder is full: %1")
FENNICK_TEXT("ThumbnailMoverWords", WHY_NAME_TAKEN, "a different file of the same name lies in the input folder %1")
FENNICK_TEXT("ThumbnailMoverWords", WHY_FOLDER, "a folder in the hot folder can\u2019t be opened (%1)")
FENNICK_TEXT("ThumbnailMoverWords", WHY_FAILED, "moving back failed (%1)")
FENNICK_TEXT("ThumbnailMoverWords", WHY_CHANGED,
             "changed in the hot folder after the sort, so not the files the sort put there")
FENNICK_TEXT("ThumbnailMoverWords", WHY_CHANGED_COPY, "a changed copy stayed in the hot folder")
FENNICK_TEXT("ThumbnailMoverWords", WHY_COPY_NOT_REMOVED, "a copy in the hot folder can\u2019t be removed (%1)")
FENNICK_TEXT("ThumbnailMoverWords", WHY_COPY_STAYED, "a copy stayed in the hot folder")
// How many images are out: one, many (%1), and with the files of their copies (%1 the images, %2 the files).
FENNICK_TEXT("ThumbnailMoverWords", IMAGES_ONE, "1 image")
FENNICK_TEXT("ThumbnailMoverWords", IMAGES_MANY, "%1 images")
FENNICK_TEXT("ThumbnailMoverWords", IMAGES_WITH_COPIES, "%1 (%2 files with their copies)")
// Files of a journal that are no images (card PDFs, lists), after its images.
FENNICK_TEXT("ThumbnailMoverWords", OTHERS_ONE, "1 other file")
FENNICK_TEXT("ThumbnailMoverWords", OTHERS_MANY, "%1 other files")
FENNICK_TEXT("ThumbnailMoverWords", IMAGES_AND_OTHERS, "%1 and %2")
FENNICK_TEXT("ThumbnailMoverWords", STAYS_INPUT_NOT_WRITABLE, "stays: the input folder cannot be written: %1 (%2)")
FENNICK_TEXT("ThumbnailMoverWords", STAYS_INPUT_FULL, "stays: the disk of the input folder is full: %1")
FENNICK_TEXT("ThumbnailMoverWords", STAYS_NAME_TAKEN,
             "stays: a different file of the same name lies in the input folder: %1")
FENNICK_TEXT("ThumbnailMoverWords", STAYS_CHANGED,
             "stays: it was changed in the hot folder after the sort, so it is not the file the sort put there")
FENNICK_TEXT("ThumbnailMoverWords", STAYS_FOLDER, "stays: its folder in the hot folder can\u2019t be opened (%1)")
FENNICK_TEXT("ThumbnailMoverWords", STAYS_FAILED, "stays: it can\u2019t be moved back (%1)")
FENNICK_TEXT("ThumbnailMoverWords", GONE_TAKEN,
             "no longer in the hot folder \u2014 the hot folder\u2019s program took it")
FENNICK_TEXT("ThumbnailMoverWords", BACK_CHANGED_COPY, "back; a changed copy stayed at %1")
FENNICK_TEXT("ThumbnailMoverWords", BACK_COPY_NOT_REMOVED, "back; its copy at %1 can\u2019t be removed (%2)")
FENNICK_TEXT("ThumbnailMoverWords", BACK_COPY_STAYED, "back; a copy stayed at %1")
// The hot folder (as the line's path) of a journal that did not check out.
FENNICK_TEXT("ThumbnailMoverWords", LEFT_DAMAGED,
             "the move-back journal was damaged: images of the sort that it no longer names may still be here; "
             "please look and move them back yourself")
FENNICK_TEXT("ThumbnailMoverWords", LEFT_UNNAMED,
             "still in a folder the sort made, but the journal does not name it: please move it back yourself")
// A file at a place the sort meant to fill whose image never left the input
// folder: someone else put it there, and it is left alone.
FENNICK_TEXT("ThumbnailMoverWords", LEFT_FOREIGN,
             "left as it is: the sort did not put it there (its image is in the source folder)")
FENNICK_TEXT("ThumbnailMoverWords", FOREIGN_ONE,
             "1 file in the hot folder was put there by someone else, not by the sort: it was left as it is")
FENNICK_TEXT("ThumbnailMoverWords", FOREIGN_MANY,
             "%1 files in the hot folder were put there by someone else, not by the sort: they were left as they are")
// The end of a move back that left images in the hot folder: how many (%1), where (%2).
FENNICK_TEXT("ThumbnailMoverWords", TXT_RETRY_LATER,
             "Images still in the hot folder %2: %1. Press \u201Cmove back images\u201D again once the cause is "
             "cleared: they are moved back then.")
// Files changed in the hot folder after the sort are never taken back: how
// many images (%1, where many) stay, in which hot folder (the last argument) ...
FENNICK_TEXT("ThumbnailMoverWords", CHANGED_ONE,
             "1 image stays in the hot folder %1: it was changed there after the sort, so it is not the file the "
             "sort put there, and Fennick moves back only what its sort put there.")
FENNICK_TEXT("ThumbnailMoverWords", CHANGED_MANY,
             "%1 images stay in the hot folder %2: they were changed there after the sort, so they are not the "
             "files the sort put there, and Fennick moves back only what its sort put there.")
// ... and the offer to give up their way back, with its two buttons.
FENNICK_TEXT("ThumbnailMoverWords", LEAVE_CHANGED_ONE,
             "\u201CLeave it in the hot folder\u201D gives up its way back: the file stays where it is, and sorting "
             "and loading work as usual again. To move it back after all, put the file back as the sort left it "
             "and press \u201Cmove back images\u201D again.")
FENNICK_TEXT("ThumbnailMoverWords", LEAVE_CHANGED_MANY,
             "\u201CLeave them in the hot folder\u201D gives up their way back (%1 images): the files stay where they "
             "are, and sorting and loading work as usual again. To move them back after all, put the files back "
             "as the sort left them and press \u201Cmove back images\u201D again.")
FENNICK_TEXT("ThumbnailMoverWords", LEAVE_IT_IN_HOT, "Leave it in the hot folder")
FENNICK_TEXT("ThumbnailMoverWords", LEAVE_THEM_IN_HOT, "Leave them in the hot folder")
FENNICK_TEXT("ThumbnailMoverWords", KEEP_WAY_BACK, "Keep the way back")
// A sort that did not reach its end, found at start: when (%1), how many
// images (%2, in words: "27 images (40 files with their copies)"), from which
// input folder (%3), into which hot folder (%4).
FENNICK_TEXT("ThumbnailMoverWords", ASK_CUT_SHORT,
             "A sort from %3 into the hot folder %4 was cut short on %1. In the hot folder: %2. Move them back now?")
FENNICK_TEXT("ThumbnailMoverWords", ASK_PARTLY_BACK,
             "The move back of the sort of %1 from %3 into the hot folder %4 did not bring every image back. "
             "Still in the hot folder: %2. Move them back now?")
FENNICK_TEXT("ThumbnailMoverWords", MOVE_BACK_NOW, "Move back now")
FENNICK_TEXT("ThumbnailMoverWords", LATER, "Later")
// The input folder of a pending sort is loaded: how many images (%1) are
// where (%2), since when (%3), and what becomes of those after them.
FENNICK_TEXT("ThumbnailMoverWords", ASK_FOLDER_INCOMPLETE,
             "This folder is incomplete: images of it are still in the hot folder %2, from a sort of %3 that was "
             "not moved back (images out: %1). Loaded anyway, the images that follow one still out, up to the "
             "next card, get a headline of their own and stay in this folder when sorted: the one out may be "
             "their card. Move them back first?")
// After such a load: how many images (%1) follow one still in the hot folder (%2).
FENNICK_TEXT("ThumbnailMoverWords", LOADED_AWAY_ONE,
             "%1 image follows an image still in the hot folder %2 that may be its card. It has a headline of its "
             "own and stays in this folder when sorted, until that image is moved back.")
FENNICK_TEXT("ThumbnailMoverWords", LOADED_AWAY_MANY,
             "%1 images follow an image still in the hot folder %2 that may be their card. They have a headline "
             "of their own and stay in this folder when sorted, until that image is moved back.")
FENNICK_TEXT("ThumbnailMoverWords", MOVE_BACK_FIRST, "Move back first")
FENNICK_TEXT("ThumbnailMoverWords", LOAD_ANYWAY, "Load anyway")
// A new sort while images of a pending sort are out: how many (%1), where
// (%2), of which sort (%3), from which input folder (%4).
FENNICK_TEXT("ThumbnailMoverWords", ASK_LEAVE_IN_HOT,
             "Images of the sort of %3 from %4 are still in the hot folder %2 (images out: %1). If you sort now, "
             "they stay there and can no longer be moved back.")
// Added to that question: how many images of the grid (%1) stay because
// an image before them, still out, may be their card.
FENNICK_TEXT("ThumbnailMoverWords", LEAVE_AWAY_ONE,
             "%1 image here follows one still in the hot folder that may be its card: it stays in the input "
             "folder.")
FENNICK_TEXT("ThumbnailMoverWords", LEAVE_AWAY_MANY,
             "%1 images here follow one still in the hot folder that may be their card: they stay in the input "
             "folder.")
FENNICK_TEXT("ThumbnailMoverWords", LEAVE_AND_SORT, "Leave them there and sort")
// A new sort while a sort that ended normally can still be moved back: its
// images still in the hot folder (%1, in words), which hot folder (%2), of
// which sort (%3), from which input folder (%4). Under it, a line per folder.
FENNICK_TEXT("ThumbnailMoverWords", ASK_GIVE_UP_SORTED,
             "The sort of %3 from %4 can still be moved back. Still in the hot folder %2: %1, in the folders "
             "listed below. If you sort now, the new sort takes its way back\u2019s place: these images stay in "
             "the hot folder and can no longer be moved back from Fennick.")
// A line of that list: the folder (%1), how many images (%2, in words).
FENNICK_TEXT("ThumbnailMoverWords", SORTED_FOLDER_LINE, "%1: %2")
FENNICK_TEXT("ThumbnailMoverWords", CANCEL, "Cancel")
// A second running Fennick: one process at a time sorts and keeps a sort to move back.
FENNICK_TEXT("ThumbnailMoverWords", ERR_JOURNAL_BUSY,
             "Another Fennick is running that is sorting or holds a sort to move back. Nothing was changed here: "
             "please finish there, or quit it, first.")
// At start, the journal (%1) is held by another running Fennick.
FENNICK_TEXT("ThumbnailMoverWords", NOTE_JOURNAL_HELD,
             "Another running Fennick holds the move-back journal %1: a sort of it may still be in the hot folder. "
             "Move it back there, or quit that Fennick and start this one again to move it back here.")
// The end of a sort that left images in the input folder (%2): how many (%1) ...
FENNICK_TEXT("ThumbnailMoverWords", STAYED_ONE, "%1 image stayed in the input folder %2.")
FENNICK_TEXT("ThumbnailMoverWords", STAYED_MANY, "%1 images stayed in the input folder %2.")
// ... and why, a line for each reason with its number (%1) ...
FENNICK_TEXT("ThumbnailMoverWords", STAYED_UNREAD_ONE,
             "%1 image: a card that could not be read, or an image after one up to the next read card: whose it "
             "is cannot be told.")
FENNICK_TEXT("ThumbnailMoverWords", STAYED_UNREAD_MANY,
             "%1 images: cards that could not be read and the images after them up to the next read card: whose "
             "they are cannot be told.")
FENNICK_TEXT("ThumbnailMoverWords", STAYED_UNREAD_MANY_ONE_CARD,
             "%1 images: a card that could not be read and the images after it up to the next read card: whose "
             "they are cannot be told.")
FENNICK_TEXT("ThumbnailMoverWords", STAYED_AWAY_ONE,
             "%1 image: it follows an image still in the hot folder that may be its card.")
FENNICK_TEXT("ThumbnailMoverWords", STAYED_AWAY_MANY,
             "%1 images: they follow an image still in the hot folder that may be their card.")
// ... and how they are sorted after all.
FENNICK_TEXT("ThumbnailMoverWords", STAYED_HOW,
             "To sort them, load the folder again and type the codes of the unread cards in Edit, or move the "
             "images still in the hot folder back first.")
// ... when only unread cards held images back ...
FENNICK_TEXT("ThumbnailMoverWords", STAYED_HOW_UNREAD,
             "To sort them, load the folder again and type the codes of the unread cards in Edit.")
// ... when only images still in the hot folder did.
FENNICK_TEXT("ThumbnailMoverWords", STAYED_HOW_AWAY,
             "To sort them, move the images still in the hot folder back first.")
// The journal at start is no file Fennick wrote: the limit in MB (%1).
FENNICK_TEXT("ThumbnailMoverWords", ERR_JOURNAL_REFUSED,
             "The move-back journal was not read: it is not a file of yours of at most %1 MB that only you can read "
             "and write (it may be a link, a pipe, a device, another user\u2019s file or one others may change). It "
             "was left untouched.")
// The lock beside the journal cannot be taken (a pipe, a link or a folder in its place, or unreadable).
FENNICK_TEXT("ThumbnailMoverWords", ERR_JOURNAL_LOCK,
             "The lock of the move-back journal can\u2019t be taken, so Fennick can\u2019t make sure that no other "
             "Fennick sorts or moves back at the same time. Nothing was changed. Please remove what stands at the "
             "lock\u2019s name (it should be a plain file of yours), then try again.")
// A journal of an earlier version, without a signature, with images out: its
// input folder (%1), hot folder (%2), how many images (%3).
FENNICK_TEXT("ThumbnailMoverWords", ASK_EARLIER_JOURNAL,
             "A move-back journal of an earlier version of Fennick was found. It says that %3 of a sort from %1 "
             "are still in the hot folder %2. It carries no signature of this installation, so Fennick can\u2019t "
             "tell whether it wrote it: take it over only if this was your sort. Set aside, it is kept beside the "
             "journal and nothing is moved.")
// A journal whose lines are signed with another key, with images out: its
// input folder (%1), hot folder (%2), how many images (%3).
FENNICK_TEXT("ThumbnailMoverWords", ASK_FOREIGN_JOURNAL,
             "A move-back journal that is not signed with this installation\u2019s secret was found: the secret was "
             "changed or is missing, or the journal comes from another computer. It says that %3 of a sort from %1 "
             "are still in the hot folder %2. Fennick can\u2019t tell whether it wrote it: take it over only if this "
             "was your sort. Set aside, it is kept beside the journal and nothing is moved.")
// The installation secret's file (%1) can't be read, why (%2), and a journal waits.
FENNICK_TEXT("ThumbnailMoverWords", ERR_SECRET_NOT_READ,
             "The secret of this installation can\u2019t be read: %1 %2. It was not replaced, because a move-back "
             "journal signed with it is waiting: Fennick asks about that journal first.")
// The installation secret's file (%1) can't be written, why (%2).
FENNICK_TEXT("ThumbnailMoverWords", ERR_SECRET_NOT_STORED,
             "The secret of this installation can\u2019t be stored: %1 %2. Until it can, the move-back journal of a "
             "sort is signed with a secret of this run only, and the next start asks before it uses that journal.")
FENNICK_TEXT("ThumbnailMoverWords", TAKE_OVER, "Take it over")
FENNICK_TEXT("ThumbnailMoverWords", SET_ASIDE, "Set it aside")
// A journal that did not check out: where it was kept (%1), the entries read (%2).
FENNICK_TEXT("ThumbnailMoverWords", ERR_JOURNAL_DAMAGED,
             "The move-back journal is damaged. It was kept as %1. %2 of its entries could be read; their images "
             "can be moved back.")
FENNICK_TEXT("ThumbnailMoverWords", ERR_JOURNAL_DAMAGED_IN_PLACE,
             "The move-back journal is damaged and was left as it is: %1. %2 of its entries could be read; their "
             "images can be moved back.")
// A finished move back whose journal cannot be removed (a read-only configuration folder).
FENNICK_TEXT("ThumbnailMoverWords", ERR_JOURNAL_NOT_REMOVED,
             "Every image of the move-back journal is back, but the journal can\u2019t be removed. Please remove it "
             "yourself; until then it is looked at again at every start.")
// The source folder or the hot folder of a move back cannot be opened (a card
// reader or a share not mounted); the move back can be tried again later.
FENNICK_TEXT("ThumbnailMoverWords", ERR_FOLDER_NOT_OPEN,
             "A folder of the move back can\u2019t be opened. The images stay where they are until it can.")
// A folder of the move back is there, but not the folder the sort used (a
// share or a card that is not mounted leaves its empty mount point).
FENNICK_TEXT("ThumbnailMoverWords", ERR_FOLDER_NOT_MOUNTED,
             "A folder of the move back is not the folder the sort used: it seems not to be mounted (a share or a "
             "card that is not connected). Nothing was moved, and the images stay where they are. Press "
             "\u201Cmove back images\u201D again once it is mounted.")
// A folder of the move back stands where the sort's did, but it is another
// one (replaced by a copy, or made anew): the folder's path follows.
FENNICK_TEXT("ThumbnailMoverWords", ERR_FOLDER_REPLACED,
             "A folder of the move back is not the folder the sort used: another folder of the same name stands "
             "in its place (a copy, or a folder made anew). Nothing was moved, and the images stay where they are. "
             "Put the sort\u2019s folder back in its place, then press \u201Cmove back images\u201D again.")
// A folder of the move back that the system no longer knows as the sort's,
// with nothing to tell either way (a share or a card mounted anew gets new
// numbers; so does another folder): the folder (%1).
FENNICK_TEXT("ThumbnailMoverWords", ASK_FOLDER_MOUNTED_ANEW,
             "The folder %1 is no longer known to the system as the folder the sort used. A share or a card that "
             "was mounted again looks like this, but so does another folder of the same name. Move the images "
             "back only if this is the sort\u2019s folder; otherwise nothing is moved and the images stay where "
             "they are.")
FENNICK_TEXT("ThumbnailMoverWords", MOVE_BACK_HERE, "Move back")
// The folder name that a code or the server's data would give is unusable.
FENNICK_TEXT("ThumbnailMoverWords", ERR_BAD_FOLDER_NAME,
             "A code or a customer or gallery number can\u2019t name a folder. Please correct it and sort again.")
// A line of the end of a sort (see STAYED_UNREAD_ONE): images (%1) that stay
// because an image among them can't be read and may be their card.
FENNICK_TEXT("ThumbnailMoverWords", STAYED_UNREADABLE_ONE,
             "%1 image: it can\u2019t be read (damaged or cut short) and may be a card, or it follows such an image "
             "up to the next read card: whose it is cannot be told.")
FENNICK_TEXT("ThumbnailMoverWords", STAYED_UNREADABLE_MANY,
             "%1 images: images that can\u2019t be read (damaged or cut short) and may be cards, and the images "
             "after them up to the next read card: whose they are cannot be told.")
}  // namespace ThumbnailMoverWords
