// The table of pars of every random stage (solver/par_table.h): its file's layout, read in place
// from the bytes embedded at build time, and written by the batch's merge.
//
// The file, little-endian: "MPAR", a version byte (1) and the count of runs (15); then for each
// board size 4, 6, 8 and difficulty 1 to 5, in that order, a width of 0 to 8 bits, the run's
// least par and the count of entries not proven (two bytes). Then each run in the same order:
// 32768 values of its width, packed from the low bit of each byte up (0 none, 1 not proven,
// v >= 2 the proven par least + v - 2), and its entries not proven as four bytes each (the
// number in two, the best rolls, the lower bound), by rising number. Nothing may follow.
#include "solver/par_table.h"

#include <algorithm>
#include <cmath>

namespace morbane::solver {

namespace {

constexpr std::uint8_t kMagic[4] = {'M', 'P', 'A', 'R'};
constexpr std::uint8_t kVersion = 1;
constexpr int kRuns = 3 * kTabledDifficulties;
constexpr std::size_t kHeaderBytes = 6 + 5 * kRuns;

std::size_t PackedBytes(int width) {
  return (static_cast<std::size_t>(kTabledNumbers) * static_cast<std::size_t>(width) + 7) / 8;
}

int ReadValue(std::span<const std::uint8_t> bytes, std::size_t offset, int width, int index) {
  if (width == 0) return 0;
  const std::size_t bit = static_cast<std::size_t>(index) * static_cast<std::size_t>(width);
  const std::size_t at = offset + bit / 8;
  unsigned word = bytes[at];
  if (at + 1 < bytes.size()) word |= static_cast<unsigned>(bytes[at + 1]) << 8;
  return static_cast<int>((word >> (bit % 8)) & ((1u << width) - 1));
}

int Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8);
}

}  // namespace

// The bytes of data/par_table.bin, embedded at build time.
extern const std::uint8_t kParTableBytes[];
extern const std::size_t kParTableSize;

std::optional<TabledPar> TabledParOf(float number, int board_size, float difficulty) {
  static const std::optional<ParTable> table =
      ParTable::Parse(std::span<const std::uint8_t>(kParTableBytes, kParTableSize));
  if (!table || !(number >= 0 && number < kTabledNumbers) || std::floor(number) != number ||
      std::floor(difficulty) != difficulty ||
      !(difficulty >= 1 && difficulty <= kTabledDifficulties))
    return std::nullopt;
  return table->Of(static_cast<int>(number), board_size, static_cast<int>(difficulty));
}

int ParTableRun(int board_size, int difficulty) {
  if (difficulty < 1 || difficulty > kTabledDifficulties) return -1;
  for (int k = 0; k < 3; ++k)
    if (kTabledSizes[k] == board_size) return k * kTabledDifficulties + difficulty - 1;
  return -1;
}

std::optional<ParTable> ParTable::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes || !std::equal(kMagic, kMagic + 4, bytes.begin()) ||
      bytes[4] != kVersion || bytes[5] != kRuns)
    return std::nullopt;
  ParTable table;
  table.bytes_ = bytes;
  std::size_t at = kHeaderBytes;
  for (int r = 0; r < kRuns; ++r) {
    Run& run = table.runs_[r];
    const std::size_t head = 6 + 5 * static_cast<std::size_t>(r);
    run.width = bytes[head];
    run.least = bytes[head + 1];
    run.listed_count = static_cast<std::size_t>(Le16(bytes, head + 3));
    if (run.width > 8 || (run.width < 2 && run.least != 0) ||
        (run.width == 0 && run.listed_count != 0) || bytes[head + 2] != 0 ||
        run.listed_count > static_cast<std::size_t>(kTabledNumbers))
      return std::nullopt;
    run.values = at;
    run.listed = at + PackedBytes(run.width);
    at = run.listed + 4 * run.listed_count;
    if (at > bytes.size()) return std::nullopt;
    // Each listed entry stands where its run says "not proven", by rising number, and nowhere
    // else does the run say so; a listed bound stays below its best rolls.
    std::size_t listed = 0;
    for (int n = 0; n < kTabledNumbers && run.width > 0; ++n) {
      if (ReadValue(bytes, run.values, run.width, n) != 1) continue;
      if (listed == run.listed_count) return std::nullopt;
      const std::size_t e = run.listed + 4 * listed++;
      if (Le16(bytes, e) != n || bytes[e + 3] >= bytes[e + 2]) return std::nullopt;
    }
    if (listed != run.listed_count) return std::nullopt;
  }
  if (at != bytes.size()) return std::nullopt;
  return table;
}

