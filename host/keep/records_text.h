// What the player reads of the records: the line of the F1 panel, and the summary that the page's
// Records button shows (the totals of each board size and difficulty, the streak, the stages).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/comforts/key_panel.h"
#include "host/keep/records.h"

namespace morbane {

// The F1 panel's line of the records on `today` (YYYY-MM-DD): stages solved of those played, at
// par, and the days in a row; an empty line (no keys) before any stage was played.
KeyPanelLine RecordsPanelLine(const Records& records, const std::string& today);

// The records as lines to read, in English: the totals, one line for each board size and whole
// difficulty played, the streak, and the `stages` stages played last with their best. A single
// line saying so when nothing was played yet.
std::vector<std::string> RecordsSummary(const Records& records, const std::string& today,
                                        std::size_t stages = 10);

}  // namespace morbane
