// Host lookups bounded by a deadline: numeric addresses directly, names on a helper thread.
#include "rpc/runtime/HostLookup.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace rpc {

namespace {

// Atomic so that SetHostLookup may swap the function while a LookUpHost reads it.
std::atomic<HostLookupFunction> currentLookup{SystemHostLookup};
// Counts helper threads from start to end, whether or not their caller still waits.
std::atomic<int> lookupsRunning{0};

std::vector<HostAddress> GetAddresses(const std::string& host, uint16_t port, int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  std::vector<HostAddress> addresses;
  // Any getaddrinfo failure gives an empty list.
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return addresses;
  }
  // The list is freed on every way out, including a throwing push_back.
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, [](addrinfo* list) {
    freeaddrinfo(list);
  });
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    HostAddress address;
    // An entry whose sockaddr does not fit the 128-byte array is skipped, not cut short.
    if (entry->ai_addrlen > address.bytes.size()) continue;
    address.family = entry->ai_family;
    address.protocol = entry->ai_protocol;
    std::memcpy(address.bytes.data(), entry->ai_addr, entry->ai_addrlen);
    address.length = static_cast<int>(entry->ai_addrlen);
    addresses.push_back(address);
  }
  return addresses;
}

// Shared by the caller and the lookup thread, so whichever finishes last frees it.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::vector<HostAddress> addresses;
};

}  // namespace

std::vector<HostAddress> SystemHostLookup(const std::string& host, uint16_t port) {
  return GetAddresses(host, port, 0);
}

HostLookupFunction SetHostLookup(HostLookupFunction lookup) {
  return currentLookup.exchange(lookup);
}

int HostLookupsRunning() { return lookupsRunning.load(); }

std::vector<HostAddress> LookUpHost(const std::string& host, uint16_t port,
                                    std::chrono::steady_clock::time_point deadline) {
  // AI_NUMERICHOST parses without the name service and returns at once; a name fails here and goes
  // on to the thread.
  std::vector<HostAddress> numeric = GetAddresses(host, port, AI_NUMERICHOST);
  if (!numeric.empty()) return numeric;

  // fetch_add returns the old count: with 4 running it reads 4, so the increment is undone and
  // nothing is found.
  if (lookupsRunning.fetch_add(1) >= kMaxLookupsLeftBehind) {
    lookupsRunning.fetch_sub(1);
    return {};
  }
  auto pending = std::make_shared<PendingLookup>();
  // Read once, so a later SetHostLookup does not change a lookup already under way.
  HostLookupFunction lookup = currentLookup.load();
  try {
    // The thread holds its own copies of the host and the shared state, so it can outlive this
    // call.
    std::thread([pending, lookup, host, port] {
      std::vector<HostAddress> addresses;
      try {
        addresses = lookup(host, port);
      } catch (...) {
        // Nothing found; the caller sees no address.
      }
      {
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->addresses = std::move(addresses);
        pending->done = true;
      }
      // Notified after the lock is released, so the woken caller need not wait for it.
      pending->finished.notify_all();
      // Dropped only after the result is stored, so the count covers all of the thread's work on
      // the shared state.
      lookupsRunning.fetch_sub(1);
    }).detach();
  } catch (...) {
    // The thread never started, so its count is given back before the error goes on.
    lookupsRunning.fetch_sub(1);
    throw;
  }
  std::unique_lock<std::mutex> lock(pending->mutex);
  auto done = [&] { return pending->done; };
  // The maximum time point waits with no deadline, as the header promises.
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    pending->finished.wait(lock, done);
  } else if (!pending->finished.wait_until(lock, deadline, done)) {
    // On timeout the thread is left running; its result is freed with the shared state when the
    // thread finishes.
    return {};
  }
  return std::move(pending->addresses);
}

}  // namespace rpc
