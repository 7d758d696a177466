#pragma once
// The file work of a move back, apart from the mover's job and its hold on
// the journal: where a journal entry's file lies now, bringing its image
// home, what a journal read from the disk still has out, and the tidy-up of
// the folders the sort made. It knows nothing of the mover and says what it
// found only in what it returns; the mover guards the journal while it asks.

#include "sorting/fileops.h"
#include "sorting/movejournal.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// What became of one journal entry in a move back.
struct BackOutcome {
  enum Kind {
    Untried,  // the move back did not come to it
    Back,     // its image is in the input folder; nothing of it stays
    Taken,    // nothing of it in the hot folder, its image not back
    Changed,  // a file at its place that is not the one the sort put there
    Stays,    // its file is in the hot folder and could not be moved
  };
  Kind kind = Untried;
  bool imageBack = false;  // the image is in the input folder now
  QString line;            // what the summary says of it; empty: nothing
  QString reason;          // why, in the words of its headline (no file named)
  QByteArray left;         // a file of it left in the hot folder
};

// What a move back came to, as its summary tells it.
struct BackSummary {
  // What a headline tells of its images.
  enum Headline { Stay, BackWithNote, Gone, Unnamed, ChangedThere };
  QStringList headlines;  // one per reason, with how many images it holds
  QStringList lines;      // per file, what did not come back whole; empty: everything is back
  int back = 0;       // images in the input folder
  int out = 0;        // images still in the hot folder
  int changed = 0;    // of those, images whose file was changed there (never taken back)
  QByteArray hot, input;
  // Files at places the sort meant to fill that someone else put there (their
  // images never left the input folder): left alone, said apart from the
  // rest, and no reason to call the move back short.
  QStringList foreign;
};

// What a move back came to for the images of its journal, by their names in
// the input folder: whoever shows them follows this, not the disk.
struct MoveBackResult {
  QSet<QByteArray> back;  // in the input folder again
  QSet<QByteArray> out;   // not there: still in the hot folder, or gone from it
};
// The images of entries after a move back; outcomes are per entry (those
// past its end untried).
MoveBackResult MoveBackResultOf(const std::vector<JournalEntry>& entries, const std::vector<BackOutcome>& outcomes);
// The entries whose file was changed in the hot folder after the sort and
// whose image is not back: no move back ever takes them.
std::vector<size_t> ChangedInHot(const std::vector<JournalEntry>& entries, const std::vector<BackOutcome>& outcomes);

// A journal read from the disk, looked at before anything is moved back.
struct LoadedExamination {
  std::vector<bool> settled;        // per entry: nothing of it is out
  std::vector<size_t> unrecorded;   // planned files at their places without a record
};

class EntryRestorer {
public:
  // The open input and hot folders of the journal; journalFiles are all its
  // hot-folder files (a marked name that is one of them is another entry's).
  EntryRestorer(FileOps& ops, const Dir& input, const Dir& hot, const QSet<QByteArray>& journalFiles)
      : mOps(ops), mInput(input), mHot(hot), mJournalFiles(journalFiles) {}

  // Moves entry e back (marking it restored when its image is home).
  BackOutcome Restore(JournalEntry& e);
  // Nothing of entry e is left in the hot folder and its image is in the
  // input folder: a move back has nothing to do for it.
  bool Settled(const JournalEntry& e);
  // The planned file lies at its place (or marked by the hot folder's program).
  bool PlannedFileThere(const PlanItem& p);
  // Which entries of a journal read from the disk need no move back (a kill
  // before their files moved), and which planned files lie at their places
  // without a record (the journal lost them; they are the sort's all the same).
  // Only planned files marked in mayBeUnrecorded are looked for.
  LoadedExamination Examine(const std::vector<JournalEntry>& entries, const std::vector<PlanItem>& plan,
                            const std::vector<bool>& mayBeUnrecorded);
  // Removes the folders the sort made that are empty now (innermost first),
  // and the temporary files of copies cut short in the galleries.
  void RemoveMadeFolders(const std::vector<QList<QByteArray>>& folders, QSet<QList<QByteArray>> galleries);
  // Settles the entries whose image came home through another of its files
  // and gathers what the summary says; outcomes are per entry of journal.
  BackSummary Summarise(MoveJournal& journal, std::vector<BackOutcome>& outcomes);

private:
  // Where a journal file lies now: its own name, or the same name marked
  // "ok_" (tried first) or "mp_" by the hot folder's program, taken only when
  // it is still this entry's own (and, marked, no other entry's file). err
  // is 0 when it was found (info then describes it), else ENOENT. foreign is
  // set when a file of another size or time lies under the entry's own name.
  QByteArray AdjustHotfolderSrc(const Dir& dir, const JournalEntry& e, FileOps::Info& info, int& err, bool& foreign);
  // Planned files that no entry names, still at their places after a move
  // back (a journal that lost records): summary lines.
  // Those whose image is in the input folder are no file of the sort's:
  // their lines go to foreign.
  QStringList UnnamedLeft(const MoveJournal& journal, const QSet<QByteArray>& named, QStringList& foreign);
  // Something lies in the input folder under the name of a planned file's
  // image (or cannot be looked at): the image never left, so a file at its
  // planned place is someone else's.
  bool ImageInInput(const PlanItem& p);
  // The headline of a reason that n images (files for Unnamed) share.
  static QString Headline(BackSummary::Headline kind, int n, const QString& reason);

  FileOps& mOps;
  const Dir& mInput;
  const Dir& mHot;
  const QSet<QByteArray>& mJournalFiles;
};

// "27 images (40 files with their copies)", or "1 image".
QString ImagesText(int images, int files);
// The entries not yet settled, images and other files (card PDFs, lists)
// counted apart: "2 images (4 files with their copies) and 1 other file".
QString ImagesAndOthersText(const std::vector<JournalEntry>& entries);
// Whether the open input and hot folders of a move back are the ones the sort used.
struct SortsFolders {
  enum Verdict {
    Same,        // both are (perhaps mounted anew under other numbers)
    NotMounted,  // an empty folder stands there: a share or card not mounted leaves its mount point
    Replaced,    // another folder of the same name stands there (a copy, a folder made anew)
    Doubtful,    // numbered anew with nothing of the sort's to know it by: the photographer decides
  };
  Verdict verdict = Same;
  QByteArray folder;  // the journal's folder the verdict is about; empty for Same
};
SortsFolders CheckSortsFolders(FileOps& ops, const Dir& input, const Dir& hot, const MoveJournal& journal);
// Whether the place of name in dir counts as held before a sort: a file lies
// there under its own name or a name the hot folder's program gives it
// ("ok_", "mp_"), or that cannot be told.
bool PlaceHeld(FileOps& ops, const Dir& dir, const QByteArray& name);
// Which folder dir is.
FolderId IdOf(FileOps& ops, const Dir& dir);
// The refusal when the journal's lock cannot be taken.
QString JournalLockMessage(const QString& journalFile, int err);
// What is said of a journal read at start that was not read whole; empty
// when there is nothing to say.
QString JournalLoadMessage(const MoveJournal::LoadResult& r, const QString& journalFile);
