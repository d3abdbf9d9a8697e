// Hover and visit transitions of the hyperlink.
#include "farpad/core/LinkState.h"

namespace farpad {

LinkColour LinkState::colour() const {
  switch (linkState_) {
    case kLinkVisited:
      return {128, 0, 128};
    case kLinkHovered:
      return {255, 0, 0};
    default:
      return {0, 0, 255};
  }
}

MouseCapture LinkState::mouseMoved(bool inside) {
  if (inside && linkState_ != kLinkHovered) {
    // Saving the state from before the hover lets leaving restore visited or not visited.
    savedState_ = linkState_;
    linkState_ = kLinkHovered;
    return MouseCapture::Take;
  }
  if (!inside && linkState_ == kLinkHovered) {
    linkState_ = savedState_;
    return MouseCapture::Release;
  }
  return MouseCapture::Keep;
}

// Ends the hover only when hovered; otherwise the answer is Keep.
MouseCapture LinkState::leaveHover() { return mouseMoved(false); }

void LinkState::opened() {
  if (linkState_ == kLinkHovered) {
    // While hovered, the visit goes into the saved state, so the link stays red until the mouse
    // leaves and then shows purple.
    savedState_ = kLinkVisited;
  } else {
    linkState_ = kLinkVisited;
  }
}

}  // namespace farpad
