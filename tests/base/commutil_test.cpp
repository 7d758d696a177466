/*
 * Pins how dictionaries of texts turn into JSON and XML and back. Many tests build a nested
 * dictionary with dictOf, send it through a writer and a reader and compare the contents; others
 * feed hand-written text to one direction alone. Bad input ends differently in the two formats:
 * the JSON reader answers with an empty dictionary, the XML reader with a null pointer and a
 * filled XmlError. For XML names, reader, writer and XmlDocument::isValidName have to agree, since
 * a saved file must be readable again. The tests share no state and depend on no order.
 */
#include "base/commutil.h"

#include "support/shell_printers.h"

#include <gtest/gtest.h>

using namespace CommUtil;

namespace {
// Sets the entries one by one in the order written, which the tests on key order rely on. A nested
// call serves as a value, so a whole tree fits in one expression.
DictPtr dictOf(std::initializer_list<std::pair<QString, DictValue>> entries) {
  DictPtr d = Dict::create();
  for (const auto& e : entries) d->set(e.first, e.second);
  return d;
}
}  // namespace

// ---------------------------------------------------------------- JSON

TEST(CommUtilJson, PrintsCompactlyInInsertionOrder) {
  EXPECT_EQ(Dict2JsonString(Dict::create()), QStringLiteral("{}"));
  // zeta stands before alpha so that a writer that sorts its keys fails here. The blank in "x y"
  // shows that compact printing leaves the values alone.
  DictPtr d = dictOf({{"zeta", "1"}, {"alpha", dictOf({{"in", "x y"}})}, {"empty", ""}});
  EXPECT_EQ(Dict2JsonString(d), QStringLiteral(R"({"zeta":"1","alpha":{"in":"x y"},"empty":""})"));
}

TEST(CommUtilJson, EscapesLikeCJson) {
  DictPtr d = dictOf({{"k", QStringLiteral("q\"b\\n\nt\tc") + QChar(1) + QStringLiteral("/ü€")}});
  EXPECT_EQ(Dict2JsonString(d),
            QStringLiteral(R"({"k":"q\"b\\n\nt\tc\u0001/ü€"})"));
}

TEST(CommUtilJson, ReadsEveryJsonKindAsText) {
  DictPtr d = JsonString2Dict(QStringLiteral(
      R"(  {"n":12,"f":-1.5,"t":true,"fa":false,"nu":null,"s":"ä\"x","eo":{},"ea":[],)"
      R"("o":{"a":"1","b":{"c":2}},"arr":[{"id":"1"},{"id":"2"}],"dup":"1","dup":"2"})"));
  // Numbers become text with six decimals, whole ones too: 12 reads as 12.000000. Code that
  // compares a number from JSON with "12" would therefore miss it.
  EXPECT_EQ(d->str("n"), QStringLiteral("12.000000"));
  EXPECT_EQ(d->str("f"), QStringLiteral("-1.500000"));
  EXPECT_EQ(d->str("t"), QStringLiteral("True"));
  EXPECT_EQ(d->str("fa"), QStringLiteral("False"));
  EXPECT_TRUE(d->value("nu").isString());
  EXPECT_EQ(d->str("nu"), QString());
  EXPECT_EQ(d->str("s"), QStringLiteral("ä\"x"));
  // An empty object arrives as a text, not as an empty dictionary, so an empty nested dictionary
  // does not come back from JSON as what it was.
  EXPECT_TRUE(d->value("eo").isString());
  EXPECT_EQ(d->str("ea"), QString());
  ASSERT_TRUE(d->value("o").isDict());
  EXPECT_EQ(d->value("o").toDict()->str("a"), QStringLiteral("1"));
  EXPECT_EQ(d->value("o").toDict()->value("b").toDict()->str("c"), QStringLiteral("2.000000"));
  // Array elements arrive under the empty key, the last one stays.
  DictPtr arr = d->value("arr").toDict();
  ASSERT_TRUE(arr);
  EXPECT_EQ(arr->keys(), QStringList{QString()});
  EXPECT_EQ(arr->value(QString()).toDict()->str("id"), QStringLiteral("2"));
  // A repeated key keeps its last value, here 2 after 1.
  EXPECT_EQ(d->str("dup"), QStringLiteral("2"));
}

