// The speaker windows' geometry.
#include "boomvis/core/Geometry.h"

namespace vis {

bool isDoubleSize(ModuleKind kind, int32_t speakerWidth) {
  if (kind == ModuleKind::Glow) {
    // Glow's bar window is 20 wide, so a width threshold cannot tell; only the two doubled widths
    // count.
    return speakerWidth == 2 * kGlowBarWidth || speakerWidth == 2 * kBaseWidth;
  }
  return speakerWidth > kBaseWidth;
}

SpeakerLayout layoutSpeakers(ModuleKind kind, const HostRect& host) {
  SpeakerLayout layout;
  layout.height = host.bottom - host.top;
  const int32_t factor =
      kind == ModuleKind::Glow && !isFullMode(layout.height) ? kGlowBarWidth : kBaseWidth;
  // Integer division comes first: a 550-wide player gives 2 * 51 = 102, and a 400-wide one gives 1
  // * 51 = 51.
  layout.width = (host.right - host.left) / kPlayerBaseWidth * factor;
  layout.left = {host.left - layout.width, host.top};
  layout.right = {host.right, host.top};
  return layout;
}

}  // namespace vis
