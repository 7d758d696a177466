#include "base/commutil.h"

#include <QSet>
#include <QXmlStreamReader>

#include <cjson/cJSON.h>

#include <memory>

// ---------------------------------------------------------------- JSON

namespace {

struct CJsonDeleter {
  void operator()(cJSON* n) const { cJSON_Delete(n); }
};
using CJsonPtr = std::unique_ptr<cJSON, CJsonDeleter>;

cJSON* dict2Json(const DictPtr& d) {
  cJSON* obj = cJSON_CreateObject();
  if (!d) return obj;
  for (const QString& key : d->keys()) {
    const DictValue v = d->value(key);
    cJSON* member = v.isString() ? cJSON_CreateString(v.toString().toUtf8().constData())
                                 : dict2Json(v.toDict());
    cJSON_AddItemToObject(obj, key.toUtf8().constData(), member);
  }
  return obj;
}

QString valueString(const cJSON* n) {
  if (cJSON_IsString(n)) return QString::fromUtf8(n->valuestring);
  if (cJSON_IsNumber(n)) return QString::asprintf("%f", n->valuedouble);
  if (cJSON_IsTrue(n)) return QStringLiteral("True");
  if (cJSON_IsFalse(n)) return QStringLiteral("False");
  return QString();  // null, empty object or array
}

DictPtr json2Dict(const cJSON* node) {
  DictPtr d = Dict::create();
  for (const cJSON* m = node->child; m; m = m->next) {
    const QString name = m->string ? QString::fromUtf8(m->string) : QString();
    if (m->child)
      d->set(name, json2Dict(m));
    else
      d->set(name, valueString(m));
  }
  return d;
}

}  // namespace

QString CommUtil::Dict2JsonString(const DictPtr& d) {
  CJsonPtr node(dict2Json(d));
  char* printed = cJSON_PrintUnformatted(node.get());
  const QString out = QString::fromUtf8(printed);
  cJSON_free(printed);
  return out;
}

DictPtr CommUtil::JsonString2Dict(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  CJsonPtr node(cJSON_Parse(utf8.constData()));
  if (!node || !node->child) return Dict::create();
  return json2Dict(node.get());
}

// ---------------------------------------------------------------- XML model

XmlNodePtr XmlNode::element(const QString& name) {
  auto n = std::make_shared<XmlNode>();
  n->mKind = Element;
  n->mName = name;
  return n;
}

XmlNodePtr XmlNode::text(const QString& text) {
  auto n = std::make_shared<XmlNode>();
  n->mKind = Text;
  n->mText = text;
  return n;
}

