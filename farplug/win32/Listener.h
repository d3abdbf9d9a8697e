// The RPC server of farplug: the listener thread, stopping it, and shutdown's wait for it.
#pragma once

#include <cstdint>

namespace farplug {

// Starts listenerMain on a thread of its own at the lowest normal priority; nothing is
// served when the thread cannot be created.
void StartListener(uint32_t portNumber);

// Tells the runtime to stop listening and unregisters the interface; harmless when nothing
// listens. Called by shutdown and by RemoteStopServer.
void stopListening();

// Waits until the listener has ended, handling messages sent to the calling (the player's)
// thread meanwhile, then closes the endpoint and gives Winsock back. Returns false when it gave
// up after its time limit; the library then stays loaded so that the threads still inside it
// can finish, and Winsock stays taken until the process ends.
bool FinishListener();

}  // namespace farplug
