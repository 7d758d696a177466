#pragma once
// The one reader of the gallery server's customer replies ("cust_gal_data",
// "create_gal", "create_custgals"): every customer member of a reply with its
// galleries, and for each one what, if anything, is wrong with it. The reader
// decides nothing: a caller that skips a bad customer and one that refuses the
// whole reply read the same entries and apply their own rule.

#include "base/dict.h"
#include "server/custrec.h"

#include <QString>

#include <vector>

struct GalEntry {
  QString key;
  // Every member there is, read as text; a missing one stays empty.
  GalRecPtr rec;
  // The first of "id", "no", "cust_id", "password" that is absent; empty when all are there.
  QString absent;
  // The first member missing or not text ("application" counts only where it
  // is there); empty when the gallery reads cleanly.
  QString unreadable;
  bool Readable() const { return unreadable.isEmpty(); }
};

struct CustEntry {
  QString key;
  // The member is no dictionary at all: nothing below holds.
  bool notACustomer = false;
  CustRecPtr rec;
  // The first of "id", "no", "password", "lastname", "eventname" that is absent.
  QString absent;
  // The first of them that is missing or not text; empty when the customer reads cleanly.
  QString unreadable;
  // "id", "no" and "password" read as text, whatever follows.
  bool passwordRead = false;
  bool hasGalleries = false;
  std::vector<GalEntry> galleries;
  bool Readable() const { return !notACustomer && unreadable.isEmpty(); }
};

struct CustGalReply {
  std::vector<CustEntry> customers;
  // A short account of every bad customer and gallery, for the log.
  QStringList Faults() const;
};

// Text members of the reply (a status, say) are no customers and are passed over.
CustGalReply DecodeCustGalReply(const DictPtr& reply);

// The rule of the callers that pass over a bad customer or gallery and keep
// the rest: the readable records are appended (one per id). lastPassword, when
// given, becomes the last customer or gallery password the reply names (a
// gallery just created); a customer's password counts once its id, number and
// password are read, even should the customer be bad after all.
void AppendReadable(const CustGalReply& reply, std::vector<CustRecPtr>& custs, std::vector<GalRecPtr>& gals,
                    QString* lastPassword = nullptr);
