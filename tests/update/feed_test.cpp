// The feed's format, the walk over its items and the version comparison.

#include "update_fixture.h"

#include "update/updatefeed.h"
#include "update/updatehttpsocket.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

using namespace UpdTest;
using UpdateFeed::Offer;

namespace {

// Letters and punctuation merely separate the runs of digits, and the runs are compared in order.
TEST(VersionIsNewer, ComparesDigitRunsAsNumbersOfAnyLength) {
  struct Case {
    const char* current;
    const char* candidate;
    bool newer;
  };
  // In the first row 1 equals 1 and then 2 is less than 10, so 1.10 is newer, where a comparison
  // of texts would say the opposite. If all shared runs are equal, the version with more runs is
  // newer: 1.0.0 after 1.0. "2.1b3" and "2.1.3" both give 2, 1, 3 and are equal, while "abc" and
  // "def" give no run at all.
  const Case cases[] = {
      {"1.2", "1.10", true},
      {"1.10", "1.9", false},
      {"1.0", "1.0.0", true},
      {"1.0.0", "1.0", false},
      {"2.0", "2.0", false},
      {"", "1", true},
      {"1", "", false},
      {"abc", "def", false},
      {"2.1b3", "2.1.3", false},
      {"1.2-rc1", "1.2.2", true},
      {"1.02", "1.2", false},  // leading zeros do not count
      {"1.2", "1.010", true},
      // Runs far beyond 32 and 64 bits compare exactly instead of overflowing.
      {"1.4294967296", "1.4294967297", true},
      {"1.99999999999999999999", "1.100000000000000000000", true},
      {"1.100000000000000000000", "1.99999999999999999999", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateFeed::VersionIsNewer(QString::fromLatin1(c.current), QString::fromLatin1(c.candidate)), c.newer)
        << c.current << " -> " << c.candidate;
  }
}

// The host ends at the next slash or at the end of the text; without a double slash there is no
// host and the result is empty.
TEST(FindDomainName, TakesTheTextBetweenTheSlashesWithPortAndUser) {
  const QPair<QString, QString> cases[] = {
      {QStringLiteral("https://update.example.com/up/fennick/appcast.xml"), QStringLiteral("update.example.com")},
      {QStringLiteral("http://host:8080/up/fennick/appcast.xml"), QStringLiteral("host:8080")},
      {QStringLiteral("https://user@host"), QStringLiteral("user@host")},
      {QStringLiteral("update.example.com/up"), QString()},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(UpdaterEngine::findDomainName(url), host) << url.toStdString();
}

// Walks a feed text as the running version.
std::optional<Offer> WalkText(const QByteArray& xml, const QString& running, const QString& lang = QStringLiteral("?")) {
  // The tree belongs to this function and is freed on return, so the offer handed back must hold
  // its own texts and not point into the tree.
  const auto doc = UpdateFeed::Parse(xml);
  // An ASSERT cannot be used here, because it returns without a value.
  EXPECT_NE(doc, nullptr) << xml.toStdString();
  return UpdateFeed::Walk(doc.get(), running, lang);
}

TEST(FeedWalk, OffersTheFirstNewerItemInDocumentOrderAcrossChannels) {
  // The outer braces hold channels, the inner ones the items of a channel: this is one channel
  // with three items.
  const QByteArray ordered = FeedXml({{{.version = "1.4"}, {.version = "1.6"}, {.version = "1.7"}}});
  // Checked before the offer is read through the arrow on the next line.
  ASSERT_TRUE(WalkText(ordered, QStringLiteral("1.5")));
  EXPECT_EQ(WalkText(ordered, QStringLiteral("1.5"))->version, QStringLiteral("1.6"));

  // The first channel holds only older items, so the second one is tried.
  const QByteArray twoChannels = FeedXml({{{.version = "1.3"}}, {{.version = "1.8"}}});
  ASSERT_TRUE(WalkText(twoChannels, QStringLiteral("1.5")));
  EXPECT_EQ(WalkText(twoChannels, QStringLiteral("1.5"))->version, QStringLiteral("1.8"));

  // An item without an enclosure is passed over; one that is all there is ends silently.
  const QByteArray bare = FeedXml({{{.version = "2.0", .enclosure = false}, {.version = "1.9"}}});
  EXPECT_EQ(WalkText(bare, QStringLiteral("1.5"))->version, QStringLiteral("1.9"));
  EXPECT_FALSE(WalkText(FeedXml({{{.version = "2.0", .enclosure = false}}}), QStringLiteral("1.5")));
  EXPECT_FALSE(WalkText(FeedXml({{}}), QStringLiteral("1.5")));
}

TEST(FeedWalk, TheRunningVersionIsCurrentIgnoringCaseWhateverItsDisplayText) {
  // The display text "2.1 final" would count as newer than 2.0b. That nothing is offered shows
  // that the comparison uses the version and not the text shown.
  EXPECT_FALSE(WalkText(FeedXml({{{.version = "2.0B", .shortVersion = "2.1 final"}}}), QStringLiteral("2.0b")));
  // "2.0b" against "2.0c" holds the same numbers: not newer either.
  EXPECT_FALSE(WalkText(FeedXml({{{.version = "2.0c"}}}), QStringLiteral("2.0b")));
}

TEST(FeedWalk, CarriesTheEnclosureDataWithTheDisplayVersion) {
  const auto o = WalkText(FeedXml({{{.version = "1.6",
                                     .shortVersion = "1.6 beta",
                                     .url = "https://example.com/i.exe",
                                     .length = "1234",
                                     .md5 = "ABCDEF",
                                     .signature = "c2ln"}}}),
                          QStringLiteral("1.5"));
  ASSERT_TRUE(o);
  // The offer's version is the display text; the plain "1.6" serves for the comparison and is not
  // carried along.
  EXPECT_EQ(o->version, QStringLiteral("1.6 beta"));
  EXPECT_EQ(o->url, QStringLiteral("https://example.com/i.exe"));
  EXPECT_EQ(o->length, 1234);
  EXPECT_EQ(o->md5, QStringLiteral("ABCDEF"));
  EXPECT_EQ(o->signature, QStringLiteral("c2ln"));
}

// A bad length does not withhold the offer; the item is still found and carries 0. Leading digits
// are used, so "12kB" gives 12, while 99999999999 does not fit into 32 bits and becomes 0 rather
// than a cut-off number.
TEST(FeedWalk, ALengthThatIsMissingOrNoNumberOrTooLargeIsZero) {
  const QPair<QString, int> cases[] = {
      {QString(), 0}, {QStringLiteral("abc"), 0}, {QStringLiteral("12kB"), 12}, {QStringLiteral("99999999999"), 0}};
  for (const auto& [text, value] : cases) {
    const auto o = WalkText(FeedXml({{{.version = "1.6", .length = text}}}), QStringLiteral("1.5"));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->length, value) << text.toStdString();
  }
}

TEST(FeedWalk, ElementNamesMatchByLocalNameIgnoringCase) {
  // The prefixes ns and sparkle are not declared anywhere in this text, so the parser must accept
  // undeclared prefixes. ns:ITEM has to match as item once its prefix is dropped.
  const QByteArray xml =
      "<?xml version=\"1.0\"?><RSS><Channel><ns:ITEM><Enclosure sparkle:version=\"1.6\" urlWin32=\"u\"/>"
      "</ns:ITEM></Channel></RSS>";
  const auto o = WalkText(xml, QStringLiteral("1.5"));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->url, QStringLiteral("u"));
}

