/*
 * Copies the validation fields of grid records into CodeFacts, has a QrCodeHdl qualify the copy
 * and writes the result back. Reading and qualifying leave the record untouched; WriteFacts alone
 * changes it, so a caller can qualify first and let the grid model do the writing. The list forms
 * keep the order of the records, so entry i belongs to row i.
 */
#include "grid/thumbfacts.h"

#include "base/generalwords.h"
#include "grid/thumbnailhdl.h"
#include "validation/qrcodehdl.h"
#include "validation/ui/editinsertwindow.h"

CodeFacts FactsOf(const Thumbnail& t) {
  CodeFacts f;
  f.caption = t.Caption;
  f.code = t.mQrCode;
  f.unreadCard = t.IsUnreadCard();
  f.known = t.mQrKnown;
  f.custNo = t.mCustNo;
  f.custLastName = t.mCustLastName;
  f.galNo = t.mGalNo;
  f.galPassword = t.mGalPassword;
  return f;
}

namespace {
// Dereferences each pointer unchecked, so the list must hold no null.
template <class Ptr, class Fn>
std::vector<CodeFacts> EachFacts(const std::vector<Ptr>& thumbs, Fn&& fn) {
  std::vector<CodeFacts> facts;
  facts.reserve(thumbs.size());
  for (const Ptr& t : thumbs) facts.push_back(fn(*t));
  return facts;
}
}  // namespace

std::vector<CodeFacts> FactsOf(const std::vector<ConstThumbnailPtr>& thumbs) {
  return EachFacts(thumbs, [](const Thumbnail& t) { return FactsOf(t); });
}

std::vector<CodeFacts> FactsOf(const std::vector<ThumbnailPtr>& thumbs) {
  return EachFacts(thumbs, [](const Thumbnail& t) { return FactsOf(t); });
}

CodeFacts QualifiedFacts(const QrCodeHdl& hdl, const Thumbnail& t) { return hdl.Qualify(FactsOf(t)); }

std::vector<CodeFacts> QualifiedFacts(const QrCodeHdl& hdl, const std::vector<ConstThumbnailPtr>& thumbs) {
  return EachFacts(thumbs, [&hdl](const Thumbnail& t) { return QualifiedFacts(hdl, t); });
}

void QualifyThumbnail(const QrCodeHdl& hdl, Thumbnail& t) { WriteFacts(t, QualifiedFacts(hdl, t)); }

void WriteFacts(Thumbnail& t, const CodeFacts& f) {
  // The unread state needs no writing: IsUnreadCard turns false by itself once mQrCode is filled.
  t.mQrCode = f.code;
  t.mQrKnown = f.known;
  t.mCustNo = f.custNo;
  t.mCustLastName = f.custLastName;
  t.mGalNo = f.galNo;
  t.mGalPassword = f.galPassword;
}

void BuildHeadline(QrCodeHdl& hdl, const ConstThumbnailPtr& t, bool continuing, QString& headline, QColor& colour) {
  if (!t) {
    hdl.BuildHeadline(nullptr, continuing, headline, colour);
    return;
  }
  const CodeFacts f = FactsOf(*t);
  hdl.BuildHeadline(&f, continuing, headline, colour);
  // Whether the image that can't be read is a card at all is not known.
  if (t->IsUnreadableCard()) headline = GeneralWords::IMAGE_NOT_READ();
}

EditSubject EditSubjectOf(ThumbnailHdl* hdl) {
  if (!hdl) return {};
  // The report is built when the function is called, from the grid's records at that time; hdl is
  // held as a raw pointer and must outlive it.
  return {hdl->GetSelectedQR(), [hdl] { return hdl->BuildValidationReport(); }, hdl->QrHandler().get()};
}
