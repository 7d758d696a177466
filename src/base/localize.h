#pragma once
// Localisable texts. Every text constant is a function of its owner named
// like the constant, taking the language (empty = the user's language), that
// looks its text up anew on each call by "Owner.NAME" with the English default.

#include <QString>

// The platform lookup: the translation of key for lang, else englishDefault. Never fails.
// An empty lang stands for the user's language (the language of QLocale()).
QString LocalizedText(const QString& key, const QString& englishDefault, const QString& lang);

// Installs (or, with a null text, removes) the translation of key for a language
// ("de", "fr", ... as QLocale names its languages). Only English ships; this is
// where translations are fed in. Safe from any thread.
void SetTranslation(const QString& lang, const QString& key, const QString& text);
// Removes every installed translation.
void ClearTranslations();

// Declares the constant NAME of the owner whose name is OWNER (a string) with
// its English default (UTF-8 literal). Use inside the owner's namespace or class
// (add `static` before it in a class).
#define FENNICK_TEXT(OWNER, NAME, DEFAULT)                                              \
  inline QString NAME(const QString& lang = QString()) {                               \
    return LocalizedText(QStringLiteral(OWNER "." #NAME), QString::fromUtf8(DEFAULT), lang); \
  }