TEST(FindDescriptionURL, ChoosesTheFirstLinkWithoutOrInTheProgramsLanguage) {
  struct Case {
    const char* links;
    const char* lang;
    const char* chosen;
  };
  // With "?" as the language no marked link matches, so the German one is passed over for the
  // unmarked one after it, and a lone French one gives an empty address. Two links that both
  // qualify are decided by their order, and DE matches de.
  const Case cases[] = {
      {"<releaseNotesLink xml:lang=\"de\">https://x/de</releaseNotesLink>"
       "<releaseNotesLink>https://x/en</releaseNotesLink>",
       "?", "https://x/en"},
      {"<releaseNotesLink>https://x/1</releaseNotesLink><releaseNotesLink>https://x/2</releaseNotesLink>", "?",
       "https://x/1"},
      {"<releaseNotesLink xml:lang=\"DE\">https://x/de</releaseNotesLink>", "de", "https://x/de"},
      {"<releaseNotesLink xml:lang=\"fr\">https://x/fr</releaseNotesLink>", "?", ""},
      // A CDATA section is no plain text: the address reads as empty.
      {"<releaseNotesLink><![CDATA[https://x/cdata]]></releaseNotesLink>", "?", ""},
  };
  for (const Case& c : cases) {
    const auto o = WalkText(FeedXml({{{.version = "1.6", .notes = QString::fromLatin1(c.links)}}}),
                            QStringLiteral("1.5"), QString::fromLatin1(c.lang));
    // An item without a usable link is still offered, with an empty notes address.
    ASSERT_TRUE(o);
    EXPECT_EQ(o->notesURL, QString::fromLatin1(c.chosen)) << c.links;
  }
}

