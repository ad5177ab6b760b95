/*
 * Settles the encoding of an input from its first bytes, then returns a stream that starts with
 * those bytes again, so that the source need not be rewound. UTF-8 passes through ReplayedInput
 * unchanged; UTF-16 and Latin-1 are converted chunk by chunk in DecodedInput. Both streams refer
 * to the source without owning it, so it must outlive them.
 */
#include "explain/input/decoded_input.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "explain/input/data_set.hpp"

namespace varscreen::explain {

namespace {

constexpr std::size_t kChunk = 65536;

// The lead byte tells the length and each further byte carries six bits: 0xE9 becomes C3 A9.
// Callers pass no surrogates and nothing above 0x10FFFF, so four bytes are enough.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads the source through a buffer that starts with the bytes looked at
// to find the encoding, and hands out its text as UTF-8.
class DecodedInput final : public InputStream {
 public:
  DecodedInput(InputStream& source, std::string file, Encoding encoding, std::string start)
      : source_(source), file_(std::move(file)), encoding_(encoding), raw_(std::move(start)) {}

  // A chunk may yield no text yet, such as a single byte of UTF-16. Returning 0 would then look
  // like the end, so decoding goes on until there is text or the source has ended.
  std::size_t read(char* buffer, std::size_t size) override {
    while (decoded_.size() - handed_ == 0 && !ended_) decode_more();
    const std::size_t count = std::min(size, decoded_.size() - handed_);
    std::memcpy(buffer, decoded_.data() + handed_, count);
    handed_ += count;
    return count;
  }

 private:
  // Called only once all of decoded_ is handed out, so clearing it loses nothing. Bytes that do
  // not make a whole character stay in raw_ and are joined by the next chunk.
  void decode_more() {
    decoded_.clear();
    handed_ = 0;
    char chunk[kChunk];
    const std::size_t got = source_.read(chunk, sizeof chunk);
    raw_.append(chunk, got);
    // Set before decoding, because decode_utf16 waits for the rest of a surrogate pair only while
    // more input can come.
    if (got == 0) ended_ = true;
    std::size_t used = 0;
    if (encoding_ == Encoding::Latin1) {
      for (const char c : raw_) append_utf8(decoded_, static_cast<unsigned char>(c));
      used = raw_.size();
    } else {
      used = decode_utf16();
    }
    raw_.erase(0, used);
    // At the end decode_utf16 uses up every whole unit, so what is left can only be one odd byte.
    if (ended_ && !raw_.empty())
      throw InputError(file_, 0,
                       "UTF-16: the file ends in the middle of a character (an odd number of bytes)");
  }

  // Needs two bytes from `at` on, which the callers check first. Bytes 41 00 give 0x41 in
  // little-endian and 0x4100 in big-endian.
  std::uint32_t unit(std::size_t at) const {
    const auto a = static_cast<unsigned char>(raw_[at]);
    const auto b = static_cast<unsigned char>(raw_[at + 1]);
    return encoding_ == Encoding::Utf16Be ? (a << 8U) | b : (b << 8U) | a;
  }

  // Decodes the whole units of raw_, a surrogate pair kept whole; returns
  // the bytes used.
  std::size_t decode_utf16() {
    std::size_t at = 0;
    while (at + 2 <= raw_.size()) {
      const std::uint32_t first = unit(at);
      if (first >= 0xD800 && first < 0xDC00) {
        if (at + 4 > raw_.size()) {
          if (!ended_) break;  // the pair's second half comes with the next chunk
          // A first half at the very end has no partner to wait for, so it becomes the replacement
          // character U+FFFD.
          append_utf8(decoded_, 0xFFFD);
          at += 2;
          continue;
        }
        const std::uint32_t second = unit(at + 2);
        if (second >= 0xDC00 && second < 0xE000) {
          // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
          append_utf8(decoded_, 0x10000 + ((first - 0xD800) << 10U) + (second - 0xDC00));
          at += 4;
        } else {
          // Only the first unit is used up; the one after it is no second half and may be a
          // character of its own, decoded on the next pass.
          append_utf8(decoded_, 0xFFFD);
          at += 2;
        }
        continue;
      }
      // A second half met here has no first half before it.
      append_utf8(decoded_, first >= 0xDC00 && first < 0xE000 ? 0xFFFD : first);
      at += 2;
    }
    return at;
  }

