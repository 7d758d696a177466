#pragma once
// A test program run again as a child process that does one job instead of
// the tests: for work that must happen in a process of its own (one that a
// test kills, or a fresh start of the program). The child is named by the
// environment variable FENNICK_TEST_CHILD; test_main runs it in place of the
// tests, with the recording seams installed and the environment it was given
// (its configuration folder included).

#include <QByteArray>
#include <QList>
#include <QPair>

#include <sys/types.h>

using TestChildFn = int (*)();

// Registers a child by name (from a static initialiser); returns true.
bool RegisterTestChild(const char* name, TestChildFn fn);
// Runs the registered child; 127 when there is none of that name.
int RunTestChild(const char* name);

// Starts this program as the child name, with env added to the environment.
// Forked and exec'd (not QProcess, whose start ThreadSanitizer builds cannot
// follow); everything the child needs is prepared before the fork. -1 on failure.
pid_t StartTestChild(const char* name, const QList<QPair<QByteArray, QByteArray>>& env);
// Waits for the child; its wait status.
int WaitTestChild(pid_t pid);
