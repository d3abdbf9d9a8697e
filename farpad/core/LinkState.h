// The hyperlink's state rules: unvisited, visited and hovered, with the colour of each.
#pragma once

#include <cstdint>

namespace farpad {

enum LinkStateValue : int { kLinkNotVisited = 0, kLinkVisited = 1, kLinkHovered = 2 };

struct LinkColour {
  uint8_t red, green, blue;
  bool operator==(const LinkColour& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
};

// What the control must do with the mouse after a state change.
enum class MouseCapture { Keep, Take, Release };

class LinkState {
 public:
  int linkState() const { return linkState_; }
  int savedState() const { return savedState_; }
  LinkColour colour() const;

  // A mouse move, inside the control or not. The caller repaints on Take and Release.
  MouseCapture mouseMoved(bool inside);
  // The hover ends without a move: the context menu takes over the mouse.
  MouseCapture leaveHover();
  // After a successful open: visited, shown at once or once the mouse has left.
  void opened();

 private:
  int linkState_ = kLinkNotVisited;
  int savedState_ = kLinkNotVisited;
};

}  // namespace farpad
