/*
 * Turns a server reply into customer entries with their galleries, recording faults instead of
 * stopping at them. DecodeCustGalReply reads each member through MemberCheck, which keeps the
 * first absent and the first unreadable name. Faults and AppendReadable then work from these
 * entries without going back to the reply: one describes what is wrong, the other keeps what is
 * usable.
 */
#include "server/custgalreply.h"

namespace {

// Reads key into out as far as it is there; tells whether it is there as text.
bool ReadText(const DictPtr& d, const QString& key, QString& out) {
  const DictValue v = d->value(key);
  out = v.toString();
  return d->hasKey(key) && v.isString();
}

// Notes the first absent and the first unreadable member of a record.
struct MemberCheck {
  const DictPtr& d;
  QString& absent;
  QString& unreadable;
  QString Text(const char* key) {
    const QString k = QString::fromLatin1(key);
    QString out;
    const bool text = ReadText(d, k, out);
    // An absent member counts as unreadable too, while one that is there but not text sets only
    // unreadable. Later faults never replace the first.
    if (!d->hasKey(k) && absent.isEmpty()) absent = k;
    if (!text && unreadable.isEmpty()) unreadable = k;
    return out;
  }
  int64_t Number(const char* key) { return ReplyNumber(Text(key)); }
};

GalEntry ReadGallery(const QString& key, const DictPtr& g) {
  GalEntry e;
  e.key = key;
  e.rec = std::make_shared<GalRec>();
  // The check writes straight into e's two fault strings, so e must outlive it.
  MemberCheck m{g, e.absent, e.unreadable};
  e.rec->id = m.Number("id");
  e.rec->no = m.Number("no");
  e.rec->cust_id = m.Number("cust_id");
  e.rec->password = m.Text("password");
  const QString app = QStringLiteral("application");
  const bool appText = ReadText(g, app, e.rec->application);
  // "application" is optional: its absence is no fault, but a value that is not text is.
  if (g->hasKey(app) && !appText && e.unreadable.isEmpty()) e.unreadable = app;
  return e;
}

}  // namespace

CustGalReply DecodeCustGalReply(const DictPtr& reply) {
  CustGalReply out;
  if (!reply) return out;
  for (const QString& key : reply->keys()) {
    const DictValue v = reply->value(key);
    if (v.isString()) continue;
    CustEntry e;
    e.key = key;
    const DictPtr c = v.toDict();
    if (!c) {
      e.notACustomer = true;
      out.customers.push_back(std::move(e));
      continue;
    }
    e.rec = std::make_shared<CustRec>();
    MemberCheck m{c, e.absent, e.unreadable};
    e.rec->id = m.Number("id");
    e.rec->no = m.Number("no");
    e.rec->password = m.Text("password");
    // Must be taken before "lastname" is read. With id, number and password fine and "lastname"
    // missing, this stays true although the customer ends up unreadable.
    e.passwordRead = e.unreadable.isEmpty();
    e.rec->lastname = m.Text("lastname");
    e.rec->eventname = m.Text("eventname");
    const QString galleriesKey = QStringLiteral("galleries");
    // Tells a missing "galleries" member from one that is there but yields no entries.
    e.hasGalleries = c->hasKey(galleriesKey);
    if (const DictPtr gals = c->value(galleriesKey).toDict())
      for (const QString& gk : gals->keys())
        if (const DictPtr g = gals->value(gk).toDict()) e.galleries.push_back(ReadGallery(gk, g));
    out.customers.push_back(std::move(e));
  }
  return out;
}

QStringList CustGalReply::Faults() const {
  QStringList faults;
  for (const CustEntry& c : customers) {
    if (c.notACustomer) {
      faults << QStringLiteral("member ") + c.key + QStringLiteral(" is no customer");
      continue;
    }
    if (!c.unreadable.isEmpty())
      faults << QStringLiteral("customer ") + c.key + QStringLiteral(": ") + c.unreadable +
                    QStringLiteral(" missing or not text");
    for (const GalEntry& g : c.galleries)
      if (!g.Readable())
        faults << QStringLiteral("gallery ") + c.key + QLatin1Char('/') + g.key + QStringLiteral(": ") +
                      g.unreadable + QStringLiteral(" missing or not text");
  }
  return faults;
}

void AppendReadable(const CustGalReply& reply, std::vector<CustRecPtr>& custs, std::vector<GalRecPtr>& gals,
                    QString* lastPassword) {
  for (const CustEntry& c : reply.customers) {
    if (c.notACustomer) continue;
    // Comes before the Readable test so that a customer with only a bad name still supplies its
    // password.
    if (c.passwordRead && lastPassword) *lastPassword = c.rec->password;
    if (!c.Readable()) continue;
    CustRec::AppendIfNotExists(custs, c.rec);
    for (const GalEntry& g : c.galleries) {
      if (!g.Readable()) continue;
      // An empty password, as a group gallery has, must not wipe out the one found before.
      if (!g.rec->password.isEmpty() && lastPassword) *lastPassword = g.rec->password;
      GalRec::AppendIfNotExists(gals, g.rec);
    }
  }
}