TEST(CommUtilJson, TextsWithoutMembersGiveAnEmptyDictionary) {
  // The list mixes valid JSON that has no members with text that is no JSON at all, down to an
  // object cut off after its first key. The pointer is set in each case, so a caller can use it
  // unchecked but cannot tell a broken text from an empty one.
  for (const char* text : {"[]", "{}", "\"just a string\"", "12", "true", "null", "", "not json",
                           "<xml/>", "{\"a\":"}) {
    DictPtr d = JsonString2Dict(QString::fromUtf8(text));
    ASSERT_TRUE(d) << text;
    EXPECT_TRUE(d->isEmpty()) << text;
  }
}

TEST(CommUtilJson, RoundTripKeepsNestedTexts) {
  DictPtr d = dictOf({{"cust_no", "17"},
                      {"gal", dictOf({{"pw", "a\"b\\c\nd"}, {"deep", dictOf({{"x", "ü"}})}})}});
  DictPtr back = JsonString2Dict(Dict2JsonString(d));
  // Dereferenced on both sides, so that the contents are compared and not the two pointers, which
  // belong to different objects.
  EXPECT_TRUE(*back == *d);
}

// ---------------------------------------------------------------- XML

TEST(CommUtilXml, WritesOneElementPerKeyUnderRoot) {
  // The first value holds the two characters that would otherwise begin markup, so they must show
  // up as entities in the text below.
  DictPtr d = dictOf({{"b_key", "1 < 2 & 3"}, {"empty", ""}, {"nest", dictOf({{"in", "v"}})}});
  XmlError err;
  XmlDocument doc = Dict2XMLDocument(d, &err);
  EXPECT_FALSE(err.isError());
  ASSERT_TRUE(doc.documentElement());
  EXPECT_EQ(doc.documentElement()->name(), QStringLiteral("root"));
  const QString text = doc.toString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<b_key>1 &lt; 2 &amp; 3</b_key>"))) << text.toStdString();
  // An empty value is written as a start and an end tag, not in the short form with one tag.
  EXPECT_TRUE(text.contains(QStringLiteral("<empty></empty>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<in>v</in>")));
}

TEST(CommUtilXml, RoundTripKeepsValuesExactly) {
  // These are values that XML handling easily alters: a parser turns a raw CR LF into a single LF,
  // and blank or padded text can be mistaken for indentation. Each has to come back character for
  // character.
  DictPtr d = dictOf({{"multi", "line one\nline two\n\nline four"},
                      {"crlf", "a\r\nb"},
                      {"spaces", "  padded  "},
                      {"blank", " "},
                      {"umlaut", "Musterstraße „88“ …"},
                      {"marks", "<tag> & \"q\" 'a'"},
                      {"empty", ""},
                      {"nest", dictOf({{"x", "1"}, {"y", dictOf({{"z", "deep"}})}})}});
  XmlError err;
  const QString text = Dict2XMLDocument(d).toString();
  DictPtr back = XMLString2Dict(text, &err);
  ASSERT_TRUE(back) << err.message.toStdString();
  EXPECT_TRUE(*back == *d) << text.toStdString();
  // The key order is asked for on its own, so it is checked whether or not == looks at it.
  EXPECT_EQ(back->keys(), d->keys());
}

TEST(CommUtilXml, ControlCharactersXmlCannotCarryAreLeftOut) {
  // XML 1.0 does not allow the character with code 1, not even as a reference, so the writer drops
  // it. The tab is allowed and stays.
  DictPtr d = dictOf({{"k", QStringLiteral("a") + QChar(1) + QStringLiteral("b\tc")}});
  DictPtr back = XMLString2Dict(Dict2XMLDocument(d).toString());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->str("k"), QStringLiteral("ab\tc"));
}

