/*
 * Checks what the client sends to and reads from the gallery server: the text of a form, the
 * charset chosen for a response and the decoding that follows from it, and the address and timeout
 * taken from the preferences. Most tests call the functions directly. One runs a whole Connect
 * against a FakeGalleryServer and reads the outcome from an attached recorder.
 */
#include "server/gvasynccomm.h"
#include "server/httprequest.h"

#include "support/fakegalleryserver.h"
#include "support/fakegalleryserver_recorder.h"

#include <QUrl>

#include <gtest/gtest.h>

// Values are encoded byte by byte from UTF-8, so € becomes %E2%82%AC, and a space becomes %20 and
// not a plus. A key goes out raw, as "a+b" shows, so it must not contain a separator. An empty
// value keeps its equals sign.
TEST(HttpForm, KeysGoOutAsTheyAreAndValuesPercentEncoded) {
  const struct {
    QList<QPair<QString, QString>> fields;
    QString text;
  } cases[] = {
      {{{"code1", "123"}, {"code2", "ab+/cd=="}}, "code1=123&code2=ab%2B%2Fcd%3D%3D"},
      {{{"code1", "a&b=c"}, {"code2", "x y%z"}}, "code1=a%26b%3Dc&code2=x%20y%25z"},
      {{{"key", "Müller €"}}, "key=M%C3%BCller%20%E2%82%AC"},
      {{{"a+b", "1"}}, "a+b=1"},
      {{{"code1", ""}, {"code2", "Zm9v"}}, "code1=&code2=Zm9v"},
      {{}, ""},
  };
  for (const auto& tc : cases) {
    Dict form;
    for (const auto& f : tc.fields) form.set(f.first, f.second);
    EXPECT_EQ(HTTPRequest::FormDataToText(form), tc.text);
  }
}

TEST(HttpCharset, TheSecondPartOfTheContentTypeNamesTheCharset) {
  // The bytes 0x80 and 0xE9 are not valid UTF-8 here but mean € and é in Windows-1252, so a
  // wrongly chosen decoding shows.
  const QByteArray body = "\x80 caf\xe9 ok";
  const QByteArray asUtf8Lossy = QString::fromUtf8(body).toUtf8();
  const QByteArray asCp1252 = QString::fromUtf8("€ café ok").toUtf8();
  const QByteArray asAscii = QString::fromUtf8("\xEF\xBF\xBD caf\xEF\xBF\xBD ok").toUtf8();
  // The second part counts whatever its name is: "boundary=x" gives the charset x. Only the
  // spelling iso8859-1 is decoded, as Windows-1252; iso-8859-1 and unknown names pass the bytes on
  // unchanged. Without a value, text types fall back to utf-8 and others to binary.
  const struct {
    const char* header;
    bool present;
    const char* charset;
    QByteArray handedOn;
  } cases[] = {
      {"text/html", true, "utf-8", asUtf8Lossy},
      {"TEXT/XML; charset=ISO8859-1", true, "iso8859-1", asCp1252},
      {"text/plain; charset=iso-8859-1", true, "iso-8859-1", body},
      {"text/plain;charset = ascii ", true, "ascii", asAscii},
      {"text/html; boundary=x; charset=ascii", true, "x", body},
      {"text/html; charset", true, "utf-8", asUtf8Lossy},
      {"application/xml", true, "binary", body},
      {"", false, "binary", body},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.header);
    const QString charset = HTTPRequest::AnalyseContentType(QByteArray(tc.header), tc.present);
    EXPECT_EQ(charset, QString::fromLatin1(tc.charset));
    EXPECT_EQ(HTTPRequest::DecodeBody(charset, body), tc.handedOn);
  }
}

TEST(HttpCharset, AnErrorPageReachesTheRequesterDecodedByItsCharset) {
  FakeGalleryServer server;
  ASSERT_TRUE(server.start());
  DictPtr prefs = Dict::create();
  server.fillPrefs(prefs);
  GvAsyncComm comm;
  auto cb = AttachRecorder(comm, prefs);
  // The fault must be in place before Connect sends its request. Byte 0x96 is a dash only in
  // Windows-1252, so the detail proves which table was used.
  server.injectFault(FakeFault::httpStatus(404, "Seite \x96 nicht gefunden",
                                           "text/html; charset=iso8859-1"));
  comm.Connect();
  ASSERT_TRUE(cb->waitForOutcomes(1));
  EXPECT_EQ(cb->last().code, 404);
  EXPECT_EQ(cb->last().detail, QString::fromUtf8("Seite – nicht gefunden"));
}

TEST(GvAddress, HttpIsPutInFrontOnlyOfAnAddressWithoutScheme) {
  const struct {
    const char* address;
    const char* url;
  } cases[] = {
      {"gallery.example.com", "http://gallery.example.com/start/fw.php/kelt_comm/connect"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080/start/fw.php/kelt_comm/connect"},
      {"myhttpsgallery.com", "http://myhttpsgallery.com/start/fw.php/kelt_comm/connect"},
      {"http://gallery.example.com", "http://gallery.example.com/start/fw.php/kelt_comm/connect"},
      {"HTTPS://Gallery.example.com/fotos", "HTTPS://Gallery.example.com/fotos/start/fw.php/kelt_comm/connect"},
      {"https://gallery.example.com", "https://gallery.example.com/start/fw.php/kelt_comm/connect"},
  };
  for (const auto& tc : cases) {
    DictPtr prefs = Dict::create();
    prefs->set("galvora_url", tc.address);
    GvAsyncComm comm;
    comm.SetParams(prefs);
    EXPECT_EQ(comm.UrlFor("connect"), QString::fromUtf8(tc.url));
  }
}

TEST(GvParams, TheTimeoutIsTheWholeNumberItsTextBeginsWith) {
  const struct {
    const char* text;
    int32_t seconds;
  } cases[] = {{"300", 300}, {"12s", 12}, {"7.9", 7}, {"abc", 0}, {"", 0}, {" 45", 45}};
  // One object serves all the cases, so each SetParams must replace the timeout before it. Text
  // without a leading number gives 0 and does not bring back the initial 300.
  GvAsyncComm comm;
  EXPECT_EQ(comm.Timeout(), 300);
  EXPECT_FALSE(comm.HasSession());
  EXPECT_EQ(comm.LastNonce(), 0);
  for (const auto& tc : cases) {
    DictPtr prefs = Dict::create();
    prefs->set("timeout", tc.text);
    comm.SetParams(prefs);
    EXPECT_EQ(comm.Timeout(), tc.seconds) << tc.text;
  }
}
