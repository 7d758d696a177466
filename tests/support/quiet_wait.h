#pragma once
// The one kind of fixed wait the tests keep: after the thing under test has
// ended, the event loop runs on for a bounded time so that a late reply, a
// further tick or a retry would show up; the checks after it say that none
// did. A test that waits for something to happen waits on its condition
// (QTest::qWaitFor) instead.

#include <QTest>

inline void ExpectNothingMoreWithin(int ms) { QTest::qWait(ms); }