TEST(FeedParse, RefusesMalformedTextAndResolvesNoExternalEntity) {
  // An error page with its html element left open is refused as malformed.
  EXPECT_EQ(UpdateFeed::Parse("<html><body>Error 500</body>"), nullptr);
  EXPECT_EQ(UpdateFeed::Parse("not xml at all"), nullptr);

  // The entity points to a real, readable file; with a path that does not exist the test would
  // pass even if entities were resolved.
  QTemporaryDir dir;
  QFile secret(dir.filePath(QStringLiteral("secret.txt")));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("TOPSECRET");
  // Closed before parsing, so that the text is really in the file by then.
  secret.close();
  const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY ext SYSTEM \"file://" +
                         QFile::encodeName(secret.fileName()) +
                         "\">]><rss><channel><item><releaseNotesLink>&ext;</releaseNotesLink>"
                         "<enclosure sparkle:version=\"9\"/></item></channel></rss>";
  const auto doc = UpdateFeed::Parse(xml);
  // Refusing the document and reading it without the entity's content are both accepted. Version 9
  // is newer than 1.5, so a document that is read must yield an offer whose address can be
  // examined.
  if (doc) {
    const auto o = UpdateFeed::Walk(doc.get(), QStringLiteral("1.5"), QStringLiteral("?"));
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->notesURL.contains(QLatin1String("TOPSECRET")));
  }
}

// Runs f on a thread whose stack is far smaller than the main thread's, so
// that work needing a stack frame per level of a deep tree overflows it.
template <typename F>
void OnSmallStack(F f) {
  std::unique_ptr<QThread> t(QThread::create(std::move(f)));
  // The stack size takes effect only when set before start.
  t->setStackSize(512 * 1024);
  t->start();
  // Waiting without a limit keeps the variables that f refers to alive while it runs, and a
  // QThread must not be destroyed before it has finished.
  ASSERT_TRUE(t->wait(QDeadlineTimer(QDeadlineTimer::Forever)));
}

// A feed whose single item holds extra elements nested depth levels deep in
// all, counting rss, channel and item; closed or left open.
QByteArray FeedNestedTo(int depth, bool closed) {
  QByteArray x = "<?xml version=\"1.0\"?><rss><channel><item>"
                 "<enclosure sparkle:version=\"1.6\" urlWin32=\"https://x/i.exe\"/>";
  // rss, channel and item are the first three levels: a depth of 100 adds 97 nested elements.
  const int extra = depth - 3;
  // Each extra level takes 3 bytes to open and 4 to close; the 64 leave room for the closing tags
  // at the end.
  x.reserve(x.size() + extra * 7 + 64);
  for (int i = 0; i < extra; ++i) x += "<a>";
  // The open form stops here, with item, channel and rss unclosed as well.
  if (!closed) return x;
  for (int i = 0; i < extra; ++i) x += "</a>";
  return x + "</item></channel></rss>";
}

