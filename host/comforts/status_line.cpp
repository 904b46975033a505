// The status line: its words and its drawing.
#include "host/comforts/status_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "console/font.h"
#include "console/sjis.h"

namespace morbane {
namespace {

// Turns the facts of play into words, and words into pixels. StatusParts picks the parts in order
// and drops some when they overrun the row; StatusText joins them as plain text, while
// DrawStatusLine draws the parts its caller gives it, on one row or, through StackedRows, down a
// column. Text stays UTF-8 until it is measured or drawn, then becomes Shift-JIS, whose bytes
// match the font's cells: one for a half-width character, two for a full-width one.
constexpr Rgb kGround = 0x202020;
constexpr Rgb kInk = 0xE8E8E8;
constexpr Rgb kResultInk = 0xFFE070;  // the result on the farewell, and the par's count
constexpr int kGlyphHeight = 16;

std::string Count(int n, const char* one, const char* more) {
  return std::to_string(n) + (n == 1 ? one : more);
}

// Hours are unpadded and run on past 24; minutes and seconds take two digits: 3725 seconds give
// 1:02:05.
std::string Clock(long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

// A par of 0 means that no roll is needed, so it gets words instead of a number; an unproven par
// is only an upper bound and carries ≤.
std::string Par(const ParOfStage& par, bool japanese) {
  if (par.rolls == 0) return japanese ? "最初から完成" : "solved at the start";
  return std::string(japanese ? "最短 " : "par ") + (par.proven ? "" : "≤ ") +
         std::to_string(par.rolls);
}

// "7 to go" where proven, "≤ 9 to go" where only a solution is known.
std::string ToGo(const std::optional<ParOfStage>& to_go, bool japanese) {
  if (!to_go) return japanese ? "残り 考え中…" : "to go: thinking…";
  const std::string n = (to_go->proven ? "" : "≤ ") + std::to_string(to_go->rolls);
  return japanese ? "残り " + n + " 手" : n + " to go";
}

}  // namespace

std::vector<std::string> StatusParts(const StatusFacts& f) {
  std::vector<std::string> parts;
  if (!f.started || f.stage.empty()) return parts;
  const bool ja = f.language == Language::kJapanese;
  switch (f.ending) {
    case PlayEnding::kSolved:
      parts.push_back(ja ? Count(f.rolls, " 手で完成", " 手で完成")
                         : "solved, " + Count(f.rolls, " roll", " rolls"));
      break;
    case PlayEnding::kGivenUp:
      parts.push_back(ja ? Count(f.rolls, " 手でギブアップ", " 手でギブアップ")
                         : "given up, " + Count(f.rolls, " roll", " rolls"));
      break;
    // A stopped play is worded as one still going, but counts as ended below: it may show the
    // best, and gets no hint note or rolls left.
    case PlayEnding::kNone:
    case PlayEnding::kStopped:
      parts.push_back((ja ? "面 " : "Stage ") + f.stage);
      parts.push_back(ja ? Count(f.rolls, " 手", " 手") : Count(f.rolls, " roll", " rolls"));
      break;
  }
  if (!f.today.empty()) parts.push_back((ja ? "今日 " : "today ") + f.today);
  // Places in parts of what may be dropped later; level and best stay unset when their part was
  // not added.
  std::optional<std::size_t> level, best, hints, time;
  if (f.level) {
    level = parts.size();
    parts.push_back((ja ? "レベル " : "level ") + std::to_string(*f.level));
  }
  if (f.par) parts.push_back(Par(*f.par, ja));
  if (f.best && f.ending != PlayEnding::kNone) {
    best = parts.size();
    parts.push_back((ja ? "最高 " : "best ") + std::to_string(*f.best));
  }
  hints = parts.size();
  parts.push_back(ja ? "ヒント " + std::to_string(f.hints) : Count(f.hints, " hint", " hints"));
  if (f.ending == PlayEnding::kNone) {
    // What the hint was when it was not a proven shortest solution's roll, and the rolls left.
    if (f.hint_note == HintNote::kBestKnown)
      parts.push_back(ja ? "ヒント: 最善手は未証明" : "hint: best known, not proven");
    if (f.hint_note == HintNote::kThinking)
      parts.push_back(ja ? "ヒント: 考え中…" : "hint: thinking…");
    if (f.to_go_asked) parts.push_back(ToGo(f.to_go, ja));
  }
  time = parts.size();
  parts.push_back(Clock(f.seconds));
  if (f.farewell) {
    if (f.next_stage) parts.push_back(ja ? "N 次の面" : "N next stage");
    if (f.next_stage && !f.today.empty()) parts.push_back(ja ? "C 結果を写す" : "C copy");
    parts.push_back(ja ? "F2 新しく" : "F2 new run");
    parts.push_back(ja ? "ESC 終了" : "ESC quit");
  }
  // The line keeps to its row: what the farewell's keys leave no room for goes, the time first
  // (the summary keeps it), then the best, then the hints, then the level.
  for (const std::optional<std::size_t>& part : {time, best, hints, level}) {
    // Measured again before each drop, so nothing more goes once the line fits.
    if (StatusCells(parts) <= kStatusRowCells) break;
    // Emptied rather than erased: erasing here would shift the places noted for the parts still to
    // be dropped.
    if (part) parts[*part].clear();
  }
  std::erase(parts, std::string());
  return parts;
}

// "Stage 983ｰ6ｰ3" and "4 rolls" take 13 + 2 + 7 = 22 cells; the ｰ is half-width, one byte in
// Shift-JIS.
int StatusCells(const std::vector<std::string>& parts) {
  int cells = 0;
  for (const std::string& part : parts)
    cells += (cells == 0 ? 0 : 2) + static_cast<int>(Sjis(part).size());
  return cells;
}

std::string StatusText(const StatusFacts& facts) {
  std::string text;
  for (const std::string& part : StatusParts(facts)) text += (text.empty() ? "" : "  ") + part;
  return text;
}

namespace {

// One part's Shift-JIS characters, ≤ drawn as the font's ≦.
std::string ForTheFont(const std::string& utf8) {
  std::string text = utf8;
  for (std::size_t at = text.find("≤"); at != std::string::npos; at = text.find("≤", at))
    text.replace(at, std::string("≤").size(), "≦");
  return Sjis(text);
}

// Draws Shift-JIS `text` with its top-left corner on (x, y), up to `right`; returns the x after.
int Print(const std::string& text, int x, int y, int right, Rgb ink, int width, int height,
          std::vector<Rgb>& pixels) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A lead byte with nothing after it is taken as a character of its own, so the read never runs
    // past the end of the text.
    const bool wide = IsSjisLeadByte(lead) && i + 1 < text.size();
    const std::uint16_t code =
        wide ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(text[i + 1]))
             : lead;
    i += wide ? 2 : 1;
    const Glyph glyph = GlyphFor(code);
    const int cells = glyph.full_width ? 2 : 1;
    // A character that would cross `right` is left out whole, with all that follow it.
    if (x + cells * kStatusCellWidth > right) break;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int half = 0; half < cells; ++half) {
        // A full-width glyph holds two bytes a row, left half then right, a half-width one a
        // single byte; the top bit is the leftmost pixel.
        const std::uint8_t bits = glyph.full_width ? glyph.rows[row * 2 + half] : glyph.rows[row];
        for (int bit = 0; bit < kStatusCellWidth; ++bit) {
          const int px = x + half * kStatusCellWidth + bit, py = y + row;
          if ((bits & (0x80 >> bit)) != 0 && px >= 0 && px < width && py >= 0 && py < height)
            pixels[static_cast<std::size_t>(py) * width + px] = ink;
        }
      }
    }
    x += cells * kStatusCellWidth;
  }
  return x;
}

