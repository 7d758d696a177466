#pragma once
// Conversions between nested string dictionaries (base/dict.h) and
//  - JSON text (the gallery-server request and reply bodies), and
//  - XML documents whose root element is "root" (the preferences file; the
//    server's XML replies).
//
// JSON: a text value becomes a JSON string, a nested dictionary a nested
// object, printed compactly in enumeration order. On reading, a member that
// has members or elements of its own becomes a nested dictionary (array
// elements all arrive under the key "", so the last one stays); every other
// member becomes text: strings as they are, numbers as printf "%f" gives
// them ("12.000000"), true/false as "True"/"False", null and empty
// objects/arrays as "". Text that is not JSON reads as an empty dictionary.
//
// XML: only elements and their text count. An element whose first child is
// text maps to that text; one whose first child is an element maps to a
// nested dictionary; an empty element maps to "". Attributes, comments and
// processing instructions are ignored; whitespace-only text between elements
// is not a child. A later element of the same name replaces an earlier one.

#include "base/dict.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

// An error of the XML parser or builder: a number and a message.
struct XmlError {
  int code = 0;
  QString message;
  bool isError() const { return code != 0; }
};

// Error numbers of the builder (the parser's are those of QXmlStreamReader::Error).
enum XmlBuildError : int {
  kXmlInvalidName = 5,  // a key that is no valid XML element name
};

class QXmlStreamReader;
class XmlNode;
using XmlNodePtr = std::shared_ptr<XmlNode>;

// A node of a small XML document model: an element with its children, or a text.
class XmlNode {
public:
  enum Kind { Element, Text };
  static XmlNodePtr element(const QString& name);
  static XmlNodePtr text(const QString& text);

  Kind kind() const { return mKind; }
  bool isElement() const { return mKind == Element; }
  bool isText() const { return mKind == Text; }
  // The element's name; empty for a text.
  const QString& name() const { return mName; }
  // The text of a text node; empty for an element.
  const QString& textValue() const { return mText; }
  const QList<XmlNodePtr>& children() const { return mChildren; }
  XmlNodePtr firstChild() const { return mChildren.isEmpty() ? nullptr : mChildren.first(); }
  void appendChild(const XmlNodePtr& child) { mChildren.append(child); }

private:
  friend class XmlDocument;
  Kind mKind = Element;
  QString mName;
  QString mText;
  QList<XmlNodePtr> mChildren;
};

class XmlDocument {
public:
  // Parses an XML 1.0 text. On a parse error returns a document without a root
  // element and fills err (when given). No external entity is ever fetched.
  // Element names follow the same rule as isValidName.
  static XmlDocument parse(const QString& text, XmlError* err = nullptr);
  // As above from the document's bytes, in the encoding it declares (UTF-8
  // without a declaration); bytes not valid in that encoding are an error.
  static XmlDocument parse(const QByteArray& bytes, XmlError* err = nullptr);
  // True when name is a valid XML element name: XML 1.0 fifth edition, and
  // taken by Qt's reader without namespaces (which refuses a few of those
  // names). The one rule of both directions: parse takes exactly these
  // names, and createElement makes exactly these. "a:b" is one of them.
  static bool isValidName(QStringView name);

  XmlNodePtr documentElement() const { return mRoot; }
  void setDocumentElement(const XmlNodePtr& root) { mRoot = root; }
  // A new element; nullptr with err filled when name is no valid element name.
  XmlNodePtr createElement(const QString& name, XmlError* err = nullptr) const;
  // UTF-8 XML text with declaration; each element on its own line. Characters
  // that XML 1.0 cannot carry (control characters other than tab, line feed and
  // carriage return) are left out; a carriage return is written as a character
  // reference so that it survives reading. Empty for a document without root.
  QString toString() const;

private:
  static XmlDocument parse(QXmlStreamReader& reader, XmlError* err);
  XmlNodePtr mRoot;
};

namespace CommUtil {

// --- JSON ---
QString Dict2JsonString(const DictPtr& d);
// Never null.
DictPtr JsonString2Dict(const QString& text);

// --- XML ---
// A new document whose root element "root" holds the entries of d. When a key
// is no valid element name err is filled and the document is incomplete.
XmlDocument Dict2XMLDocument(const DictPtr& d, XmlError* err = nullptr);
// Appends the entries of d below element (in enumeration order). False, with
// err filled, when a key is no valid element name.
bool Dict2XMLNode(const DictPtr& d, const XmlDocument& doc, const XmlNodePtr& element,
                  XmlError* err = nullptr);
// The children of the document's root element as a new dictionary (the root's
// name is not looked at). A document without root gives an empty dictionary.
DictPtr XMLDocument2Dict(const XmlDocument& doc);
// Adds the element children of node to d, or to a new dictionary when d is
// null, and returns that dictionary.
DictPtr XMLNode2Dict(DictPtr d, const XmlNodePtr& node);
// Parses text and converts it with XMLDocument2Dict; null with err filled
// when the text is not well-formed XML.
DictPtr XMLString2Dict(const QString& text, XmlError* err = nullptr);
// The same from a document's bytes, in the encoding it declares.
DictPtr XMLBytes2Dict(const QByteArray& bytes, XmlError* err = nullptr);

}  // namespace CommUtil
