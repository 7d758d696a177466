#pragma once
// Localisable texts. Every text constant is a function of its owner named
// like the constant, taking the language (empty = the user's language), that
// looks its text up anew on each call by "Owner.NAME" with the English default.

#include <QString>

// The platform lookup: the translation of key for lang, else englishDefault. Never fails.
QString LocalizedText(const QString& key, const QString& englishDefault, const QString& lang);

// Declares the constant NAME of the owner whose name is OWNER (a string) with
// its English default (UTF-8 literal). Use inside the owner's namespace or class
// (add `static` before it in a class).
#define FENNICK_TEXT(OWNER, NAME, DEFAULT)                                              \
  inline QString NAME(const QString& lang = QString()) {                               \
    return LocalizedText(QStringLiteral(OWNER "." #NAME), QString::fromUtf8(DEFAULT), lang); \
  }
