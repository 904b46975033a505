// The completion test.
#pragma once

namespace morbane {

// Compares Board with Goal over the active square; returns when they differ, otherwise hands
// over to StageEnd and does not return.
void TestGoal();

}  // namespace morbane
