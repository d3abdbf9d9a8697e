// The socket layer's own promises over loopback, where the platforms differ underneath.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "rpc/runtime/Socket.h"

namespace rpc {
namespace {

// What `receiver` reads of one byte that `sender` sends a moment after the Receive began.
long ReceiveLateByte(const Socket& receiver, const Socket& sender, uint8_t& byte) {
  long received = 0;
  std::thread reader([&] { received = receiver.Receive(&byte, 1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const uint8_t late = 9;
  EXPECT_TRUE(sender.SendAll(&late, 1, 10000));
  reader.join();
  return received;
}

// Both ends of one loopback connection.
void Connect(Socket& client, Socket& server) {
  Socket::ListenError error;
  Socket listener = Socket::ListenTcp(0, 1, error);
  ASSERT_TRUE(listener.IsValid());
  client = Socket::ConnectTcp("127.0.0.1", listener.LocalPort());
  ASSERT_TRUE(client.IsValid());
  ASSERT_EQ(listener.WaitReadable(10000), Socket::Wait::kReady);
  server = listener.Accept();
  ASSERT_TRUE(server.IsValid());
}

TEST(SocketTest, ReceiveAfterASendStillWaitsForTheBytes) {
  Socket client;
  Socket server;
  ASSERT_NO_FATAL_FAILURE(Connect(client, server));

  // A send may leave a socket in whatever mode it needs; the next Receive on either side must
  // still wait for bytes that come later instead of failing at once.
  const uint8_t request = 1;
  ASSERT_TRUE(client.SendAll(&request, 1, 10000));
  const uint8_t reply = 2;
  ASSERT_TRUE(server.SendAll(&reply, 1, 10000));
  for (const Socket* side : {&server, &client}) {
    uint8_t byte = 0;
    ASSERT_EQ(side->Receive(&byte, 1), 1);
    EXPECT_EQ(byte, side == &server ? request : reply);
  }
  uint8_t byte = 0;
  EXPECT_EQ(ReceiveLateByte(server, client, byte), 1);
  EXPECT_EQ(byte, 9);
  byte = 0;
  EXPECT_EQ(ReceiveLateByte(client, server, byte), 1);
  EXPECT_EQ(byte, 9);
}

// A server's read after its wait: at once, and telling a wait that reported bytes a read had
// taken already (nothing yet) from the peer's end (0), so neither leaves the thread in a read
// that only bytes can end.
TEST(SocketTest, ReceiveAvailableTellsNothingYetFromBytesAndFromTheEnd) {
  Socket client;
  Socket server;
  ASSERT_NO_FATAL_FAILURE(Connect(client, server));
  WakeSignal wake;
  ASSERT_TRUE(wake.Open());

  uint8_t buffer[16] = {};
  EXPECT_EQ(server.ReceiveAvailable(buffer, sizeof buffer), Socket::kNothingYet);
  const uint8_t request[3] = {1, 2, 3};
  ASSERT_TRUE(client.SendAll(request, sizeof request, 10000));
  ASSERT_EQ(server.WaitReadable(10000, wake), Socket::Wait::kReady);
  EXPECT_EQ(server.ReceiveAvailable(buffer, sizeof buffer), 3);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(server.ReceiveAvailable(buffer, sizeof buffer), Socket::kNothingYet);

  client.Close();
  ASSERT_EQ(server.WaitReadable(10000, wake), Socket::Wait::kReady);
  EXPECT_EQ(server.ReceiveAvailable(buffer, sizeof buffer), 0);
}

}  // namespace
}  // namespace rpc
