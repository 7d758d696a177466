#pragma once
// Customers and galleries of the gallery server, as read from its replies.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct CustRec {
  int64_t id = 0;
  int64_t no = 0;
  QString password;
  QString lastname;
  QString eventname;

  // Appends rec unless a record with its id is already in the list.
  static void AppendIfNotExists(std::vector<std::shared_ptr<CustRec>>& list,
                                const std::shared_ptr<CustRec>& rec);
};

struct GalRec {
  int64_t id = 0;
  int64_t no = 0;
  int64_t cust_id = 0;
  QString password;  // empty for the customer's group gallery
  QString application;

  static void AppendIfNotExists(std::vector<std::shared_ptr<GalRec>>& list,
                                const std::shared_ptr<GalRec>& rec);
};

using CustRecPtr = std::shared_ptr<CustRec>;
using GalRecPtr = std::shared_ptr<GalRec>;

// The whole part of the leading decimal number of a reply field ("12.000000",
// "12", " -3.9x"); 0 when the text does not begin with a number.
int64_t ReplyNumber(const QString& text);
