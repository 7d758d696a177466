#include "sorting/sortplan.h"

#include "base/numbers.h"
#include "base/sametext.h"
#include "base/utilfuncs.h"
#include "base/filenames.h"

#include <QFile>
#include <QSet>

namespace {

const QString kUnknown = QStringLiteral("unknown");

QString Folded(const QString& s) { return s.toCaseFolded(); }
// One safe component of a path: separators, NUL and control characters
// become "_"; an empty result, "." and ".." and names over 255 bytes give "".
QString SafeFolderName(const QString& s) {
  QString out = s;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u == u'/' || u == u'\\' || u < 0x20 || (u >= 0x7F && u < 0xA0)) c = QLatin1Char('_');
  }
  if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) return {};
  if (QFile::encodeName(out).size() > 255) return {};
  return out;
}

// A customer or gallery number as the server gives it: a decimal integer,
// written anew from its value; empty when the text is not one.
QString DecimalNumber(const QString& s) {
  const auto v = WholeTextInteger(s);
  return v ? QString::number(*v) : QString();
}
}  // namespace

void GalTable::Set(const QString& key, GalFoldNam value) {
  const QString k = Folded(key);
  auto it = mIndex.constFind(k);
  if (it != mIndex.constEnd()) {
    mEntries[size_t(*it)] = {key, std::move(value)};
    return;
  }
  mIndex.insert(k, int(mEntries.size()));
  mEntries.emplace_back(key, std::move(value));
}

int GalTable::IndexOf(const QString& key) const { return mIndex.value(Folded(key), -1); }

GalFoldNam* GalTable::Find(const QString& key) {
  const int i = IndexOf(key);
  return i < 0 ? nullptr : &At(i);
}

const GalFoldNam* GalTable::Find(const QString& key) const {
  const int i = IndexOf(key);
  return i < 0 ? nullptr : &At(i);
}

// ---------------------------------------------------------------- job

namespace {

// Customer folder name by customer number, from the known codes.
void CustomerFolderNames(const std::vector<SortRecord>& records, SortPlan& plan) {
  for (const SortRecord& t : records) {
    if (t.code.isEmpty() || !t.known) continue;
    const QString no = DecimalNumber(t.custNo);
    const QString name = no.isEmpty() ? QString() : SafeFolderName(PurifyName(t.custLastName) + '-' + no);
    if (name.isEmpty()) {
      plan.badFolderNames << PurifyName(t.custLastName) + '-' + t.custNo;
      continue;
    }
    plan.customerFolders.insert(no, name);
  }
}

// The gallery folders by code, plus "unknown".
void GalleryFolderNames(const std::vector<SortRecord>& records, SortPlan& plan) {
  for (const SortRecord& t : records) {
    if (t.code.isEmpty()) continue;
    GalFoldNam g;
    QString raw;
    if (t.known) {
      const QString custNo = DecimalNumber(t.custNo);
      if (custNo.isEmpty()) continue;  // refused with the customer folder
      if (!t.galNo.isEmpty()) {
        const QString galNo = DecimalNumber(t.galNo);
        if (galNo.isEmpty()) {
          const QString parent = plan.customerFolders.value(custNo);
          plan.badFolderNames << (parent.isEmpty() ? QString() : parent + '/') + QStringLiteral("g") + t.galNo + '-' +
                                     (t.galPassword.isEmpty() ? QStringLiteral("group-") : QString()) + t.code;
          continue;
        }
        raw = QStringLiteral("g") + galNo + '-';
      }
      if (t.galPassword.isEmpty()) raw += QStringLiteral("group-");
      raw += t.code;
      g.parentFolderName = plan.customerFolders.value(custNo);
    } else {
      raw = t.code;
    }
    g.galleryFolderName = SafeFolderName(raw);
    if (g.galleryFolderName.isEmpty()) {
      plan.badFolderNames << (g.parentFolderName.isEmpty() ? QString() : g.parentFolderName + '/') + raw;
      continue;
    }
    plan.galleries.Set(t.code, std::move(g));
  }
  GalFoldNam unknown;
  unknown.galleryFolderName = kUnknown;
  plan.galleries.Set(kUnknown, std::move(unknown));
}

// Fills the file lists of the gallery folders by the run-of-cards rule.
void FileNames2Galleries(const std::vector<SortRecord>& records, bool qrToo, SortPlan& plan) {
  // Names already listed, per entry (names compare exactly: Linux keeps
  // "IMG_1.JPG" and "img_1.jpg" apart).
  std::vector<QSet<QByteArray>> listed(size_t(plan.galleries.Count()));
  auto add = [&](int i, const QByteArray& raw) {
    if (listed[size_t(i)].contains(raw)) return;
    listed[size_t(i)].insert(raw);
    GalFoldNam& g = plan.galleries.At(i);
    g.fileNames << FileNames::Display(raw);
    g.fileBytes.push_back(raw);
  };
  const int unknown = plan.galleries.IndexOf(kUnknown);
  const std::vector<StayReason> stays = StayingRecords(records);

  QStringList current{kUnknown};
  bool previousWasCard = false;
  for (size_t k = 0; k < records.size(); ++k) {
    const SortRecord& t = records[k];
    const bool card = !t.code.isEmpty();
    if (stays[k] != StayReason::None) {
      // Whose it is cannot be told: filed under the card before, it would
      // reach another customer's gallery.
      (stays[k] == StayReason::CardUnread  ? plan.stayUnread
       : stays[k] == StayReason::Unreadable ? plan.stayUnreadable
                                            : plan.stayAway) += 1;
      if (stays[k] == StayReason::CardUnread && t.cardUnread) ++plan.unreadCards;
      current.clear();
      previousWasCard = false;
      continue;
    }
    if (card) {
      // Cards with images of an earlier sort between them in the folder were
      // not photographed one after the other: the cards that stayed when
      // their photos went out must not gather the next child's photos.
      if (previousWasCard && !t.afterSorted)
        current << t.code;
      else
        current = QStringList{t.code};
    }
    for (const QString& code : current) {
      if (const int i = plan.galleries.IndexOf(code); i >= 0) {
        if (!card || (qrToo && SameText(t.code, code))) add(i, t.file);
      } else if (unknown >= 0) {
        add(unknown, t.file);
      }
    }
    previousWasCard = card;
  }
}

}  // namespace

std::vector<StayReason> StayingRecords(const std::vector<SortRecord>& records) {
  std::vector<StayReason> out(records.size(), StayReason::None);
  StayReason run = StayReason::None;
  for (size_t k = 0; k < records.size(); ++k) {
    const SortRecord& t = records[k];
    if (!t.code.isEmpty())
      run = StayReason::None;  // a read card begins a run of its own
    else if (t.cardUnread)
      run = t.unreadable ? StayReason::Unreadable : StayReason::CardUnread;
    else if (t.cardAway && run == StayReason::None)
      run = StayReason::CardAway;
    out[k] = run;
  }
  return out;
}

SortPlan MakeSortPlan(const std::vector<SortRecord>& records, bool qrToo) {
  SortPlan plan;
  CustomerFolderNames(records, plan);
  GalleryFolderNames(records, plan);
  FileNames2Galleries(records, qrToo, plan);
  return plan;
}
