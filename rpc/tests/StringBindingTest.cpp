// String bindings: composing, parsing, and what a binding that cannot work does at call time.
#include <gtest/gtest.h>

#include <string>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/runtime/RpcClient.h"

namespace rpc {
namespace {

// Each case composes a text and parses it back, so address and endpoint must survive the round
// trip. An empty object adds no "uuid@" prefix, and an empty endpoint drops the brackets
// ("ncacn_ip_tcp:host"). Brackets inside the address are escaped with a backslash, so "we[ird]"
// composes to "we\[ird\]" and parses back to "we[ird]". An endpoint such as "-5" is accepted here
// as plain text.
TEST(StringBindingTest, ComposesProtocolSequenceAddressAndEndpoint) {
  struct Case {
    const char* object;
    const char* address;
    const char* endpoint;
    const char* expected;
  };
  const Case cases[] = {
      {"", "localhost", "8000", "ncacn_ip_tcp:localhost[8000]"},
      {"", "192.0.2.1", "-5", "ncacn_ip_tcp:192.0.2.1[-5]"},
      {"", "host", "", "ncacn_ip_tcp:host"},
      {"c122dd00-a64c-11d1-9e38-00a024d4122f", "h", "1",
       "c122dd00-a64c-11d1-9e38-00a024d4122f@ncacn_ip_tcp:h[1]"},
      {"", "we[ird]", "8000", "ncacn_ip_tcp:we\\[ird\\][8000]"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(StringBindingCompose(c.object, "ncacn_ip_tcp", c.address, c.endpoint, "", text),
              kStatusOk);
    EXPECT_EQ(text, c.expected);
    RpcBinding binding;
    ASSERT_EQ(BindingFromStringBinding(text, binding), kStatusOk) << text;
    EXPECT_EQ(binding.NetworkAddress(), c.address);
    EXPECT_EQ(binding.Endpoint(), c.endpoint);
  }
}

// Every malformed text must both return its status and leave the binding empty. An unclosed
// bracket, text after "]", a non-UUID object and a trailing lone backslash are all invalid. The
// well-formed named-pipe text fails differently, as an unsupported protocol sequence.
TEST(StringBindingTest, MalformedTextLeavesTheBindingEmpty) {
  const std::pair<const char*, RpcStatus> cases[] = {
      {"", kStatusInvalidStringBinding},
      {"ncacn_ip_tcp", kStatusInvalidStringBinding},
      {"ncacn_ip_tcp:host[8000", kStatusInvalidStringBinding},
      {"ncacn_ip_tcp:host[8000]x", kStatusInvalidStringBinding},
      {"not-a-uuid@ncacn_ip_tcp:host[1]", kStatusInvalidStringBinding},
      {"ncacn_ip_tcp:host\\", kStatusInvalidStringBinding},
      {"ncacn_np:host[\\pipe\\x]", kStatusProtseqNotSupported},
  };
  for (const auto& [text, status] : cases) {
    RpcBinding binding;
    EXPECT_EQ(BindingFromStringBinding(text, binding), status) << text;
    EXPECT_TRUE(binding.IsEmpty()) << text;
  }
}

// The bracket may hold "endpoint=" followed by further comma-separated options; only the
// endpoint's value is kept.
TEST(StringBindingTest, EndpointOptionFormIsAccepted) {
  RpcBinding binding;
  ASSERT_EQ(BindingFromStringBinding("ncacn_ip_tcp:h[endpoint=8000,opt=1]", binding), kStatusOk);
  EXPECT_EQ(binding.Endpoint(), "8000");
}

// Turns a call's RpcException into its status; kStatusOk means procedure 0 returned without
// throwing.
RpcStatus CallStatus(RpcBinding& binding) {
  try {
    binding.Call(remote::RemoteControlInterface(), 0, {});
  } catch (const RpcException& e) {
    return e.Status();
  }
  return kStatusOk;
}

TEST(StringBindingTest, CallsOnUnusableBindingsFailWithTheRuntimeStatus) {
  RpcBinding empty;
  EXPECT_EQ(CallStatus(empty), kStatusInvalidBinding);
  // Each endpoint parses as text, but none is a decimal port from 1 to 65535. The test expects the
  // rejection only at call time, as kStatusInvalidEndpointFormat.
  for (const char* endpoint : {"0", "-5", "70000", "80a0", ""}) {
    std::string text;
    StringBindingCompose("", "ncacn_ip_tcp", "127.0.0.1", endpoint, "", text);
    RpcBinding binding;
    ASSERT_EQ(BindingFromStringBinding(text, binding), kStatusOk);
    EXPECT_EQ(CallStatus(binding), kStatusInvalidEndpointFormat) << endpoint;
  }
}

}  // namespace
}  // namespace rpc
