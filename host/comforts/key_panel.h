// The panel of the comfort keys (F1): the keys the game's own key help does not know (their
// lines come from the key table's documented list, KeyPanelLines in host/driver/keys.h), drawn
// by the host over the picture it shows in the game's own font and in the colours of its
// panels.
#pragma once

#include <string>
#include <vector>

#include "console/screen_model.h"

namespace morbane {

// One line of the panel: the keys that do one thing (their names as the key maps spell them
// first) and what they do.
struct KeyPanelLine {
  std::string keys;
  std::string what;
  bool window_only = false;
};

// The rectangle of the picture that a panel of `lines` covers.
ScreenRect KeyPanelArea(const std::vector<KeyPanelLine>& lines);

// Draws the panel of `lines` over `picture` (640 x 400 pixels); `strong`: in the clear view's
// colours, each line's ink a dark shade of its hue at 4.5 : 1 at least against the face.
void DrawKeyPanel(const std::vector<KeyPanelLine>& lines, std::vector<Rgb>& picture,
                  bool strong = false);

}  // namespace morbane
