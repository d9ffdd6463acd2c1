#include "console/terminfo/output/rendition_change.h"

#include <cstring>

#include "console/control_chars.h"

namespace console {
namespace {

// Gathers capability strings; runs of "ESC [ params m" are merged into one sequence.
class Sgr {
 public:
  explicit Sgr(char* out) : out_(out) {}

  // The capability's bytes, less those of without where they occur in it.
  void Add(const char* cap, int parameter = 0, const char* without = nullptr) {
    char bytes[CapBytesMax];
    std::size_t length = ExpandCap(cap, bytes, sizeof bytes, parameter);
    Cut(bytes, length, without);
    std::size_t i = 0;
    while (i < length) {
      std::size_t end = SgrEnd(bytes, length, i);
      if (end == 0) {
        Close();
        Emit(bytes[i++]);
        continue;
      }
      std::size_t from = i + 2;
      if (open_) {
        Param(';');
      }
      if (from == end && open_) {
        Param('0');  // an empty parameter is 0 only where it leads the list
      }
      open_ = true;
      for (std::size_t p = from; p < end; ++p) {
        Param(bytes[p]);
      }
      i = end + 1;
    }
  }

  std::size_t Finish() {
    Close();
    return length_;
  }

 private:
  static void Cut(char* bytes, std::size_t& length, const char* without) {
    char cut[CapBytesMax];
    std::size_t cutLength = ExpandCap(without, cut, sizeof cut);
    for (std::size_t at = 0; cutLength > 0 && at + cutLength <= length; ++at) {
      if (std::memcmp(bytes + at, cut, cutLength) == 0) {
        std::memmove(bytes + at, bytes + at + cutLength, length - at - cutLength);
        length -= cutLength;
        return;
      }
    }
  }

  // The index of the final 'm' of an SGR sequence starting at i, or 0.
  static std::size_t SgrEnd(const char* bytes, std::size_t length, std::size_t i) {
    if (i + 2 >= length || bytes[i] != Escape || bytes[i + 1] != '[') {
      return 0;
    }
    for (std::size_t p = i + 2; p < length; ++p) {
      if (bytes[p] == 'm') {
        return p;
      }
      if ((bytes[p] < '0' || bytes[p] > '9') && bytes[p] != ';') {
        return 0;
      }
    }
    return 0;
  }

  void Param(char ch) {
    if (paramLength_ < sizeof params_) {
      params_[paramLength_++] = ch;
    }
  }

  void Emit(char ch) {
    if (length_ < RenditionBytesMax) {
      out_[length_++] = ch;
    }
  }

  void Close() {
    if (!open_) {
      return;
    }
    Emit(Escape);
    Emit('[');
    for (std::size_t p = 0; p < paramLength_; ++p) {
      Emit(params_[p]);
    }
    Emit('m');
    open_ = false;
    paramLength_ = 0;
  }

  char* out_;
  std::size_t length_ = 0;
  bool open_ = false;
  char params_[RenditionBytesMax]{};
  std::size_t paramLength_ = 0;
};

bool Contains(const char* text, const char* part) {
  return text != nullptr && part != nullptr && std::strstr(text, part) != nullptr;
}

bool NeedsReset(const Rendition& from, const Rendition& to) {
  return (from.bold && !to.bold) || (from.reverse && !to.reverse) || (from.blink && !to.blink) ||
         (from.foreground >= 0 && to.foreground < 0) || (from.background >= 0 && to.background < 0);
}

}  // namespace

std::size_t RenditionBytes(const TermCaps& caps, const std::optional<Rendition>& from,
                           const Rendition& to, char* out) {
  if (from && *from == to) {
    return 0;
  }
  Sgr sgr(out);
  Rendition now = from.value_or(Rendition{});
  std::optional<bool> lineDrawing;
  if (from) {
    lineDrawing = from->lineDrawing;
  }
  if (!from || NeedsReset(*from, to)) {
    // sgr0 also ends line drawing; where that is off already, those bytes are not sent.
    sgr.Add(caps.normal, 0, from && !from->lineDrawing ? caps.endAcs : nullptr);
    now = Rendition{};
    if (caps.endAcs == nullptr || Contains(caps.normal, caps.endAcs)) {
      lineDrawing = false;
    } else {
      lineDrawing.reset();
    }
  }
  if (to.bold && !now.bold) {
    sgr.Add(caps.bold);
  }
  if (to.reverse && !now.reverse) {
    sgr.Add(caps.reverse);
  }
  if (to.blink && !now.blink) {
    sgr.Add(caps.blink);
  }
  if (to.foreground >= 0 && to.foreground != now.foreground) {
    sgr.Add(caps.foreground, to.foreground);
  }
  if (to.background >= 0 && to.background != now.background) {
    sgr.Add(caps.background, to.background);
  }
  if (lineDrawing != to.lineDrawing) {
    sgr.Add(to.lineDrawing ? caps.startAcs : caps.endAcs);
  }
  return sgr.Finish();
}

}  // namespace console