namespace {

constexpr qsizetype kMaxXmlDepth = 256;

// Name characters as XML 1.0 (fifth edition) has them, for the reader and the
// writer alike: a key the reader accepts must never stop the next save.
bool isNameStart(char32_t c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
  return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Whitespace-only text beside elements is layout, not content.
void dropLayoutText(QList<XmlNodePtr>& children) {
  bool hasElement = false;
  for (const XmlNodePtr& c : children) hasElement = hasElement || c->isElement();
  if (!hasElement) return;
  children.removeIf([](const XmlNodePtr& c) {
    return c->isText() && c->textValue().trimmed().isEmpty();
  });
}

bool isXmlChar(char32_t u) {
  return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
         (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
}

void appendEscaped(QString& out, const QString& s) {
  for (char32_t u : s.toUcs4()) {
    switch (u) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '\r': out += QLatin1String("&#13;"); break;
      default:
        if (isXmlChar(u)) out += QString::fromUcs4(&u, 1);
        break;
    }
  }
}

void writeElement(QString& out, const XmlNode& e, int depth) {
  const QString indent(depth * 2, QLatin1Char(' '));
  out += indent + QLatin1Char('<') + e.name() + QLatin1Char('>');
  bool hasElement = false;
  for (const XmlNodePtr& c : e.children()) hasElement = hasElement || c->isElement();
  if (!hasElement) {
    for (const XmlNodePtr& c : e.children()) appendEscaped(out, c->textValue());
  } else {
    out += QLatin1Char('\n');
    for (const XmlNodePtr& c : e.children()) {
      if (c->isElement())
        writeElement(out, *c, depth + 1);
      else if (!c->textValue().trimmed().isEmpty()) {
        out += indent + QLatin1String("  ");
        appendEscaped(out, c->textValue());
        out += QLatin1Char('\n');
      }
    }
    out += indent;
  }
  out += QLatin1String("</") + e.name() + QLatin1String(">\n");
}

}  // namespace

namespace {
bool isFifthEditionName(QStringView name) {
  if (name.isEmpty()) return false;
  bool first = true;
  for (qsizetype i = 0; i < name.size(); ++i) {
    char32_t c = name[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(name[i], name[i + 1]);
      ++i;
    } else if (QChar::isSurrogate(c)) {
      return false;  // half a character
    }
    if (first ? !isNameStart(c) : !isNameChar(c)) return false;
    first = false;
  }
  return true;
}

bool hasHalfCharacter(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (text[i].isSurrogate()) {
      return true;
    }
  }
  return false;
}

// Qt's reader refuses a few names the fifth edition allows (some letters of
// recent Unicode versions as the first character, a ":" anywhere but between
// two non-empty parts, for instance). Asked as the reader below reads, that
// is without namespaces: "a:b" is a name like any other there.
bool qtReaderTakes(QStringView name) {
  QXmlStreamReader r(QStringLiteral("<") + name.toString() + QStringLiteral("/>"));
  r.setNamespaceProcessing(false);
  while (!r.atEnd()) r.readNext();
  return !r.hasError();
}

// Letters, digits, "_", "-" and "." alone: Qt's reader takes every such name
// that is valid at all, so it need not be asked (a test holds it to that).
bool isPlainAscii(QStringView name) {
  for (const QChar c : name)
    if (c.unicode() >= 0x80 || c == QLatin1Char(':')) return false;
  return true;
}
}  // namespace

bool XmlDocument::isValidName(QStringView name) {
  // The one rule of the reader below and the writer: what one writes, the
  // other reads, and a key that was read can always be written back.
  if (!isFifthEditionName(name)) return false;
  return isPlainAscii(name) || qtReaderTakes(name);
}

XmlNodePtr XmlDocument::createElement(const QString& name, XmlError* err) const {
  if (!isValidName(name)) {
    if (err) *err = {kXmlInvalidName, QStringLiteral("invalid element name: \"%1\"").arg(name)};
    return nullptr;
  }
  return XmlNode::element(name);
}

XmlDocument XmlDocument::parse(const QString& text, XmlError* err) {
  QXmlStreamReader r(text);
  return parse(r, err);
}

XmlDocument XmlDocument::parse(const QByteArray& bytes, XmlError* err) {
  // From the bytes, the reader honours the encoding the document declares
  // (or its byte-order mark) and fails on bytes not valid in it.
  QXmlStreamReader r(bytes);
  return parse(r, err);
}

