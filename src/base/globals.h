#pragma once
// Module functions every subsystem uses to talk to the user, to the log and
// to the preferences.

#include "base/dict.h"

#include <QReadWriteLock>
#include <QString>

// The process-wide preference dictionary; null until the preferences store creates it.
extern DictPtr gPrefsDict;
// Guards gPrefsDict where a worker thread may read it while the UI thread
// changes it. SysPref, SetSysPref, Log and the preferences store take it;
// code that reads or assigns entries directly from a worker takes it too.
QReadWriteLock& PrefsLock();

// Modal error box: caution icon, one OK button, title "Error".
void ErrMsgBox(const QString& msg);
// Type 48 shows ErrMsgBox and returns 0; any other type a plain box with an empty title.
int MyMsgBox(const QString& msg, int type);
// Two line ends: separates a message from its detail.
QString DEOL();
// One trimmed line to the system debug log while logging is on.
void Log(const QString& msg);

// The logging flag of the run, taken from the preferences at start and
// switched in the About box. Safe to read from a worker thread.
bool LoggingEnabled();
void SetLoggingEnabled(bool on);

// The value stored under key; a key without an entry ends the program.
QString SysPref(const QString& key);
// Replaces the value of an existing key; never adds one. A missing key ends the program.
void SetSysPref(const QString& key, const QString& value);
