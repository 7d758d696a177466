/*
 * Checks that a Result holds either a value or an error, using small functions that return one or
 * the other: for plain values, for a value and error of the same type, for no value at all and for
 * a move-only value.
 */
#include "base/result.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Failing marks the text as the error; a plain return becomes the value. Half(4) gives 2, Half(3)
// the error "3 is odd".
Result<int> Half(int n) {
  if (n % 2 != 0) return Failing(QStringLiteral("%1 is odd").arg(n));
  return n / 2;
}

// A value and an error of one type must not be taken for each other.
Result<QString> Named(bool ok) {
  if (!ok) return Failing(QStringLiteral("no name"));
  return QStringLiteral("name");
}

struct Why {
  int code = 0;
  QString text;
};

// With void there is no value to give, so the empty braces mean success.
Result<void, Why> Step(int code) {
  if (code != 0) return Failing(Why{code, QStringLiteral("failed")});
  return {};
}

}  // namespace

TEST(Result, CarriesItsValueOrItsError) {
  const struct {
    int n;
    bool ok;
    int value;
    QString error;
  } cases[] = {{4, true, 2, QString()}, {0, true, 0, QString()}, {3, false, -1, QStringLiteral("3 is odd")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const Result<int> r = Half(c.n);
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(bool(r), c.ok);
    EXPECT_EQ(r.valueOr(-1), c.value);
    // Only the side that is present may be read.
    if (c.ok)
      EXPECT_EQ(*r, c.value);
    else
      EXPECT_EQ(r.error(), c.error);
  }

  const Result<QString> named = Named(true);
  ASSERT_TRUE(named);
  EXPECT_EQ(*named, QStringLiteral("name"));
  const Result<QString> unnamed = Named(false);
  ASSERT_FALSE(unnamed);
  EXPECT_EQ(unnamed.error(), QStringLiteral("no name"));
  EXPECT_EQ(unnamed.valueOr(QStringLiteral("none")), QStringLiteral("none"));
}

TEST(Result, AStepWithoutValueAndAnErrorOfItsOwnKind) {
  EXPECT_TRUE(Step(0));
  const Result<void, Why> failed = Step(5);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, 5);
  EXPECT_EQ(failed.error().text, QStringLiteral("failed"));
}

TEST(Result, AValueThatCannotBeCopiedIsMovedOut) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  ASSERT_TRUE(r);
  // std::move is required because a unique_ptr cannot be copied; the pointer then belongs to
  // taken.
  const std::unique_ptr<int> taken = std::move(r).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 7);
}