TEST(CommUtilXml, InvalidKeyIsAnXmlError) {
  // The keys fail as names in different ways: a digit first, a blank inside, no character at all,
  // and markup. The valid key before each of them shows that one bad key is enough for the error.
  for (const char* key : {"1abc", "has space", "", "a<b"}) {
    XmlError err;
    Dict2XMLDocument(dictOf({{"ok", "1"}, {QString::fromUtf8(key), "v"}}), &err);
    EXPECT_EQ(err.code, kXmlInvalidName) << key;
    EXPECT_FALSE(err.message.isEmpty());
  }
}

TEST(CommUtilXml, ReaderAndWriterAcceptTheSameNames) {
  // A name the reader takes must also be written (or every save stops), and
  // one written must be read back (or the next start stops). Names outside
  // XML 1.0 fifth edition are refused by both.
  const struct {
    char32_t cp;
    bool fifthStart, fifthInside;  // allowed first, allowed after the first
  } cases[] = {
      {0x3007, true, true},  {0x2180, true, true},  {0x2181, true, true},  {0x2182, true, true},
      {0x3021, true, true},  {0x3029, true, true},  {0x212E, true, true},  {0x0387, true, true},
      {0x06DD, true, true},  {0x06DE, true, true},  {0x200C, true, true},  {0xF900, true, true},
      {0x10000, true, true}, {0xEFFFF, true, true}, {0x00B7, false, true}, {0x0300, false, true},
      {0x203F, false, true}, {'7', false, true},    {'-', false, true},    {0x00D7, false, false},
      {0x037E, false, false}, {0x2000, false, false}, {0xFDD0, false, false}, {0xE000, false, false},
      {0xF0000, false, false}, {0x2190, false, false}, {0x3000, false, false},
  };
  // Letter numbers, ideographs and marks that the reader takes after a name's
  // first character: a name with one of them there is written as well.
  const QList<char32_t> takenInside = {0x3007, 0x2180, 0x2181, 0x2182, 0x3021,
                                       0x3029, 0x212E, 0x0387, 0x06DD, 0x06DE};
  for (const auto& c : cases) {
    // Code points above 0xFFFF take two UTF-16 units, so the text is made with fromUcs4 and not
    // from a single QChar.
    const QString ch = QString::fromUcs4(&c.cp, 1);
    for (const bool first : {true, false}) {
      // The k is valid in either place, so the verdict on the name hangs on the tested character
      // alone.
      const QString name = first ? ch + QStringLiteral("k") : QStringLiteral("k") + ch;
      SCOPED_TRACE(std::to_string(uint32_t(c.cp)) + (first ? " first" : " inside"));
      XmlError written;
      Dict2XMLDocument(dictOf({{name, "v"}}), &written);
      XmlError read;
      // The tags are joined by hand and not by the writer, so the reader is asked even about names
      // that the writer refuses.
      const DictPtr d = XMLBytes2Dict("<root><" + name.toUtf8() + ">v</" + name.toUtf8() + "></root>", &read);
      EXPECT_EQ(written.isError(), read.isError()) << read.message.toStdString();
      EXPECT_EQ(XmlDocument::isValidName(name), !written.isError());
      // The table binds in one direction only: what it forbids must be refused, while what it
      // allows may still be refused as long as both sides agree. 0x00B7 before the k must fail;
      // after the k it only has to be treated alike. The next check is stricter for the characters
      // in takenInside.
      if (!(first ? c.fifthStart : c.fifthInside)) EXPECT_TRUE(written.isError());
      if (!first && takenInside.contains(c.cp)) EXPECT_FALSE(written.isError());
      if (!read.isError()) EXPECT_EQ(d->str(name), QStringLiteral("v"));
    }
  }
}

