// Allocation failures injected into the client's calls: whichever allocation fails, the caller
// sees the runtime's one exception, and the next call gets its own answer, not an old reply.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/tests/ClientRuntimeServer.h"

namespace {

// 0: allocations succeed; n: the n-th allocation on this thread from now fails, once. Only
// the calling thread is armed, so the server's threads in this process are left alone.
thread_local long failCountdown = 0;
thread_local bool failed = false;

}  // namespace

// This operator new takes its blocks from malloc, so free is the matching release; the
// compiler cannot see that and warns about every delete below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (failCountdown > 0 && --failCountdown == 0) {
    failed = true;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace remote {
namespace {

struct Outcome {
  std::optional<int32_t> answer;
  std::optional<rpc::RpcStatus> status;
  bool otherException = false;
  bool allocationFailed = false;
};

// One call with the n-th allocation failing; nothing allocates between arming and disarming
// except the call itself.
template <typename Call>
Outcome WithFailingAllocation(long n, Call call) {
  Outcome outcome;
  failed = false;
  failCountdown = n;
  try {
    outcome.answer = call();
  } catch (const rpc::RpcException& e) {
    outcome.status = e.Status();
  } catch (...) {
    outcome.otherException = true;
  }
  failCountdown = 0;
  outcome.allocationFailed = failed;
  return outcome;
}

enum class Start { kConnected, kUnconnected };

class ClientFailure : public ::testing::TestWithParam<Start> {};

TEST_P(ClientFailure, EveryFailedAllocationIsTheRuntimesExceptionAndTheNextCallIsAnswered) {
  ServingServer server;
  ASSERT_TRUE(server.Ok());
  rpc::RpcBinding binding = server.Bind();
  RemoteControlClient client(binding);
  ASSERT_EQ(client.RemoteSendMessage(0, 0, 0), Answer(0, 0, 0));
  int failures = 0;
  for (long n = 1; n < 500; ++n) {
    if (GetParam() == Start::kUnconnected) binding.Disconnect();
    const int32_t message = static_cast<int32_t>(n);
    Outcome outcome =
        WithFailingAllocation(n, [&] { return client.RemoteSendMessage(message, 2, 3); });
    EXPECT_FALSE(outcome.otherException) << "allocation " << n << " escaped as another exception";
    if (outcome.status) {
      EXPECT_EQ(*outcome.status, rpc::kStatusOutOfMemory) << "allocation " << n;
    } else if (outcome.answer) {
      EXPECT_EQ(*outcome.answer, Answer(message, 2, 3));
    }
    // Whatever the failed call left on the connection, the next call reads only its own reply.
    EXPECT_EQ(client.RemoteSendMessage(7, message, 9), Answer(7, message, 9)) << "after allocation " << n;
    if (!outcome.allocationFailed) break;  // the call needs fewer allocations: all have failed
    ++failures;
  }
  EXPECT_GT(failures, 3);
}

TEST_P(ClientFailure, AFileListCallThatFailsAnywhereLeavesNothingBehind) {
  ServingServer server;
  ASSERT_TRUE(server.Ok());
  server.Procedures().listBytes.assign(50000, 'g');  // a reply of several fragments
  rpc::RpcBinding binding = server.Bind();
  RemoteControlClient client(binding);
  int failures = 0;
  for (long n = 1; n < 500; ++n) {
    if (GetParam() == Start::kUnconnected) binding.Disconnect();
    RemoteFileList list;
    Outcome outcome = WithFailingAllocation(n, [&] {
      return static_cast<int32_t>(client.RemoteGetFileList(binding, &list));
    });
    EXPECT_FALSE(outcome.otherException) << "allocation " << n << " escaped as another exception";
    if (outcome.status) {
      EXPECT_EQ(*outcome.status, rpc::kStatusOutOfMemory) << "allocation " << n;
    }
    if (outcome.answer) {
      RemoteFree(list.fileNames);
    }
    EXPECT_EQ(client.RemoteSendMessage(7, static_cast<int32_t>(n), 9), Answer(7, static_cast<int32_t>(n), 9))
        << "after allocation " << n;
    if (!outcome.allocationFailed) break;
    ++failures;
  }
  EXPECT_GT(failures, 3);
}

INSTANTIATE_TEST_SUITE_P(Starts, ClientFailure,
                         ::testing::Values(Start::kConnected, Start::kUnconnected),
                         [](const auto& info) {
                           return std::string(info.param == Start::kConnected ? "Connected"
                                                                              : "Unconnected");
                         });

}  // namespace
}  // namespace remote
