/*
 * Turns marked-up text into runs of one style each, in three passes over a token list. Tokenize
 * cuts the text into plain pieces and recognised tags, MatchTags marks the tags that have a
 * partner, and ParseRichText walks the list with a Style and hands each visible piece to Append.
 * Tokens keep byte offsets into the text, so an unpaired tag can be shown exactly as typed.
 * Matching has to finish before the walk, because whether an opening tag counts depends on what
 * comes later.
 */
#include "engine/text/rich_text.h"

#include <charconv>
#include <optional>

#include "engine/text/text_types.h"

namespace engine {
namespace {

enum class TagKind : std::uint8_t { Color, Bold, Italic, Size };
// Sizes the array of stacks that MatchTags indexes by kind, so it must grow with TagKind.
constexpr int kKinds = 4;
constexpr std::size_t kLongestTag = 24;

struct Token {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last byte (for a tag, past '>')
  bool isTag = false;
  bool closing = false;
  bool matched = false;
  TagKind kind = TagKind::Color;
  Color color;
  int size = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six digits leave alpha at 1 and eight set it; another length or a non-hex digit gives nullopt.
// In FF8000 the pair 80 is 8 * 16 + 0 = 128, so green becomes 128 / 255, about 0.502.
std::optional<Color> ParseHexColor(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  float channels[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color(channels[0], channels[1], channels[2], channels[3]);
}

// Reads the tag body between '<' and '>' into `token`; false when it is not a tag we know.
bool ParseTag(std::string_view body, Token& token) {
  token.closing = !body.empty() && body.front() == '/';
  if (token.closing) {
    body.remove_prefix(1);
    if (body == "color") return token.kind = TagKind::Color, true;
    if (body == "b") return token.kind = TagKind::Bold, true;
    if (body == "i") return token.kind = TagKind::Italic, true;
    if (body == "size") return token.kind = TagKind::Size, true;
    return false;
  }
  if (body == "b") return token.kind = TagKind::Bold, true;
  if (body == "i") return token.kind = TagKind::Italic, true;
  if (body.starts_with("color=#")) {
    const auto color = ParseHexColor(body.substr(7));
    if (!color) return false;
    token.kind = TagKind::Color;
    token.color = *color;
    return true;
  }
  if (body.starts_with("size=")) {
    const std::string_view digits = body.substr(5);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Empty digits already fail through ec, so front() is reached only when there is a character
    // to read. The end test refuses leftovers: 12px stops at the p.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.front() == '+' || value < 1 ||
        value > kMaxFontSize)
      return false;
    token.kind = TagKind::Size;
    token.size = value;
    return true;
  }
  return false;
}

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t textStart = 0;
  const auto flushText = [&](std::size_t upTo) {
    if (upTo <= textStart) return;
    Token piece;
    piece.begin = textStart;
    piece.end = upTo;
    tokens.push_back(piece);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') continue;
    const std::size_t close = text.find('>', i + 1);
    if (close == std::string_view::npos) break;
    const std::string_view body = text.substr(i + 1, close - i - 1);
    Token tag;
    tag.begin = i;
    tag.end = close + 1;
    tag.isTag = true;
    // A rejected '<' stays in the pending text and the scan resumes at the next character, not
    // after the '>', so a stray '<' does not swallow a real tag behind it.
    if (body.size() > kLongestTag || !ParseTag(body, tag)) continue;
    flushText(i);
    tokens.push_back(tag);
    textStart = close + 1;
    i = close;
  }
  flushText(text.size());
  return tokens;
}

// Pairs each closing tag with the latest unpaired opening tag of its kind.
void MatchTags(std::vector<Token>& tokens) {
  // A stack per kind lets different kinds cross. With two bold openings and one closing, the inner
  // opening is paired and the outer one stays text.
  std::vector<std::size_t> open[kKinds];
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.isTag) continue;
    auto& stack = open[static_cast<int>(t.kind)];
    if (!t.closing) {
      stack.push_back(i);
    } else if (!stack.empty()) {
      tokens[stack.back()].matched = true;
      t.matched = true;
      stack.pop_back();
    }
  }
}

struct Style {
  std::vector<Color> colors;
  int bold = 0, italic = 0;
  std::vector<int> sizes;
};

void Append(RichText& out, std::string_view piece, const Style& style, Color base) {
  if (piece.empty()) return;
  RichTextRun run;
  run.color = base;
  if (!style.colors.empty()) {
    const Color& c = style.colors.back();
    // Only the innermost colour counts, and its alpha is scaled by the base: 0.5 in the tag over a
    // base of 0.5 gives 0.25.
    run.color = Color(c.r, c.g, c.b, c.a * base.a);
  }
  run.bold = style.bold > 0;
  run.italic = style.italic > 0;
  run.size = style.sizes.empty() ? 0 : style.sizes.back();
  out.plain.append(piece);
  if (!out.runs.empty()) {
    RichTextRun& last = out.runs.back();
    // Extending the previous run keeps neighbours different in style, even when an unpaired tag or
    // an empty pair split the text into several tokens.
    if (last.color == run.color && last.bold == run.bold && last.italic == run.italic && last.size == run.size) {
      last.text.append(piece);
      return;
    }
  }
  run.text.assign(piece);
  out.runs.push_back(std::move(run));
}

}  // namespace

RichText ParseRichText(std::string_view text, Color baseColor, bool richText) {
  RichText out;
  if (!richText) {
    Append(out, text, Style{}, baseColor);
    return out;
  }
  std::vector<Token> tokens = Tokenize(text);
  MatchTags(tokens);
  Style style;
  for (const Token& t : tokens) {
    if (!t.isTag || !t.matched) {
      Append(out, text.substr(t.begin, t.end - t.begin), style, baseColor);
      continue;
    }
    const int delta = t.closing ? -1 : 1;
    switch (t.kind) {
      case TagKind::Color:
        // The stack cannot be empty here: the opening tag paired with this one came earlier and
        // pushed its colour.
        if (t.closing) style.colors.pop_back();
        else style.colors.push_back(t.color);
        break;
      case TagKind::Bold: style.bold += delta; break;
      case TagKind::Italic: style.italic += delta; break;
      case TagKind::Size:
        if (t.closing) style.sizes.pop_back();
        else style.sizes.push_back(t.size);
        break;
    }
  }
  return out;
}

}  // namespace engine
