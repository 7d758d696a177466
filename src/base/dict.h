/*
 * Each key stands in a list that gives the order and in a hash that gives the value. The changing
 * methods keep the two in step, while lookups use the hash alone. Nested dictionaries are held by
 * shared pointer, so copying a value or a whole dictionary shares the nested ones instead of
 * cloning them.
 */
#pragma once
// Ordered string dictionary whose values are texts or nested dictionaries.
// Enumeration follows insertion order; replacing a value keeps its place.

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

class Dict;
using DictPtr = std::shared_ptr<Dict>;

class DictValue {
public:
  // Holds an empty text, the variant's first alternative, so a missing key looked up without a
  // default reads as "".
  DictValue() = default;
  DictValue(const QString& s) : mV(s) {}  // NOLINT(google-explicit-constructor)
  DictValue(const char* s) : mV(QString::fromUtf8(s)) {}  // NOLINT
  // A null pointer still counts as a dictionary: isDict() is true while toDict() gives null.
  DictValue(DictPtr d) : mV(std::move(d)) {}  // NOLINT
  bool isString() const { return std::holds_alternative<QString>(mV); }
  bool isDict() const { return std::holds_alternative<DictPtr>(mV); }
  // A nested dictionary reads as empty text.
  QString toString() const { return isString() ? std::get<QString>(mV) : QString(); }
  DictPtr toDict() const { return isDict() ? std::get<DictPtr>(mV) : nullptr; }
  bool operator==(const DictValue& o) const;

private:
  std::variant<QString, DictPtr> mV;
};

class Dict {
public:
  static DictPtr create() { return std::make_shared<Dict>(); }
  bool hasKey(const QString& key) const { return mValues.contains(key); }
  DictValue value(const QString& key, const DictValue& def = DictValue()) const {
    auto it = mValues.constFind(key);
    return it == mValues.constEnd() ? def : it.value();
  }
  // The text under key; empty when missing or nested.
  QString str(const QString& key) const { return value(key).toString(); }
  void set(const QString& key, const DictValue& v) {
    // The test must come before the insert; afterwards the key would always be found and never
    // reach mKeys.
    if (!mValues.contains(key)) mKeys.append(key);
    mValues.insert(key, v);
  }
  // A key removed and set again moves to the end of the order.
  bool remove(const QString& key) {
    if (!mValues.remove(key)) return false;
    mKeys.removeOne(key);
    return true;
  }
  void clear() {
    mKeys.clear();
    mValues.clear();
  }
  int count() const { return int(mKeys.size()); }
  bool isEmpty() const { return mKeys.isEmpty(); }
  const QStringList& keys() const { return mKeys; }
  bool operator==(const Dict& o) const;

private:
  QStringList mKeys;
  QHash<QString, DictValue> mValues;
};

inline bool DictValue::operator==(const DictValue& o) const {
  if (isString() != o.isString()) return false;
  if (isString()) return toString() == o.toString();
  DictPtr a = toDict(), b = o.toDict();
  // Two null dictionaries are equal, but a null one differs from an empty one.
  if (!a || !b) return a == b;
  return *a == *b;
}

// Order does not count: keys a,b equal b,a. Since keys are distinct, equal counts and finding each
// key in o suffice.
inline bool Dict::operator==(const Dict& o) const {
  if (mKeys.size() != o.mKeys.size()) return false;
  for (const QString& k : mKeys) {
    if (!o.hasKey(k) || !(value(k) == o.value(k))) return false;
  }
  return true;
}