XmlDocument XmlDocument::parse(QXmlStreamReader& r, XmlError* err) {
  XmlDocument doc;
  r.setNamespaceProcessing(false);
  QList<XmlNodePtr> stack;
  XmlNodePtr root;
  QSet<QString> namesTaken;
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::StartElement: {
        // Server replies are outside input: a document nested without end
        // must fail here rather than exhaust the stack when it is walked.
        if (stack.size() >= kMaxXmlDepth) {
          r.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxXmlDepth));
          break;
        }
        // The writer's rule, so that every key read can be saved again. A
        // name seen before in this document has passed already.
        const QString name = r.qualifiedName().toString();
        if (!namesTaken.contains(name)) {
          if (!isValidName(name)) {
            r.raiseError(QStringLiteral("invalid element name"));
            break;
          }
          namesTaken.insert(name);
        }
        XmlNodePtr e = XmlNode::element(name);
        if (stack.isEmpty())
          root = e;
        else
          stack.last()->appendChild(e);
        stack.append(e);
        break;
      }
      case QXmlStreamReader::EndElement: {
        XmlNodePtr e = stack.takeLast();
        dropLayoutText(e->mChildren);
        break;
      }
      case QXmlStreamReader::Characters:
        // A declared encoding (UTF-7, say) can yield half a character, which
        // no file can hold: the text would change on the next save.
        if (hasHalfCharacter(r.text())) {
          r.raiseError(QStringLiteral("text not valid in its encoding"));
          break;
        }
        if (!stack.isEmpty()) {
          XmlNode& parent = *stack.last();
          // Adjacent pieces (text, CDATA, references) form one text.
          if (!parent.mChildren.isEmpty() && parent.mChildren.last()->isText())
            parent.mChildren.last()->mText += r.text();
          else
            parent.appendChild(XmlNode::text(r.text().toString()));
        }
        break;
      case QXmlStreamReader::EntityReference:
        // An entity the reader did not resolve itself: refuse rather than guess.
        r.raiseError(QStringLiteral("unresolved entity reference"));
        break;
      default:
        break;
    }
  }
  if (r.hasError()) {
    if (err)
      *err = {int(r.error()) == 0 ? int(QXmlStreamReader::CustomError) : int(r.error()),
              QStringLiteral("%1 (line %2, column %3)")
                  .arg(r.errorString())
                  .arg(r.lineNumber())
                  .arg(r.columnNumber())};
    return doc;
  }
  doc.mRoot = root;
  if (err) *err = {};
  return doc;
}

QString XmlDocument::toString() const {
  if (!mRoot) return QString();
  QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  writeElement(out, *mRoot, 0);
  return out;
}

// ---------------------------------------------------------------- XML conversions

XmlDocument CommUtil::Dict2XMLDocument(const DictPtr& d, XmlError* err) {
  XmlDocument doc;
  XmlNodePtr root = doc.createElement(QStringLiteral("root"));
  doc.setDocumentElement(root);
  XmlError e;
  Dict2XMLNode(d, doc, root, &e);
  if (err) *err = e;
  return doc;
}

bool CommUtil::Dict2XMLNode(const DictPtr& d, const XmlDocument& doc, const XmlNodePtr& element,
                            XmlError* err) {
  if (!d || !element) return true;
  for (const QString& key : d->keys()) {
    XmlNodePtr child = doc.createElement(key, err);
    if (!child) return false;
    element->appendChild(child);
    const DictValue v = d->value(key);
    if (v.isString()) {
      if (!v.toString().isEmpty()) child->appendChild(XmlNode::text(v.toString()));
    } else if (!Dict2XMLNode(v.toDict(), doc, child, err)) {
      return false;
    }
  }
  return true;
}

DictPtr CommUtil::XMLDocument2Dict(const XmlDocument& doc) {
  return XMLNode2Dict(nullptr, doc.documentElement());
}

DictPtr CommUtil::XMLNode2Dict(DictPtr d, const XmlNodePtr& node) {
  if (!d) d = Dict::create();
  if (!node) return d;
  for (const XmlNodePtr& child : node->children()) {
    if (!child->isElement()) continue;
    const XmlNodePtr first = child->firstChild();
    if (!first) {
      if (!child->name().isEmpty()) d->set(child->name(), QString());
    } else if (first->isText()) {
      d->set(child->name(), first->textValue());
    } else {
      d->set(child->name(), XMLNode2Dict(nullptr, child));
    }
  }
  return d;
}

DictPtr CommUtil::XMLBytes2Dict(const QByteArray& bytes, XmlError* err) {
  XmlError e;
  XmlDocument doc = XmlDocument::parse(bytes, &e);
  if (err) *err = e;
  if (e.isError()) return nullptr;
  return XMLDocument2Dict(doc);
}

DictPtr CommUtil::XMLString2Dict(const QString& text, XmlError* err) {
  XmlError e;
  XmlDocument doc = XmlDocument::parse(text, &e);
  if (err) *err = e;
  if (e.isError()) return nullptr;
  return XMLDocument2Dict(doc);
}
