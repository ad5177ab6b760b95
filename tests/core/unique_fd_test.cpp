#include "core/unique_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace varscreen {
namespace {

bool is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

// Two fresh descriptors, the ends of a pipe.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int ends[2];
    if (::pipe(ends) == 0) {
      read_end = ends[0];
      write_end = ends[1];
    }
  }
};

TEST(UniqueFd, ClosesWhenItGoesAway) {
  const Pipe pipe;
  ASSERT_GE(pipe.read_end, 0);
  {
    const UniqueFd read_end(pipe.read_end);
    const UniqueFd write_end(pipe.write_end);
    EXPECT_TRUE(is_open(pipe.read_end));
    EXPECT_EQ(read_end.get(), pipe.read_end);
    EXPECT_TRUE(read_end.valid());
  }
  EXPECT_FALSE(is_open(pipe.read_end));
  EXPECT_FALSE(is_open(pipe.write_end));
}

TEST(UniqueFd, EmptyHoldsNothing) {
  UniqueFd none;
  EXPECT_EQ(none.get(), -1);
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(none.close(), 0);
  EXPECT_EQ(none.release(), -1);
}

TEST(UniqueFd, MovesOwnershipOnce) {
  const Pipe pipe;
  ASSERT_GE(pipe.read_end, 0);
  const UniqueFd write_end(pipe.write_end);
  UniqueFd first(pipe.read_end);
  {
    const UniqueFd second(std::move(first));
    EXPECT_EQ(first.get(), -1);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(second.get(), pipe.read_end);
  }
  // The moved-from owner does not close it a second time, nor anything else.
  EXPECT_FALSE(is_open(pipe.read_end));
  EXPECT_TRUE(is_open(pipe.write_end));
}

TEST(UniqueFd, MoveAssignmentClosesWhatTheTargetHeld) {
  const Pipe old_pipe;
  const Pipe new_pipe;
  ASSERT_GE(old_pipe.read_end, 0);
  ASSERT_GE(new_pipe.read_end, 0);
  const UniqueFd old_write(old_pipe.write_end);
  const UniqueFd new_write(new_pipe.write_end);
  UniqueFd target(old_pipe.read_end);
  UniqueFd source(new_pipe.read_end);
  target = std::move(source);
  EXPECT_FALSE(is_open(old_pipe.read_end));
  EXPECT_TRUE(is_open(new_pipe.read_end));
  EXPECT_EQ(target.get(), new_pipe.read_end);
  EXPECT_EQ(source.get(), -1);  // NOLINT(bugprone-use-after-move)

  // Assigning an owner to itself keeps the descriptor open.
  UniqueFd& alias = target;
  target = std::move(alias);
  EXPECT_TRUE(is_open(new_pipe.read_end));
}

TEST(UniqueFd, ReleaseLeavesTheDescriptorOpen) {
  const Pipe pipe;
  ASSERT_GE(pipe.read_end, 0);
  const UniqueFd write_end(pipe.write_end);
  {
    UniqueFd owner(pipe.read_end);
    EXPECT_EQ(owner.release(), pipe.read_end);
  }
  EXPECT_TRUE(is_open(pipe.read_end));
  ::close(pipe.read_end);
}

TEST(UniqueFd, ResetClosesTheOldAndTakesTheNew) {
  const Pipe pipe;
  ASSERT_GE(pipe.read_end, 0);
  UniqueFd owner(pipe.read_end);
  owner.reset(pipe.write_end);
  EXPECT_FALSE(is_open(pipe.read_end));
  EXPECT_EQ(owner.get(), pipe.write_end);
  owner.reset();
  EXPECT_FALSE(is_open(pipe.write_end));
  EXPECT_FALSE(owner.valid());
}

TEST(UniqueFd, CloseReportsTheFailureAndLetsGo) {
  const Pipe pipe;
  ASSERT_GE(pipe.read_end, 0);
  const UniqueFd write_end(pipe.write_end);
  UniqueFd owner(pipe.read_end);
  EXPECT_EQ(owner.close(), 0);
  EXPECT_FALSE(is_open(pipe.read_end));
  EXPECT_FALSE(owner.valid());

  // A descriptor that is no longer open: the close fails with EBADF, and
  // the owner lets go of it all the same.
  UniqueFd stale(pipe.read_end);
  EXPECT_EQ(stale.close(), EBADF);
  EXPECT_FALSE(stale.valid());
}

}  // namespace
}  // namespace varscreen
