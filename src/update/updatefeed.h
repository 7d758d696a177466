#pragma once
// The update feed: an RSS document in the appcast form, with attributes of our
// own on each item's enclosure for the installer. This file reads it into a
// small element tree, walks its items in document order and compares versions.
// Nothing here touches the network or a window, so it is tested on its own.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace UpdateFeed {

// One node of a parsed feed: an element with its attributes (names exactly as
// written, prefix included) and its children in document order, or a piece of
// text. CDATA sections are kept apart from plain text, since only plain text
// counts as an element's text.
struct Node {
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Frees the subtree level by level: a deep tree must not use one stack
  // frame per level.
  ~Node();

  enum Kind { Element, Text, CData };
  Kind kind = Element;
  QString name;  // elements: the qualified name as written
  QList<QPair<QString, QString>> attributes;
  QString text;  // Text and CData
  std::vector<std::unique_ptr<Node>> children;

  // The name without a namespace prefix.
  QString LocalName() const;
  // The attribute's value; empty when absent.
  QString Attribute(const QString& fullName) const;
};

// The deepest nesting of elements a feed may have; a feed needs four levels.
inline constexpr int kMaxDepth = 256;

// Parses a feed text. Null when it is not well-formed XML or nests elements
// deeper than kMaxDepth. External entities are never resolved, and internal
// ones only within the reader's expansion limit.
std::unique_ptr<Node> Parse(const QByteArray& content);

// The first direct child element whose local name equals name, ignoring case.
const Node* FindChild(const Node* node, const QString& name);
// The value of the node's first direct child that is plain text, unchanged.
QString GetTextChild(const Node* node);
// The release-notes address of an item: the text of its first
// "releaseNotesLink" child without "xml:lang" or in the language lang.
QString FindDescriptionURL(const Node* item, const QString& lang);

// True when candidate is a newer version than current: each maximal run of
// ASCII digits is one number; missing numbers count as 0; with all numbers
// equal the text with more numbers is newer. Runs of any length compare
// exactly.
bool VersionIsNewer(const QString& current, const QString& candidate);

// What the walk found to offer.
struct Offer {
  QString version;  // as shown to the user
  QString notesURL;
  QString url;
  int length = 0;
  QString md5;
  QString signature;  // base64 Ed25519 signature of the installer; may be empty
};

// The enclosure attribute that carries the installer's signature.
inline constexpr char kSignatureAttribute[] = "sparkle:edSignature";

// Walks every rss/channel/item in document order and returns the first item
// whose version is newer than running (lang chooses the release notes).
std::optional<Offer> Walk(const Node* document, const QString& running, const QString& lang);

// The numeric value of a length text as a 32-bit integer: the leading number
// (blanks before it skipped); 0 when there is none or it does not fit.
int LengthValue(const QString& text);

}  // namespace UpdateFeed
