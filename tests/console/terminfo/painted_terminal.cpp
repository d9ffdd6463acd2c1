#include "console/terminfo/painted_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "console/cp437.h"
#include "console/terminfo/terminal_modes.h"
#include "support/changed_rows.h"
#include "support/term_caps.h"

console::GlyphEncoding GlyphsFor(Encoding encoding) {
  console::GlyphEncoding glyphs;
  glyphs.utf8 = encoding == Encoding::Utf8;
  char32_t highest = encoding == Encoding::Latin1 ? 0xFF : 0x7E;
  for (int ch = 1; !glyphs.utf8 && ch < 256; ++ch) {
    char32_t glyph = console::Cp437Glyph(static_cast<std::uint8_t>(ch));
    bool printable = (glyph >= 0x20 && glyph < 0x7F) || (glyph >= 0xA0 && glyph <= highest);
    if (printable) {
      glyphs.single[static_cast<std::size_t>(ch)] = static_cast<std::uint8_t>(glyph);
    }
  }
  return glyphs;
}

PaintedTerminal::PaintedTerminal(const char* term, Encoding encoding, int rows, int columns,
                                 const std::string& leftOver)
    : encoding_(encoding),
      rows_(rows),
      columns_(columns),
      screen_(rows, columns, encoding == Encoding::Utf8) {
  loaded_ = LoadCapsOf(term, caps_) && pipe(pipe_) == 0;
  if (!loaded_) {
    return;
  }
  fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
  palette_ = console::Palette(caps_, GlyphsFor(encoding));
  out_.emplace(pipe_[1]);
  painter_.emplace(caps_, palette_, *out_);
  painter_->Resize(rows, columns);
  screen_.Feed(leftOver);
  // What the session sends as it takes the terminal.
  char bytes[console::ModeBytesMax];
  std::string start(bytes, console::StartBytes(caps_, rows, bytes));
  screen_.Feed(start);
  sent_ += start;
}