TEST(CommUtilXml, NamesWithAColonReadAndWriteAlike) {
  // The reader works without namespaces, so a prefixed name is a plain name
  // there: it must be written back, or every later save of the file stops.
  const struct {
    const char* name;
    // Whether both directions accept the name. In this table that takes exactly one colon with a
    // valid name start on either side: a:b passes, a:1 fails on its second part and a:b:c on its
    // second colon.
    bool ok;
  } cases[] = {
      {"a:b", true},   {"xmlns:x", true}, {"xml:lang", true}, {"pass:offset", true}, {"\u00e4:\u00f6", true},
      {"a:", false},   {":a", false},     {":", false},       {"a::b", false},       {"a:b:c", false},
      {"a:1", false},  {"a:-", false},    {"1:a", false},     {"a:.", false},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    SCOPED_TRACE(c.name);
    const QByteArray tag = name.toUtf8();
    XmlError read;
    const DictPtr d = XMLBytes2Dict("<root><" + tag + ">x</" + tag + "></root>", &read);
    XmlError written;
    const QString text = Dict2XMLDocument(dictOf({{name, "x"}}), &written).toString();
    EXPECT_EQ(!read.isError(), c.ok) << read.message.toStdString();
    EXPECT_EQ(!written.isError(), c.ok) << written.message.toStdString();
    EXPECT_EQ(XmlDocument::isValidName(name), c.ok);
    // A refused name has no parsed value to look up and no written file to read back.
    if (!c.ok) continue;
    EXPECT_EQ(d->str(name), QStringLiteral("x"));
    // Written, the file reads back as the same settings.
    XmlError again;
    const DictPtr back = XMLString2Dict(text, &again);
    ASSERT_TRUE(back) << again.message.toStdString();
    EXPECT_TRUE(*back == *dictOf({{name, "x"}})) << text.toStdString();
  }
}

TEST(CommUtilXml, EveryPlainAsciiNameReadsAndWrites) {
  // Letters, digits, "_", "-" and "." in every place they may stand: the
  // reader takes each of these names, and so does the writer.
  QString starts = QStringLiteral("_"), inner = QStringLiteral("_-.");
  // The distance from 'a' is added to 'A' to get the capital, so each pass appends a pair such as
  // b and B. With the underscore, starts ends up with 53 characters.
  for (char c = 'a'; c <= 'z'; ++c) starts += QChar(c), starts += QChar(c - 'a' + 'A');
  for (char c = '0'; c <= '9'; ++c) inner += QChar(c);
  // Whatever may begin a name may also stand later in it, but not the reverse: digits, the hyphen
  // and the dot are never tried in first place.
  inner += starts;
  // 53 first characters times 66 following ones make 3498 names. The underscore is in inner twice,
  // so its pairs are merely tried twice.
  for (const QChar first : starts) {
    for (const QChar next : inner) {
      const QString name = QString(first) + next;
      XmlError read, written;
      XMLBytes2Dict("<root><" + name.toUtf8() + "/></root>", &read);
      Dict2XMLDocument(dictOf({{name, "v"}}), &written);
      EXPECT_FALSE(read.isError()) << name.toStdString();
      EXPECT_FALSE(written.isError()) << name.toStdString();
    }
  }
}