TEST(FeedParse, ANestingDeeperThanTheLimitIsRefusedWithoutExhaustingTheStack) {
  // A well-formed feed 100,000 levels deep, and 280,000 open elements (840 KB,
  // under the feed's size limit) that are never closed.
  const QByteArray deep = FeedNestedTo(100000, true);
  const QByteArray open = FeedNestedTo(280000, false);
  // Makes sure that the text would get past the size limit, so that depth is what has to stop it.
  ASSERT_LT(open.size(), UpdateHTTPSocket::kFeedLimit);
  // The results leave the thread through these flags and are judged on the main thread once it has
  // ended.
  bool deepRefused = false, openRefused = false;
  OnSmallStack([&] {
    deepRefused = UpdateFeed::Parse(deep) == nullptr;
    openRefused = UpdateFeed::Parse(open) == nullptr;
  });
  EXPECT_TRUE(deepRefused);
  EXPECT_TRUE(openRefused);

  // The limit itself is still read.
  const auto atLimit = UpdateFeed::Parse(FeedNestedTo(UpdateFeed::kMaxDepth, true));
  ASSERT_NE(atLimit, nullptr);
  EXPECT_TRUE(UpdateFeed::Walk(atLimit.get(), QStringLiteral("1.5"), QStringLiteral("?")));
  EXPECT_EQ(UpdateFeed::Parse(FeedNestedTo(UpdateFeed::kMaxDepth + 1, true)), nullptr);
}

