// Fuzz target: the update feed as the updater reads it (parse, walk, offer)
// and the version comparison it rests on.
//
// Input: three lines, each a version text (the first is the running
// version), then the feed text. A missing line reads as an empty version.

#include "update/updatefeed.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using UpdateFeed::VersionIsNewer;

[[noreturn]] void Fail(const char* what, const QString& a, const QString& b = QString()) {
  std::fprintf(stderr, "%s: \"%s\" \"%s\"\n", what, a.toUtf8().constData(), b.toUtf8().constData());
  std::abort();
}

// Takes the text up to the next line end off the front of rest.
QString TakeLine(QByteArray& rest) {
  const qsizetype end = rest.indexOf('\n');
  const QByteArray line = end < 0 ? rest : rest.left(end);
  rest = end < 0 ? QByteArray() : rest.mid(end + 1);
  return QString::fromUtf8(line);
}

// "Newer than" must be an order: never of a text against itself or against
// a text equal but for letter case, never both ways, and passed on.
void CheckOrder(const QString& a, const QString& b, const QString& c) {
  for (const QString& v : {a, b, c}) {
    if (VersionIsNewer(v, v)) Fail("a version is newer than itself", v);
    if (VersionIsNewer(v, v.toUpper()) || VersionIsNewer(v.toUpper(), v)) Fail("letter case decides", v);
    // One number more, and zero at that, is still newer.
    if (!VersionIsNewer(v, v + QStringLiteral(".0"))) Fail("a longer version is not newer", v);
  }
  const std::pair<const QString*, const QString*> pairs[] = {{&a, &b}, {&b, &c}, {&a, &c}};
  for (const auto& [x, y] : pairs)
    if (VersionIsNewer(*x, *y) && VersionIsNewer(*y, *x)) Fail("both newer than each other", *x, *y);
  const QString* v[] = {&a, &b, &c};
  for (const QString* x : v)
    for (const QString* y : v)
      for (const QString* z : v)
        if (VersionIsNewer(*x, *y) && VersionIsNewer(*y, *z) && !VersionIsNewer(*x, *z))
          Fail("newer is not passed on", *x, *z);
}

// The nesting depth of a tree, counted without recursion.
int Depth(const UpdateFeed::Node* root) {
  int deepest = 0;
  std::vector<std::pair<const UpdateFeed::Node*, int>> todo{{root, 0}};
  while (!todo.empty()) {
    const auto [n, d] = todo.back();
    todo.pop_back();
    if (d > deepest) deepest = d;
    for (const auto& c : n->children)
      if (c->kind == UpdateFeed::Node::Element) todo.push_back({c.get(), d + 1});
  }
  return deepest;
}

// The enclosure of the first item in document order whose version is newer
// than running, found the plain way.
const UpdateFeed::Node* FirstNewer(const UpdateFeed::Node* doc, const QString& running) {
  auto named = [](const UpdateFeed::Node& n, const char* name) {
    return n.kind == UpdateFeed::Node::Element &&
           n.LocalName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  };
  for (const auto& rss : doc->children) {
    if (!named(*rss, "rss")) continue;
    for (const auto& channel : rss->children) {
      if (!named(*channel, "channel")) continue;
      for (const auto& item : channel->children) {
        if (!named(*item, "item")) continue;
        const UpdateFeed::Node* enclosure = UpdateFeed::FindChild(item.get(), QStringLiteral("enclosure"));
        if (enclosure && VersionIsNewer(running, enclosure->Attribute(QStringLiteral("sparkle:version"))))
          return enclosure;
      }
    }
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray rest(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString running = TakeLine(rest);
  const QString second = TakeLine(rest);
  const QString third = TakeLine(rest);
  CheckOrder(running, second, third);

  const std::unique_ptr<UpdateFeed::Node> doc = UpdateFeed::Parse(rest);
  if (!doc) return 0;
  if (Depth(doc.get()) > UpdateFeed::kMaxDepth) Fail("a feed nested beyond the limit was read", running);
  const std::optional<UpdateFeed::Offer> offer = UpdateFeed::Walk(doc.get(), running, QStringLiteral("?"));
  const UpdateFeed::Node* expected = FirstNewer(doc.get(), running);
  if (bool(offer) != bool(expected)) Fail("the offer is not the first newer item", running);
  if (offer && offer->url != expected->Attribute(QStringLiteral("urlWin32")))
    Fail("the offer carries another item's installer", offer->url);
  return 0;
}