PaintedTerminal::~PaintedTerminal() {
  for (int fd : pipe_) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

// The screens come in any order here: Paint takes the rows that differ from the last one.
std::string PaintedTerminal::Paint(const ShownScreen& shown) {
  ShownScreen marked = shown;
  marked.changed = last_ ? RowsThatDiffer(*last_, shown.screen) : console::AllRows;
  return PaintMarked(marked);
}

std::string PaintedTerminal::PaintMarked(const ShownScreen& shown) {
  if (shown.brightBackground != palette_.BrightBackground()) {
    palette_.SetBrightBackground(shown.brightBackground);
    painter_->Forget();
  }
  painter_->Paint(shown.screen, shown.changed, shown.cursorRow - 1, shown.cursorColumn - 1);
  last_ = shown.screen;
  return Collect();
}

std::string PaintedTerminal::ShowNotice(const char* const* lines, int count) {
  painter_->ShowText(lines, count);
  return Collect();
}

std::string PaintedTerminal::Beep() {
  painter_->Beep();
  return Collect();
}

void PaintedTerminal::Resize(int rows, int columns) { painter_->Resize(rows, columns); }

void PaintedTerminal::Forget() { painter_->Forget(); }

void PaintedTerminal::Disturb(const std::string& bytes) {
  screen_.Feed(bytes);
  sent_ += bytes;
}

std::string PaintedTerminal::Collect() {
  out_->Flush();
  std::string bytes;
  char chunk[4096];
  for (ssize_t got; (got = read(pipe_[0], chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  screen_.Feed(SemicolonParameters(bytes));
  sent_ += bytes;
  return bytes;
}

namespace {

void AddColor(std::string& bytes, int color, int dark, int bright, int indexed,
              const console::TermCaps& caps) {
  if (color < 0) {
    return;
  }
  bytes += ';';
  const auto& bits = caps.rgbBits;
  if (bits[0] > 0 && color >= 8) {  // below 8 the direct types' setaf takes palette numbers
    int parts[3];
    int shift = bits[1] + bits[2];
    for (int part = 0; part < 3; ++part) {
      int width = bits[static_cast<std::size_t>(part)];
      int value = (color >> shift) & ((1 << width) - 1);
      parts[part] = width >= 8 ? value >> (width - 8) : value << (8 - width);
      shift -= part < 2 ? bits[static_cast<std::size_t>(part) + 1] : 0;
    }
    bytes += std::to_string(indexed) + ";2;" + std::to_string(parts[0]) + ";" +
             std::to_string(parts[1]) + ";" + std::to_string(parts[2]);
    return;
  }
  if (color < 8) {
    bytes += std::to_string(dark + color);
  } else if (color < 16) {
    bytes += std::to_string(bright + color - 8);
  } else {
    bytes += std::to_string(indexed);
    bytes += ";5;";
    bytes += std::to_string(color);
  }
}

}  // namespace

std::string SemicolonParameters(const std::string& bytes) {
  std::string plain;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = i + 2;
    if (bytes.compare(i, 2, "\x1b[") != 0) {
      plain += bytes[i++];
      continue;
    }
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) {
      ++end;
    }
    // "::" is one separator: the colour space's empty field.
    for (std::size_t at = i; at <= end && at < bytes.size(); ++at) {
      if (bytes[at] != ':') {
        plain += bytes[at];
      } else if (at == i || bytes[at - 1] != ':') {
        plain += ';';
      }
    }
    i = end + 1;
  }
  return plain;
}

std::string PaintedTerminal::Reference(const ShownScreen& shown) const {
  std::string bytes;
  for (int row = 0; row < std::min(console::ScreenRows, rows_); ++row) {
    for (int column = 0; column < console::ScreenColumns; ++column) {
      console::Shape shape = palette_.ShapeOf(
          shown.screen[(static_cast<std::size_t>(row) * console::ScreenColumns) + column]);
      const console::Rendition& r = shape.rendition;
      bytes += "\x1b[";
      bytes += std::to_string(row + 1);
      bytes += ';';
      bytes += std::to_string(column + 1);
      bytes += "H\x1b[0";
      bytes += std::string(r.bold ? ";1" : "") + (r.reverse ? ";7" : "") + (r.blink ? ";5" : "");
      AddColor(bytes, r.foreground, 30, 90, 38, caps_);
      AddColor(bytes, r.background, 40, 100, 48, caps_);
      bytes += r.lineDrawing ? "m\x1b(0" : "m\x1b(B";
      bytes.append(shape.bytes, shape.length);
    }
  }
  return bytes;
}

std::string PaintedTerminal::Differences(const VtermScreen& screen,
                                         const ShownScreen& shown) const {
  VtermScreen expected(rows_, columns_, Utf8());
  expected.Feed(Reference(shown));
  std::ostringstream differences;
  int count = 0;
  int visibleRows = std::min(console::ScreenRows, rows_);
  // Where a character in the last cell would scroll and nothing turns the wrap off or
  // inserts, the painter leaves that cell alone.
  bool toggle = caps_.marginsOff != nullptr && caps_.marginsOn != nullptr;
  bool insert = caps_.insertChar != nullptr || caps_.insertChars != nullptr ||
                (caps_.insertOn != nullptr && caps_.insertOff != nullptr);
  bool cornerLeft = caps_.autoMargins && !toggle && !insert && rows_ == visibleRows &&
                    columns_ == console::ScreenColumns;
  for (int row = 0; row < visibleRows; ++row) {
    for (int column = 0; column < console::ScreenColumns; ++column) {
      if (cornerLeft && row == rows_ - 1 && column == columns_ - 1) {
        continue;
      }
      if (screen.At(row, column) != expected.At(row, column) && count++ < 5) {
        differences << "(" << column + 1 << ", " << row + 1
                    << "): " << Describe(screen.At(row, column)) << " instead of "
                    << Describe(expected.At(row, column)) << "\n";
      }
    }
  }
  bool cursorShown = shown.cursorRow >= 1 && shown.cursorRow <= visibleRows &&
                     shown.cursorColumn >= 1 && shown.cursorColumn <= console::ScreenColumns;
  if (cursorShown && (screen.CursorRow() != shown.cursorRow - 1 ||
                      screen.CursorColumn() != shown.cursorColumn - 1)) {
    differences << "the cursor at (" << screen.CursorColumn() + 1 << ", " << screen.CursorRow() + 1
                << ") instead of (" << shown.cursorColumn << ", " << shown.cursorRow << ")\n";
  }
  bool canHide = caps_.hideCursor != nullptr;
  // Hidden, the cursor stands below the screen: one that cannot hide waits on the last row.
  int parkedColumn = std::clamp(shown.cursorColumn, 1, console::ScreenColumns);
  if (!cursorShown && !canHide &&
      (screen.CursorRow() != visibleRows - 1 || screen.CursorColumn() != parkedColumn - 1)) {
    differences << "the cursor that cannot be hidden at (" << screen.CursorColumn() + 1 << ", "
                << screen.CursorRow() + 1 << "), not at (" << parkedColumn << ", " << visibleRows
                << ")\n";
  }
  if (canHide && screen.CursorVisible() != cursorShown) {
    differences << (cursorShown ? "the cursor hidden\n" : "the cursor shown\n");
  }
  return differences.str();
}