// The cells of a UTF-8 text as the font draws it: two for a full-width character.
int CellsOf(const std::string& utf8) {
  return static_cast<int>(ForTheFont(utf8).size());
}

}  // namespace

std::vector<std::string> StackedRows(const std::vector<std::string>& parts, int columns) {
  std::vector<std::string> rows;
  for (const std::string& part : parts) {
    std::string row;
    for (std::size_t at = 0; at <= part.size();) {
      std::size_t end = part.find(' ', at);
      if (end == std::string::npos) end = part.size();
      const std::string word = part.substr(at, end - at);
      // In 12 columns "given up, 12 rolls" breaks after "12": 9 + 1 + 2 = 12 still fits, 12 + 1 +
      // 5 = 18 does not. The test for an empty row keeps an overlong first word from leaving a
      // blank row above it.
      if (!row.empty() && CellsOf(row) + 1 + CellsOf(word) > columns) {
        rows.push_back(row);
        row.clear();
      }
      row += (row.empty() ? "" : " ") + word;
      at = end + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

void DrawStatusLine(const std::vector<std::string>& parts, bool stacked, int width, int height,
                    std::vector<Rgb>& pixels) {
  pixels.assign(static_cast<std::size_t>(width) * height, kGround);
  const int top = (kStatusRowHeight - kGlyphHeight) / 2;
  int x = kStatusCellWidth, y = top;
  if (stacked) {
    // A width of 160 leaves 160 / 8 - 2 = 18 columns between the margins; a very narrow picture
    // still gets one.
    const int columns = std::max(1, width / kStatusCellWidth - 2);
    // The first part may break over several rows; laying it out alone tells how many of them take
    // its ink.
    std::size_t first_rows = StackedRows({parts.empty() ? "" : parts[0]}, columns).size();
    const std::vector<std::string> rows = StackedRows(parts, columns);
    for (std::size_t i = 0; i < rows.size() && y + kGlyphHeight <= height; ++i) {
      Print(ForTheFont(rows[i]), kStatusCellWidth, y, width - kStatusCellWidth,
            i < first_rows ? kResultInk : kInk, width, height, pixels);
      y += kStatusRowHeight;
    }
    return;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The first part is the stage, or the result once the stage has ended.
    const Rgb ink = i == 0 ? kResultInk : kInk;
    {
      // The next part starts two cells on, the gap that StatusCells counts.
      x = Print(ForTheFont(parts[i]), x, y, width - kStatusCellWidth, ink, width, height, pixels) +
          2 * kStatusCellWidth;
      if (x >= width) break;
    }
  }
}

}  // namespace morbane