std::optional<TabledPar> ParTable::Of(int number, int board_size, int difficulty) const {
  const int r = ParTableRun(board_size, difficulty);
  if (r < 0 || number < 0 || number >= kTabledNumbers) return std::nullopt;
  const Run& run = runs_[r];
  const int value = ReadValue(bytes_, run.values, run.width, number);
  if (value == 0) return std::nullopt;
  if (value >= 2) {
    const int par = run.least + value - 2;
    return TabledPar{par, par, true};
  }
  std::size_t lo = 0, hi = run.listed_count;  // Parse saw it listed
  while (lo + 1 < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (Le16(bytes_, run.listed + 4 * mid) <= number)
      lo = mid;
    else
      hi = mid;
  }
  const std::size_t e = run.listed + 4 * lo;
  return TabledPar{bytes_[e + 2], bytes_[e + 3], false};
}

ParTableWriter::ParTableWriter()
    : entries_(static_cast<std::size_t>(kRuns) * static_cast<std::size_t>(kTabledNumbers)) {}

bool ParTableWriter::Set(int number, int board_size, int difficulty,
                         std::optional<TabledPar> entry) {
  const int r = ParTableRun(board_size, difficulty);
  if (r < 0 || number < 0 || number >= kTabledNumbers) return false;
  if (entry && (entry->lower < 0 || entry->rolls > 255 || entry->lower > entry->rolls ||
                entry->proven != (entry->lower == entry->rolls)))
    return false;
  entries_[static_cast<std::size_t>(r) * kTabledNumbers + static_cast<std::size_t>(number)] = entry;
  return true;
}

std::optional<TabledPar> ParTableWriter::Of(int number, int board_size, int difficulty) const {
  const int r = ParTableRun(board_size, difficulty);
  if (r < 0 || number < 0 || number >= kTabledNumbers) return std::nullopt;
  return entries_[static_cast<std::size_t>(r) * kTabledNumbers + static_cast<std::size_t>(number)];
}

std::vector<std::uint8_t> ParTableWriter::Bytes() const {
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  out.push_back(kVersion);
  out.push_back(kRuns);
  std::vector<std::uint8_t> body;
  for (int r = 0; r < kRuns; ++r) {
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(r) * kTabledNumbers;
    const auto last = first + kTabledNumbers;
    int least = 256, most = -1, listed = 0;
    bool any = false;
    for (auto e = first; e != last; ++e) {
      if (!*e) continue;
      any = true;
      if (!(*e)->proven) {
        ++listed;
        continue;
      }
      least = std::min(least, (*e)->rolls);
      most = std::max(most, (*e)->rolls);
    }
    if (most < 0) least = 0;
    const int top = most < 0 ? (any ? 1 : 0) : most - least + 2;
    int width = 0;
    while ((1 << width) <= top) ++width;
    if (width < 2) least = 0;
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(static_cast<std::uint8_t>(least));
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(listed & 0xFF));
    out.push_back(static_cast<std::uint8_t>(listed >> 8));
    std::vector<std::uint8_t> packed(PackedBytes(width));
    std::vector<std::uint8_t> list;
    for (int n = 0; n < kTabledNumbers; ++n) {
      const std::optional<TabledPar>& e = *(first + n);
      if (!e) continue;
      const int value = e->proven ? e->rolls - least + 2 : 1;
      const std::size_t bit = static_cast<std::size_t>(n) * static_cast<std::size_t>(width);
      for (int b = 0; b < width; ++b)
        if (value & (1 << b))
          packed[(bit + b) / 8] |= static_cast<std::uint8_t>(1 << ((bit + b) % 8));
      if (!e->proven)
        list.insert(list.end(),
                    {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8),
                     static_cast<std::uint8_t>(e->rolls), static_cast<std::uint8_t>(e->lower)});
    }
    body.insert(body.end(), packed.begin(), packed.end());
    body.insert(body.end(), list.begin(), list.end());
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace morbane::solver
