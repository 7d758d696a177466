#include "grid/thumbnail.h"

Thumbnail::Thumbnail(int32_t width, int32_t height) : Width(width), Height(height) {
  ClearQrCodeData();
}

std::shared_ptr<Thumbnail> Thumbnail::Clone() const {
  auto t = std::make_shared<Thumbnail>(Width, Height);
  t->Caption = Caption;
  t->Left = Left;
  t->Top = Top;
  t->mFname = mFname;
  t->Selected = false;
  // A deep copy: QImage copies would otherwise share pixels until written.
  if (!mPic.isNull()) t->mPic = mPic.copy();
  t->mQrCode = mQrCode;
  t->mQrKnown = mQrKnown;
  t->mCustLastName = mCustLastName;
  t->mCustNo = mCustNo;
  t->mGalNo = mGalNo;
  t->mGalPassword = mGalPassword;
  return t;
}

void Thumbnail::ClearQrCodeData() {
  mQrKnown = CodeUnchecked;
  mQrCode.clear();
  mCustLastName.clear();
  mCustNo.clear();
  mGalNo.clear();
  mGalPassword.clear();
}
