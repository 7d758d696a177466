/*
 * Runs the two server requests under the wait window and feeds their replies into the handler.
 * Fetching replaces the handler's records, while creating a gallery adds to them and reports the
 * new code.
 */
#include "validation/ui/coderequests.h"

#include "validation/qrcodehdl.h"

WaitOutcome FetchCodeRecords(QrCodeHdl& hdl, const QStringList& codes, QWidget* parent) {
  // Copied before Init(true) empties the lists; these copies are what a given-up request puts
  // back.
  std::vector<CustRecPtr> custs = hdl.CustRecs();
  std::vector<GalRecPtr> gals = hdl.GalRecs();
  hdl.Init(true);
  const WaitOutcome outcome = CallUnderWaitWin<CustGalReply>(
      [&codes](GalleryClient& client, GalleryClient::Done<CustGalReply> done) {
        client.CodesData(codes, std::move(done));
      },
      [&hdl](const CustGalReply& reply) {
        hdl.AppendFromReply(reply);
        return QString();
      },
      parent);
  if (outcome == WaitOutcome::GivenUp) hdl.SetRecords(std::move(custs), std::move(gals));
  return outcome;
}

QString CreateGallery(QrCodeHdl& hdl, const NewGallery& gallery, QWidget* parent) {
  QString code;
  (void)CallUnderWaitWin<CustGalReply>(
      [&gallery](GalleryClient& client, GalleryClient::Done<CustGalReply> done) {
        client.CreateGal(gallery, std::move(done));
      },
      [&hdl, &code](const CustGalReply& reply) {
        // The records held stay: the new gallery joins them, and its code is kept.
        hdl.SetKeepLastPassword(true);
        hdl.AppendFromReply(reply);
        // Switched off at once so that later replies do not record a password; the one just kept
        // stays readable until the next reply.
        hdl.SetKeepLastPassword(false);
        code = hdl.LastCreatedPassword();
        return QString();
      },
      parent);
  return code;
}
