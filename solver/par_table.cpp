// The table of pars of every random stage (solver/par_table.h). Until the batch's table is
// embedded, no stage has an entry.
#include "solver/par_table.h"

namespace morbane::solver {

std::optional<TabledPar> TabledParOf(float, int, float) { return std::nullopt; }

}  // namespace morbane::solver