  InputStream& source_;
  std::string file_;
  Encoding encoding_;
  std::string raw_;      // read, not decoded yet
  std::string decoded_;  // decoded, from handed_ on not handed out yet
  std::size_t handed_ = 0;
  bool ended_ = false;
};

// Hands out the bytes looked at, then the rest of the source as it is.
class ReplayedInput final : public InputStream {
 public:
  ReplayedInput(InputStream& source, std::string start) : source_(source), start_(std::move(start)) {}

  // A call does not go on from the kept bytes into the source, so it may return fewer than `size`
  // while more follows.
  std::size_t read(char* buffer, std::size_t size) override {
    if (handed_ < start_.size()) {
      const std::size_t count = std::min(size, start_.size() - handed_);
      std::memcpy(buffer, start_.data() + handed_, count);
      handed_ += count;
      return count;
    }
    return source_.read(buffer, size);
  }

 private:
  InputStream& source_;
  std::string start_;
  std::size_t handed_ = 0;
};

// Whether the bytes look like UTF-16 without a byte-order mark: of most
// pairs of the first bytes, one zero and one not (ASCII text in UTF-16).
bool looks_like_utf16(std::string_view start) {
  if (start.size() < 4) return false;
  const std::size_t pairs = std::min<std::size_t>(start.size() / 2, 32);
  std::size_t zeros = 0;
  for (std::size_t k = 0; k < pairs; ++k) {
    if ((start[2 * k] == '\0') != (start[2 * k + 1] == '\0')) ++zeros;
  }
  // At least three quarters of the pairs must fit: 24 of 32. A pair of two zeros does not count.
  return zeros * 4 >= pairs * 3;
}

}  // namespace

std::optional<Encoding> encoding_from_text(std::string_view text) {
  std::string word;
  for (const char c : text) {
    // "UTF-16LE" becomes "utf16le". The cast to unsigned char is needed because tolower is
    // undefined for other negative values than EOF.
    if (c != '-' && c != '_') word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (word == "utf8") return Encoding::Utf8;
  if (word == "utf16") return Encoding::Utf16;
  if (word == "utf16le") return Encoding::Utf16Le;
  if (word == "utf16be") return Encoding::Utf16Be;
  if (word == "latin1" || word == "iso88591") return Encoding::Latin1;
  return std::nullopt;
}

std::unique_ptr<InputStream> decoded_input(InputStream& input, const std::string& file, Encoding encoding,
                                           std::vector<std::string>& notices) {
  std::string start;
  char head[64];
  // A read may give fewer bytes than asked for, from a pipe for instance, so one read could split
  // the byte-order mark.
  while (start.size() < sizeof head) {
    const std::size_t got = input.read(head, sizeof head - start.size());
    if (got == 0) break;
    start.append(head, got);
  }
  const bool little_mark = start.size() >= 2 && start[0] == '\xFF' && start[1] == '\xFE';
  const bool big_mark = start.size() >= 2 && start[0] == '\xFE' && start[1] == '\xFF';
  if (encoding == Encoding::Guess) {
    if (little_mark || big_mark) {
      encoding = little_mark ? Encoding::Utf16Le : Encoding::Utf16Be;
      notices.push_back(std::string("read as UTF-16 (") + (little_mark ? "little" : "big") +
                        "-endian), as its byte-order mark says");
    } else if (looks_like_utf16(start)) {
      throw InputError(file, 0, "UTF-16: save as UTF-8 or use --encoding utf-16");
    } else {
      encoding = Encoding::Utf8;
    }
  }
  // Without a mark, or with the little-endian one, this is little-endian.
  if (encoding == Encoding::Utf16) encoding = big_mark ? Encoding::Utf16Be : Encoding::Utf16Le;
  if (encoding == Encoding::Utf8) return std::make_unique<ReplayedInput>(input, std::move(start));
  // A mark left in place would decode to U+FEFF at the front of the text. Only the mark of the
  // chosen byte order is dropped.
  if ((encoding == Encoding::Utf16Le && little_mark) || (encoding == Encoding::Utf16Be && big_mark))
    start.erase(0, 2);
  return std::make_unique<DecodedInput>(input, file, encoding, std::move(start));
}

}  // namespace varscreen::explain
