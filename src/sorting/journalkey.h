#pragma once
// The key of this installation that the move-back journal is signed with, and
// the mark of this installation's temporary copies. Both come from the
// installation secret of the configuration folder, so that a journal (or a
// half-written copy) that another installation, or anyone without the secret,
// wrote never passes for one of ours.

#include <QByteArray>

namespace JournalKey {

// The signature of one journal line's fields: HMAC-SHA256 with the journal
// key, its first 16 bytes as 32 lower-case hexadecimal digits.
QByteArray Sign(const char* data, qsizetype n);
constexpr qsizetype kSignatureChars = 32;

// The mark in the names of this installation's temporary copies: 8
// hexadecimal digits.
QByteArray CopyTag();

// Puts another secret in place of the installation's (fuzzing, tests of a
// foreign installation); empty goes back to the installation's own.
void SetSecretForTesting(const QByteArray& secret);
// The secret is read again at its next use, as by a new start of the program.
void NewRunForTesting();

}  // namespace JournalKey