// Freed one frame per level, the tree would overflow the small stack and end
// the process: it is freed in a child, whose end the test reads.
TEST(FeedParseDeathTest, ADeepTreeIsFreedWithoutOneStackFramePerLevel) {
  // In this style the child runs the test program anew instead of going on from a forked copy,
  // which matters because the statement below starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Two things must hold: the child ends with code 0, and "freed" appears on its error output. An
  // overflowing stack would end it by a signal before either.
  EXPECT_EXIT(
      {
        OnSmallStack([] {
          auto root = std::make_unique<UpdateFeed::Node>();
          UpdateFeed::Node* n = root.get();
          for (int i = 0; i < 200000; ++i) {
            // A text beside every hundredth element, so that levels are wider than one.
            if (i % 100 == 0) {
              // The text goes in before the element, so that the last child is the element the
              // loop goes down into.
              n->children.push_back(std::make_unique<UpdateFeed::Node>());
              n->children.back()->kind = UpdateFeed::Node::Text;
            }
            n->children.push_back(std::make_unique<UpdateFeed::Node>());
            // The pointer stays good when children grows, because the vector holds owning pointers
            // and the nodes themselves do not move.
            n = n->children.back().get();
          }
          // Freed explicitly inside the thread, where the small stack applies; building the tree
          // needs no depth of stack, as the loop does not recurse.
          root.reset();
        });
        std::fprintf(stderr, "freed\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "freed")
      << "freeing a tree 200,000 levels deep on a 512 KiB stack ended the process";
}

// Plain http passes for the loopback addresses of IPv4 and IPv6; other hosts need https, and other
// schemes are refused whatever they point to.
TEST(UpdateAddresses, HttpsOnlyExceptBetweenLoopbackAddresses) {
  EXPECT_TRUE(UpdateGetSocket::IsAllowedAddress(QUrl(QStringLiteral("https://example.com/a"))));
  EXPECT_TRUE(UpdateGetSocket::IsAllowedAddress(QUrl(QStringLiteral("http://127.0.0.1:9/a"))));
  EXPECT_TRUE(UpdateGetSocket::IsAllowedAddress(QUrl(QStringLiteral("http://[::1]:9/a"))));
  EXPECT_FALSE(UpdateGetSocket::IsAllowedAddress(QUrl(QStringLiteral("http://example.com/a"))));
  EXPECT_FALSE(UpdateGetSocket::IsAllowedAddress(QUrl(QStringLiteral("ftp://example.com/a"))));
  EXPECT_FALSE(UpdateGetSocket::IsAllowedAddress(QUrl(QStringLiteral("file:///etc/passwd"))));

  struct Case {
    const char* from;
    const char* location;
    const char* to;  // empty: refused
    bool allowPlainHttp = false;  // as for pages that are only shown
  };
  // Once on https, no redirect may lead to plain http, not even to loopback and not even with
  // allowPlainHttp. That flag merely lets a page that began on http move to another http address.
  // A target such as //b.example/notes takes the scheme of the address before it, so from https it
  // stays on https. An empty Location is refused instead of resolving to the same page again.
  const Case cases[] = {
      {"https://a.example/up/x.xml", "/up/y.xml", "https://a.example/up/y.xml"},
      {"https://a.example/up/x.xml", "z.xml", "https://a.example/up/z.xml"},
      {"https://a.example/up/x.xml", "https://b.example/f", "https://b.example/f"},
      {"https://a.example/up/x.xml", "http://b.example/f", ""},
      {"https://a.example/up/x.xml", "http://127.0.0.1/f", ""},
      {"https://a.example/up/x.xml", "file:///etc/passwd", ""},
      {"https://a.example/up/x.xml", "", ""},
      {"http://127.0.0.1:5/a/x", "/b", "http://127.0.0.1:5/b"},
      {"http://a.example/notes", "http://b.example/notes", ""},
      // Pages allowed on plain http still never leave https.
      {"https://a.example/notes", "http://b.example/notes", "", true},
      {"https://a.example/notes", "http://127.0.0.1:5/notes", "", true},
      {"https://a.example/notes", "//b.example/notes", "https://b.example/notes", true},
      {"http://a.example/notes", "http://b.example/notes", "http://b.example/notes", true},
      {"http://a.example/notes", "https://b.example/notes", "https://b.example/notes", true},
      {"http://a.example/notes", "file:///etc/passwd", "", true},
  };
  for (const Case& c : cases) {
    const QUrl to = UpdateGetSocket::RedirectTarget(QUrl(QString::fromLatin1(c.from)), QString::fromLatin1(c.location),
                                                    c.allowPlainHttp);
    // A refused target is an empty QUrl, whose text compares equal to the empty expectation.
    EXPECT_EQ(to.toString(), QString::fromLatin1(c.to)) << c.from << " + " << c.location;
  }
}

TEST(UpdateSignature, AcceptsOnlyTheKeysSignatureOfTheseExactBytes) {
  // Two different key pairs: the second makes signatures that are valid in themselves but do not
  // belong to keys.pub.
  const KeyPair keys, other(42);
  const QByteArray data = Payload(1000);
  const QString good = keys.Sign(data);
  EXPECT_TRUE(UpdateSignature::Verify(data, good, keys.pub));
  QByteArray changed = data;
  // Flips a single bit in the middle; the length stays at 1000 bytes, so the content alone gives
  // the change away.
  changed[500] = char(changed[500] ^ 1);
  EXPECT_FALSE(UpdateSignature::Verify(changed, good, keys.pub));
  EXPECT_FALSE(UpdateSignature::Verify(data, other.Sign(data), keys.pub));
  EXPECT_FALSE(UpdateSignature::Verify(data, QString(), keys.pub));
  EXPECT_FALSE(UpdateSignature::Verify(data, QStringLiteral("not base64 !!"), keys.pub));
  // The first 20 characters form whole Base64 groups and still decode, to 15 bytes, so this
  // differs from the unreadable text above.
  EXPECT_FALSE(UpdateSignature::Verify(data, good.left(20), keys.pub));
  EXPECT_FALSE(UpdateSignature::Verify(data, good, QByteArray()));
}

}  // namespace
