// The host's own actions: their keys.
#include "host/driver/host_actions.h"

namespace morbane {

const HostActionEntry& EntryOf(HostAction action) {
  // Static, because the caller gets a reference that must outlast this call.
  static constexpr HostActionEntry kNoAction{};
  for (const HostActionEntry& entry : kHostActions)
    if (entry.action == action) return entry;
  return kNoAction;
}

HostAction ActionOfPress(const KeyPress& press, bool farewell) {
  // An unused second key also has the place kOther, so such a press must never be compared with
  // the table.
  if (press.ctrl || press.meta || press.place == KeyPlace::kOther) return HostAction::kNone;
  for (const HostActionEntry& entry : kHostActions) {
    if (entry.farewell_only && !farewell) continue;
    for (const ActionKey& key : entry.keys) {
      // Alt has to match exactly: Alt+Return gives kFullScreen, while Return alone or Alt+F2 gives
      // kNone.
      if (key.place == KeyPlace::kOther || key.alt != press.alt) continue;
      // The keypad's Enter is Return's twin.
      const bool same = key.place == press.place ||
                        (key.place == KeyPlace::kReturn && press.place == KeyPlace::kKeypadEnter);
      if (same) return entry.action;
    }
  }
  return HostAction::kNone;
}

}  // namespace morbane
