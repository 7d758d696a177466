/*
 * Keeps customer and gallery lists free of repeated ids through one shared template, and reads
 * numbers out of reply texts.
 */
#include "server/custrec.h"

#include "base/numbers.h"
#include "base/utilfuncs.h"

namespace {
template <typename Rec>
void AppendUnlessPresent(std::vector<std::shared_ptr<Rec>>& list, const std::shared_ptr<Rec>& rec) {
  if (!rec) return;
  // The first record with an id wins; a later one is dropped, not merged. A null record is
  // ignored.
  for (const auto& r : list)
    if (r && r->id == rec->id) return;
  list.push_back(rec);
}
}  // namespace

void CustRec::AppendIfNotExists(std::vector<std::shared_ptr<CustRec>>& list,
                                const std::shared_ptr<CustRec>& rec) {
  AppendUnlessPresent(list, rec);
}

void GalRec::AppendIfNotExists(std::vector<std::shared_ptr<GalRec>>& list,
                               const std::shared_ptr<GalRec>& rec) {
  AppendUnlessPresent(list, rec);
}

int64_t ReplyNumber(const QString& text) { return ValInt64(text); }
