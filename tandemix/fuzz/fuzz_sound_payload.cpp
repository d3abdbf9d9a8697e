// libFuzzer target: any bytes as the payload of a sound message, parsed, turned into device
// levels, and handled by the client role.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tandemix/core/ConvertError.h"
#include "tandemix/core/SoundLevels.h"
#include "tandemix/core/SyncClientRole.h"
#include "tandemix/core/SyncMessage.h"
#include "tandemix/tests/SyncFakes.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The levels of any positions: never more than the volume's full level, the louder side at
// exactly that level, silence from 100 on.
void CheckLevels(uint16_t volume, uint16_t balance) {
  const SoundLevels levels = ComputeSoundLevels(volume, balance);
  // Fully left, the left channel has the volume's whole level and the right none.
  const SoundLevels leftOnly = ComputeSoundLevels(volume, 0);
  Require(leftOnly.right == 0);
  const uint16_t full = leftOnly.left;
  Require(levels.left <= full && levels.right <= full);
  Require(levels.left == full || levels.right == full);
  if (volume >= 100) Require(full == 0);
  if (volume == 0) Require(full == 65535);
  // Louder with a lower volume position, never quieter.
  if (volume > 0 && volume <= 100) Require(ComputeSoundLevels(volume - 1, 0).left >= full);
  Require(DeviceVolume(levels) == (levels.left | static_cast<uint32_t>(levels.right) << 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string payload(reinterpret_cast<const char*>(data), size);

  bool parsed = false;
  SoundPositions positions{};
  try {
    positions = ParseSoundPayload(payload);
    parsed = true;
  } catch (const EConvertError&) {
  }
  if (parsed) CheckLevels(positions.volume, positions.balance);

  // What a server builds reads back as the same positions, kept to 16 bits.
  if (size >= 8) {
    int32_t volume = 0;
    int32_t balance = 0;
    std::memcpy(&volume, data, 4);
    std::memcpy(&balance, data + 4, 4);
    const SyncMessage built = SplitSyncMessage(BuildSoundMessage(volume, balance));
    Require(built.code == kSyncSound);
    const SoundPositions back = ParseSoundPayload(built.payload);
    Require(back.volume == static_cast<uint16_t>(volume));
    Require(back.balance == static_cast<uint16_t>(balance));
    CheckLevels(back.volume, back.balance);
  }

  // The client role sets every device to the same levels and reports, or drops the message.
  Journal journal;
  FakePlayerWindow playerWindow(journal);
  TWinAmp winAmp(playerWindow);
  FakeClientSocket client(journal);
  FakePrompts prompts(journal);
  FakeShell shell(journal, playerWindow);
  FakeWaveOut waveOut(journal);
  waveOut.count = 3;
  FakeView view(journal);
  SyncOptions options;
  TOpenDialog selectDlg = MakeSelectDlg();
  LocalAddressCache localAddress([&client] { return client.LocalAddress(); });
  SyncClientRole clientRole({client, winAmp, prompts, shell, waveOut, view, localAddress}, options,
                            selectDlg);
  client.incoming.push_back("7" + payload);
  clientRole.ClientRead();
  if (parsed) {
    const uint32_t expected = DeviceVolume(ComputeSoundLevels(positions.volume, positions.balance));
    for (unsigned device = 0; device < waveOut.count; ++device) {
      Require(waveOut.volumes[device] == expected);
    }
    Require(std::count(journal.begin(), journal.end(), "client write 1Sound Changed") == 1);
  } else {
    for (unsigned device = 0; device < waveOut.count; ++device) {
      Require(waveOut.volumes[device] == 0xFFFFFFFF);
    }
  }
  return 0;
}
