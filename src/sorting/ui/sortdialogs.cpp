#include "sorting/ui/sortdialogs.h"

#include "base/filenames.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/seams.h"
#include "imaging/jobview.h"
#include "sorting/thumbnailmoverwords.h"

#include <QStringList>

namespace W = ThumbnailMoverWords;

namespace {

// The images of the new sort that stay because their card may be among those out.
QString AwayPhrase(int away) {
  return away > 0 ? QLatin1Char(' ') + Counted(away, W::LEAVE_AWAY_ONE(), W::LEAVE_AWAY_MANY()) : QString();
}

}  // namespace

QString SortDialogs::ChooseHotfolder(const QString& startDir, const QString& suggestedName) {
  return Seams::ui().chooseFolderWith(nullptr, GeneralWords::TITLE_SELECT_DIR(), W::TXT_SELECT_OUT_DIR(), startDir,
                                      suggestedName, GeneralWords::SELECT_BTN());
}

bool SortDialogs::LeavePendingAndSort(const PendingSortFacts& f) {
  const QString question =
      W::ASK_LEAVE_IN_HOT().arg(f.imagesOut).arg(FileNames::Display(f.hot), f.started, FileNames::Display(f.input)) +
      AwayPhrase(f.away);
  return Seams::ui().askChoice(question, QString(), W::LEAVE_AND_SORT(), W::CANCEL(), /*cancelIsDefault=*/true);
}

bool SortDialogs::GiveUpSortedAndSort(const SortedStillThereFacts& f) {
  QStringList lines;
  for (auto it = f.perFolder.cbegin(); it != f.perFolder.cend(); ++it)
    lines << W::SORTED_FOLDER_LINE().arg(FileNames::Display(it.key()), ImagesText(*it, *it));
  const QString question = W::ASK_GIVE_UP_SORTED()
                               .arg(ImagesText(f.images, f.images))
                               .arg(FileNames::Display(f.hot), f.started, FileNames::Display(f.input)) +
                           AwayPhrase(f.away);
  return Seams::ui().askDetails(question, lines.join(QLatin1Char('\n')), W::LEAVE_AND_SORT(), W::CANCEL(),
                                /*cancelIsDefault=*/true);
}

bool SortDialogs::TakeOverJournal(const UnsignedJournalFacts& f) {
  // No signature of ours says whose it is: the photographer, who knows the
  // folders, decides. Cancel keeps it aside, untouched, and moves nothing.
  const QString question = (f.foreign ? W::ASK_FOREIGN_JOURNAL() : W::ASK_EARLIER_JOURNAL())
                               .arg(FileNames::Display(f.input), FileNames::Display(f.hot),
                                    ImagesAndOthersText(f.entries));
  return Seams::ui().askChoice(question, QString(), W::TAKE_OVER(), W::SET_ASIDE(), /*cancelIsDefault=*/true);
}

bool SortDialogs::MoveBackHere(const QByteArray& folder) {
  return Seams::ui().askChoice(W::ASK_FOLDER_MOUNTED_ANEW().arg(FileNames::Display(folder)), QString(),
                               W::MOVE_BACK_HERE(), W::CANCEL(), /*cancelIsDefault=*/true);
}

bool SortDialogs::LeaveChanged(const BackSummary& s, int changedImages) {
  // The summary itself asks: the answer decides what the journal keeps.
  return Seams::ui().askDetails(MoveBackMessage(s), MoveBackDetails(s),
                                changedImages == 1 ? W::LEAVE_IT_IN_HOT() : W::LEAVE_THEM_IN_HOT(),
                                W::KEEP_WAY_BACK(), /*cancelIsDefault=*/true);
}

void SortDialogs::Busy() { Seams::ui().beep(); }

void SortDialogs::Tell(const QString& text, bool note) {
  JobViews::Tell(text, note ? JobViews::Box::Note : JobViews::Box::Error);
}

void SortDialogs::Sorted(const SortOutcome& o) {
  if (!o.error.isEmpty()) {
    Tell(o.error);
    return;
  }
  if (o.end != SortOutcome::Done) return;
  if (const QString note = StayedNote(o); !note.isEmpty()) Tell(note, /*note=*/true);
}

void SortDialogs::MovedBack(const MoveBackReport& r) {
  // A cancel shows nothing but a journal that cannot go; a summary told as
  // the question of changed files is not told again.
  if (!r.stopped && !r.asked) {
    const QString msg = MoveBackMessage(r.summary);
    const QString details = MoveBackDetails(r.summary);
    const bool allBack = r.summary.lines.isEmpty();
    // The files go into a scrolling list under the headlines, so that the
    // box fits on the screen however many there are.
    if (details.isEmpty())
      Tell(msg, /*note=*/allBack);
    else
      Seams::ui().detailsBox(msg, details, !allBack);
  }
  if (!r.notRemoved.isEmpty()) Tell(r.notRemoved);
}

void SortDialogs::InstallAsSortSide() {
  static SortDialogs dialogs;
  SortSides::Install(&dialogs);
}

QString StayedNote(const SortOutcome& o) {
  const int stayed = o.Stayed();
  if (stayed == 0) return {};
  QString note = Counted(stayed, W::STAYED_ONE(), W::STAYED_MANY()).arg(FileNames::Display(o.input));
  if (o.stayUnread > 0)
    note += QLatin1Char('\n') + Counted(o.stayUnread, W::STAYED_UNREAD_ONE(),
                                        o.unreadCards == 1 ? W::STAYED_UNREAD_MANY_ONE_CARD()
                                                           : W::STAYED_UNREAD_MANY());
  if (o.stayUnreadable > 0)
    note += QLatin1Char('\n') + Counted(o.stayUnreadable, W::STAYED_UNREADABLE_ONE(), W::STAYED_UNREADABLE_MANY());
  if (o.stayAway > 0) note += QLatin1Char('\n') + Counted(o.stayAway, W::STAYED_AWAY_ONE(), W::STAYED_AWAY_MANY());
  // The advice names only what held images back here.
  const QString how = o.stayAway == 0 ? W::STAYED_HOW_UNREAD() : o.stayUnread == 0 ? W::STAYED_HOW_AWAY() : W::STAYED_HOW();
  return note + DEOL() + how;
}

QString MoveBackMessage(const BackSummary& s) {
  QString msg = W::TXT_IMAGES_BACK().arg(s.back);
  const qsizetype others = s.foreign.size();
  const QString foreign =
      others == 0 ? QString() : DEOL() + (others == 1 ? W::FOREIGN_ONE() : W::FOREIGN_MANY().arg(others));
  if (s.lines.isEmpty())
    return msg + DEOL() + QStringLiteral(" (") + FileNames::Display(s.input) + QStringLiteral(")") + foreign;
  msg += QLatin1Char('\n') + W::ERR_NOT_ALL_MOVED_BACK() + DEOL() + s.headlines.join(QLatin1Char('\n')) + foreign;
  // A changed file comes back no sooner for trying again: it is offered to be left instead.
  if (const int retry = s.out - s.changed; retry > 0)
    msg += DEOL() + W::TXT_RETRY_LATER().arg(retry).arg(FileNames::Display(s.hot));
  if (s.changed > 0)
    msg += DEOL() + (s.changed == 1 ? W::LEAVE_CHANGED_ONE() : W::LEAVE_CHANGED_MANY().arg(s.changed));
  return msg;
}

QString MoveBackDetails(const BackSummary& s) { return (s.lines + s.foreign).join(QLatin1Char('\n')); }
