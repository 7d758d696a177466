#pragma once
// Customer-number lists: comma lists of numbers and ranges ("1,2,3" or "1-3").
//
// PruneCsv expands a list into its normal form: the distinct numbers in
// ascending order, joined by "," without blanks. Pieces that are neither a
// number nor a readable range are left out; a fraction is dropped ("1.9"
// counts as 1; a fractional upper bound as the whole numbers below it). A
// piece that begins with "-" is one negative number, never a range.
// Numbers are 64-bit; at most kMaxCustNos numbers are expanded in all: a
// list that names more (say "1-2000000000") gives the empty text, which
// callers already report as invalid input.
//
// CondenseCsv writes the normal form with every run of three or more
// consecutive numbers as "first-last" ("1-3,5,6,8,10-12"). Negative numbers
// stand one by one ("-2,-1,0-2"): PruneCsv reads a piece that begins with
// "-" as one number, so the condensed list always expands to the same numbers.

#include <QString>

constexpr qint64 kMaxCustNos = 10000;

QString PruneCsv(const QString& text);
QString CondenseCsv(const QString& text);
// Whether the list names more than kMaxCustNos numbers (PruneCsv then gives "").
bool CsvNamesTooMany(const QString& text);
