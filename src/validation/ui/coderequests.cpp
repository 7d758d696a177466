#include "validation/ui/coderequests.h"

#include "server/galleryclient.h"
#include "validation/qrcodehdl.h"
#include "validation/ui/waitrpcwin.h"

WaitOutcome FetchCodeRecords(QrCodeHdl& hdl, const QStringList& codes, QWidget* parent) {
  std::vector<CustRecPtr> custs = hdl.CustRecs();
  std::vector<GalRecPtr> gals = hdl.GalRecs();
  hdl.Init(true);
  GalleryClient client;
  bool gaveUp = false;
  const bool done = RunUnderWaitWin(
      [&](const WaitEnd& end) {
        client.CodesData(codes, [&hdl, end](const ServerResult<CustGalReply>& r) {
          if (!r) {
            end(false, r.error().Text());
            return;
          }
          hdl.AppendFromReply(r.value());
          end(true, QString());
        });
      },
      [&] {
        gaveUp = true;
        client.Cancel();
      },
      parent);
  if (!gaveUp) return done ? WaitOutcome::Done : WaitOutcome::Failed;
  hdl.SetRecords(std::move(custs), std::move(gals));
  return WaitOutcome::GivenUp;
}

QString CreateGallery(QrCodeHdl& hdl, const NewGallery& gallery, QWidget* parent) {
  GalleryClient client;
  QString code;
  RunUnderWaitWin(
      [&](const WaitEnd& end) {
        client.CreateGal(gallery, [&hdl, &code, end](const ServerResult<CustGalReply>& r) {
          if (!r) {
            end(false, r.error().Text());
            return;
          }
          // The records held stay: the new gallery joins them, and its code is kept.
          hdl.SetKeepLastPassword(true);
          hdl.AppendFromReply(r.value());
          hdl.SetKeepLastPassword(false);
          code = hdl.LastCreatedPassword();
          end(true, QString());
        });
      },
      [&client] { client.Cancel(); }, parent);
  return code;
}
