// libFuzzer target: any bytes as one read, handled by the client role and by the server role.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tandemix/core/SyncClientRole.h"
#include "tandemix/core/SyncServerRole.h"
#include "tandemix/tests/SyncFakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The first byte picks the options, so every path of the roles is reached.
  const uint8_t flags = size > 0 ? data[0] : 0;

  Journal journal;
  FakePlayerWindow playerWindow(journal);
  playerWindow.present = (flags & 1) != 0;
  TWinAmp winAmp(playerWindow);
  FakeClientSocket client(journal);
  FakePrompts prompts(journal);
  prompts.yesToError = (flags & 2) != 0;
  prompts.yesToConfirmation = (flags & 4) != 0;
  prompts.chooseFile = (flags & 8) != 0;
  FakeShell shell(journal, playerWindow);
  FakeWaveOut waveOut(journal);
  FakeView view(journal);
  SyncOptions options;
  options.Server = (flags & 16) != 0;
  options.SuggestMusic = (flags & 32) != 0;
  options.SyncPrompt = (flags & 64) != 0;
  TOpenDialog selectDlg = MakeSelectDlg();
  LocalAddressCache localAddress([&client] { return client.LocalAddress(); });
  // The address is cached before either role is made.
  localAddress.Refresh();
  SyncClientRole clientRole({client, winAmp, prompts, shell, waveOut, view, localAddress}, options,
                            selectDlg);
  client.incoming.push_back(text);
  clientRole.ClientRead();

  FakeServerSocket server(journal);
  FakeClientList list;
  // The server role shares the client socket, prompts, view, options and selectDlg with the client
  // role, so it starts from whatever the client read changed.
  SyncServerRole serverRole({server, client, list, prompts, view, localAddress}, options, selectDlg);
  const SyncSocket a = server.AddConnection("10.0.0.1");
  serverRole.ServerAccept(a);
  // A second connection from the same address gives the server a peer besides the sender; only the
  // first connection is given the bytes.
  serverRole.ServerAccept(server.AddConnection("10.0.0.1"));
  server.Find(a)->incoming = text;
  serverRole.ServerRead(a);
  return 0;
}
