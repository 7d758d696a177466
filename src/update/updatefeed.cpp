#include "update/updatefeed.h"

#include "base/numbers.h"
#include "base/utilfuncs.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <utility>

namespace UpdateFeed {

Node::~Node() {
  std::vector<std::unique_ptr<Node>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<Node> n = std::move(pending.back());
    pending.pop_back();
    for (auto& c : n->children) pending.push_back(std::move(c));
    n->children.clear();
  }
}

QString Node::LocalName() const {
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  return colon < 0 ? name : name.mid(colon + 1);
}

QString Node::Attribute(const QString& fullName) const {
  for (const auto& [n, v] : attributes)
    if (n == fullName) return v;
  return {};
}

std::unique_ptr<Node> Parse(const QByteArray& content) {
  QXmlStreamReader xml(content);
  // Names are matched by their local part and attributes by the name as
  // written, so the reader must not insist on declared prefixes.
  xml.setNamespaceProcessing(false);
  auto document = std::make_unique<Node>();
  std::vector<Node*> open{document.get()};
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement: {
        // The feed comes from the network: a document nested without end is
        // refused here, before it can cost memory or stack.
        if (open.size() > size_t(kMaxDepth)) {
          xml.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth));
          break;
        }
        auto el = std::make_unique<Node>();
        el->name = xml.qualifiedName().toString();
        for (const QXmlStreamAttribute& a : xml.attributes())
          el->attributes.append({a.qualifiedName().toString(), a.value().toString()});
        Node* raw = el.get();
        open.back()->children.push_back(std::move(el));
        open.push_back(raw);
        break;
      }
      case QXmlStreamReader::EndElement:
        if (open.size() > 1) open.pop_back();
        break;
      case QXmlStreamReader::Characters: {
        Node* parent = open.back();
        if (parent == document.get()) break;
        const Node::Kind kind = xml.isCDATA() ? Node::CData : Node::Text;
        // The reader may hand one run of text over in pieces; it is one node.
        if (kind == Node::Text && !parent->children.empty() &&
            parent->children.back()->kind == Node::Text) {
          parent->children.back()->text += xml.text();
          break;
        }
        auto t = std::make_unique<Node>();
        t->kind = kind;
        t->text = xml.text().toString();
        parent->children.push_back(std::move(t));
        break;
      }
      default:
        // Entity references the reader could not resolve (external ones
        // included), comments, processing instructions and the DTD are not
        // part of what the feed says.
        break;
    }
  }
  if (xml.hasError()) return nullptr;
  return document;
}

namespace {
// An element whose local name is name, ignoring case.
bool IsElementNamed(const Node& node, QStringView name) {
  return node.kind == Node::Element && node.LocalName().compare(name, Qt::CaseInsensitive) == 0;
}
}  // namespace

const Node* FindChild(const Node* node, const QString& name) {
  if (!node) return nullptr;
  for (const auto& c : node->children)
    if (IsElementNamed(*c, name)) return c.get();
  return nullptr;
}

QString GetTextChild(const Node* node) {
  if (!node) return {};
  for (const auto& c : node->children)
    if (c->kind == Node::Text) return c->text;
  return {};
}

QString FindDescriptionURL(const Node* item, const QString& lang) {
  if (!item) return {};
  for (const auto& c : item->children) {
    if (!IsElementNamed(*c, u"releaseNotesLink")) continue;
    const QString l = c->Attribute(QStringLiteral("xml:lang"));
    if (l.isEmpty() || l.compare(lang, Qt::CaseInsensitive) == 0) return GetTextChild(c.get());
  }
  return {};
}

namespace {
// The digit runs of a version text, each without its leading zeros ("" for 0).
QStringList DigitRuns(const QString& s) {
  QStringList runs;
  QString cur;
  bool inRun = false;
  auto close = [&] {
    if (!inRun) return;
    qsizetype i = 0;
    while (i < cur.size() && cur[i] == QLatin1Char('0')) ++i;
    runs << cur.mid(i);
    cur.clear();
    inRun = false;
  };
  for (QChar ch : s) {
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
      cur += ch;
      inRun = true;
    } else {
      close();
    }
  }
  close();
  return runs;
}

// Compares two runs without leading zeros: the longer is larger, else by digits.
int CompareRuns(const QString& a, const QString& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return QString::compare(a, b);
}
}  // namespace

bool VersionIsNewer(const QString& current, const QString& candidate) {
  const QStringList a = DigitRuns(current);
  const QStringList b = DigitRuns(candidate);
  const qsizetype n = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int c = CompareRuns(a.value(i), b.value(i));
    if (c < 0) return true;
    if (c > 0) return false;
  }
  return a.size() < b.size();
}

int LengthValue(const QString& text) {
  const qint64 v = ValInt64(text);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
  return int(v);
}

namespace {
// The item's offer when it is newer than running; nothing otherwise.
std::optional<Offer> WalkItem(const Node* item, const QString& running, const QString& lang) {
  const Node* enclosure = FindChild(item, QStringLiteral("enclosure"));
  if (!enclosure) return std::nullopt;
  // Texts equal but for letter case have the same numbers, so are not newer.
  QString version = enclosure->Attribute(QStringLiteral("sparkle:version"));
  if (!VersionIsNewer(running, version)) return std::nullopt;
  const QString shown = enclosure->Attribute(QStringLiteral("sparkle:shortVersionString"));
  if (!shown.isEmpty()) version = shown;
  Offer o;
  o.version = version;
  o.notesURL = FindDescriptionURL(item, lang);
  o.url = enclosure->Attribute(QStringLiteral("urlWin32"));
  o.length = LengthValue(enclosure->Attribute(QStringLiteral("lengthWin32")));
  o.md5 = enclosure->Attribute(QStringLiteral("MD5Win32"));
  o.signature = enclosure->Attribute(QString::fromLatin1(kSignatureAttribute));
  return o;
}

// Visits the children of node named name, in order, until visit offers something.
template <typename F>
std::optional<Offer> EachNamed(const Node* node, QStringView name, F visit) {
  for (const auto& c : node->children) {
    if (!IsElementNamed(*c, name)) continue;
    if (std::optional<Offer> o = visit(c.get())) return o;
  }
  return std::nullopt;
}
}  // namespace

std::optional<Offer> Walk(const Node* document, const QString& running, const QString& lang) {
  if (!document) return std::nullopt;
  return EachNamed(document, u"rss", [&](const Node* rss) {
    return EachNamed(rss, u"channel", [&](const Node* channel) {
      return EachNamed(channel, u"item",
                       [&](const Node* item) { return WalkItem(item, running, lang); });
    });
  });
}

}  // namespace UpdateFeed