TEST(CommUtilXml, ReadsElementsByTheirFirstChild) {
  XmlError err;
  // The first child decides what an element becomes. d opens with a line break and indentation and
  // still turns into a dictionary, so such blanks are passed over when elements follow, while k
  // holds nothing but blanks and keeps them. h opens with text, so its inner element and the text
  // behind that are left out.
  DictPtr d = XMLString2Dict(QStringLiteral(
      "<?xml version=\"1.0\"?>\n<anything>\n  <a attr=\"x\">text</a>\n  <b/>\n  <c></c>\n"
      "  <d>\n    <e>1</e>\n    <f><g>2</g></f>\n  </d>\n  <h>first<i>ignored</i>more</h>\n"
      "  <a>second</a>\n  <!-- comment -->\n  <j><![CDATA[<raw> & ]]>tail</j>\n  <k>  </k>\n"
      "</anything>"),
      &err);
  ASSERT_TRUE(d) << err.message.toStdString();
  // a appears once, at the place of its first element, although its value comes from the later
  // one. The comment node and the attribute leave no key.
  EXPECT_EQ(d->keys(), (QStringList{"a", "b", "c", "d", "h", "j", "k"}));
  EXPECT_EQ(d->str("a"), QStringLiteral("second"));  // later replaces earlier
  EXPECT_EQ(d->str("b"), QString());
  EXPECT_EQ(d->str("c"), QString());
  DictPtr nd = d->value("d").toDict();
  ASSERT_TRUE(nd);
  EXPECT_EQ(nd->str("e"), QStringLiteral("1"));
  EXPECT_EQ(nd->value("f").toDict()->str("g"), QStringLiteral("2"));
  EXPECT_EQ(d->str("h"), QStringLiteral("first"));
  // The CDATA section and the text right behind it join into one value, and the markup inside the
  // section stays literal.
  EXPECT_EQ(d->str("j"), QStringLiteral("<raw> & tail"));
  EXPECT_EQ(d->str("k"), QStringLiteral("  "));
}

TEST(CommUtilXml, MalformedTextGivesAnErrorWithNumberAndMessage) {
  // Unlike in the JSON reader, empty or blank text is a failure here, and so are a second root
  // element and an entity that was never declared.
  for (const char* text : {"<root><a>1</root>", "", "   ", "<root>", "not xml", "<root/><x/>",
                           "<root>&undefined;</root>"}) {
    XmlError err;
    EXPECT_FALSE(XMLString2Dict(QString::fromUtf8(text), &err)) << text;
    EXPECT_NE(err.code, 0) << text;
    EXPECT_FALSE(err.message.isEmpty()) << text;
  }
}

TEST(CommUtilXml, RootWithoutChildrenGivesEmptyDictionary) {
  XmlError err;
  DictPtr d = XMLString2Dict(QStringLiteral("<root/>"), &err);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isEmpty());
  // A document that was only default-constructed also converts to an empty dictionary and not to
  // null, which the dereference here relies on.
  EXPECT_TRUE(XMLDocument2Dict(XmlDocument())->isEmpty());
}

TEST(CommUtilXml, ServerReplyFieldsReadAsTexts) {
  // The root is named reply here, so the reader does not insist on the name "root" that the writer
  // gives it.
  DictPtr d = XMLString2Dict(QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><reply><code1>0</code1>"
      "<code2>AbC+/=</code2></reply>"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->str("code1"), QStringLiteral("0"));
  EXPECT_EQ(d->str("code2"), QStringLiteral("AbC+/="));
}

TEST(CommUtilXml, EndlesslyNestedReplyIsAnErrorNotACrash) {
  // Gives depth start tags, one x and depth end tags: nested(2) is <a><a>x</a></a>. The outermost
  // a is the document element, so the key a found below belongs to the second level.
  const auto nested = [](int depth) {
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("x") +
           QStringLiteral("</a>").repeated(depth);
  };
  XmlError err;
  DictPtr deep = XMLString2Dict(nested(100), &err);
  ASSERT_TRUE(deep);  // any depth a real reply or preferences file has reads as usual
  EXPECT_EQ(err.code, 0);
  EXPECT_EQ(deep->keys(), QStringList{QStringLiteral("a")});
  // Half a million levels must end in an error that mentions the nesting instead of using up the
  // stack. The exact limit is left open: 100 levels have to pass, 500000 have to fail.
  EXPECT_FALSE(XMLString2Dict(nested(500000), &err));
  EXPECT_NE(err.code, 0);
  EXPECT_TRUE(err.message.contains(QStringLiteral("nested"))) << err.message.toStdString();
}
