// Fuzz target: the preferences file read, written and read again. Whatever
// reads must write (a key that cannot be written would stop every save) and
// must read back as the same settings.

#include "base/commutil.h"
#include "base/dict.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool Same(const DictPtr& a, const DictPtr& b) {
  if (a->keys() != b->keys()) return false;
  for (const QString& k : a->keys()) {
    const DictValue va = a->value(k), vb = b->value(k);
    if (va.isString() != vb.isString()) return false;
    if (va.isString() ? va.toString() != vb.toString() : !Same(va.toDict(), vb.toDict())) return false;
  }
  return true;
}

[[noreturn]] void Fail(const char* what, const QString& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  XmlError err;
  const DictPtr first = CommUtil::XMLBytes2Dict(bytes, &err);
  if (!first) return 0;  // the file is damaged: the program stops without touching it
  XmlError werr;
  const XmlDocument doc = CommUtil::Dict2XMLDocument(first, &werr);
  if (werr.isError()) Fail("a setting that was read cannot be written", werr.message);
  const QString text = doc.toString();
  XmlError rerr;
  const DictPtr again = CommUtil::XMLBytes2Dict(text.toUtf8(), &rerr);
  if (!again) Fail("the written file does not read", rerr.message + QStringLiteral("\n") + text);
  if (!Same(first, again)) Fail("the settings changed on the way", text);
  return 0;
}
