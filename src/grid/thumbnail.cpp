/*
 * Makes, copies and empties grid records, and turns a list of them into the SortRecords a sort
 * works on. The functions SortRecordsFrom returns read the list only when called, so they see its
 * records as they stand then.
 */
#include "grid/thumbnail.h"

Thumbnail::Thumbnail(int32_t width, int32_t height) : Width(width), Height(height) {
  ClearQrCodeData();
}

std::shared_ptr<Thumbnail> Thumbnail::Clone() const {
  auto t = std::make_shared<Thumbnail>(*this);
  t->Selected = false;
  // A deep copy: QImage copies would otherwise share pixels until written.
  t->mPic = mPic.copy();
  return t;
}

// mCardUnread is kept, so a card flagged unread counts as unread again once its code is gone.
void Thumbnail::ClearQrCodeData() {
  mQrKnown = CodeUnchecked;
  mQrCode.clear();
  mCustLastName.clear();
  mCustNo.clear();
  mGalNo.clear();
  mGalPassword.clear();
}

namespace {
template <class Ptr>
std::function<std::vector<SortRecord>()> RecordsOf(const std::vector<Ptr>* thumbs) {
  // Captures the pointer, not the list: the list must outlive the returned function.
  return [thumbs] {
    std::vector<SortRecord> records;
    if (!thumbs) return records;
    records.reserve(thumbs->size());
    for (const Ptr& t : *thumbs)
      records.push_back({t->mFname, t->mQrCode, t->mQrKnown == CodeKnown, t->mCustNo, t->mCustLastName, t->mGalNo,
                         t->mGalPassword, t->IsUnreadCard(), t->mCardAway, t->IsUnreadableCard(),
                         t->mAfterSorted});
    return records;
  };
}
}  // namespace

std::function<std::vector<SortRecord>()> SortRecordsFrom(const std::vector<ConstThumbnailPtr>* thumbs) {
  return RecordsOf(thumbs);
}

std::function<std::vector<SortRecord>()> SortRecordsFrom(const std::vector<ThumbnailPtr>* thumbs) {
  return RecordsOf(thumbs);
}
