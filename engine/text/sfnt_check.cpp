/*
 * Decides whether a font file's tables can be read without leaving the file. CheckSfnt finds the
 * font's start, bounds-checks the table directory, records the tables it knows, and then compares
 * their sizes with the glyph counts they declare. The order matters: Reader's U16 and U32 do no
 * checking of their own, so each read relies on an earlier Has or table length test. The first
 * failed test ends the check with its reason.
 */
#include "engine/text/sfnt_check.h"

#include <array>
#include <utility>

namespace engine::text {
namespace {

struct Reader {
  const std::vector<std::uint8_t>& b;
  // Offsets and lengths come from 32-bit fields, so their sum cannot wrap in 64 bits.
  bool Has(std::uint64_t offset, std::uint64_t length) const { return offset + length <= b.size(); }
  std::uint32_t U16(std::uint64_t o) const { return (std::uint32_t{b[o]} << 8) | b[o + 1]; }
  std::uint32_t U32(std::uint64_t o) const { return (U16(o) << 16) | U16(o + 2); }
};

struct Table {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool present = false;
};

// Returns false in every case, so a caller can report and leave in one statement; a null error
// drops the reason.
bool Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return false;
}

// Packs four characters big-endian to compare with U32: head becomes 0x68656164. The array size of
// 5 includes the terminator, so a tag of another length does not compile.
constexpr std::uint32_t Tag(const char (&t)[5]) {
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

}  // namespace

bool CheckSfnt(const std::vector<std::uint8_t>& bytes, std::string* error) {
  const Reader r{bytes};
  if (!r.Has(0, 12)) return Fail(error, "file too short for a font");
  std::uint64_t start = 0;
  if (r.U32(0) == Tag("ttcf")) {
    if (!r.Has(0, 16) || r.U32(8) == 0) return Fail(error, "empty font collection");
    // In a collection only the first font is checked; table offsets still count from the start of
    // the file, not from this one.
    start = r.U32(12);
    if (!r.Has(start, 12)) return Fail(error, "font collection entry outside the file");
  }
  const std::uint32_t version = r.U32(start);
  if (version != 0x00010000u && version != Tag("true") && version != Tag("OTTO"))
    return Fail(error, "not a TrueType or OpenType font");
  const std::uint32_t numTables = r.U16(start + 4);
  if (!r.Has(start + 12, std::uint64_t{numTables} * 16)) return Fail(error, "table directory outside the file");

  enum { kCmap, kHead, kHhea, kHmtx, kMaxp, kLoca, kGlyf, kCff, kCount };
  constexpr std::array<std::uint32_t, kCount> tags = {Tag("cmap"), Tag("head"), Tag("hhea"), Tag("hmtx"),
                                                      Tag("maxp"), Tag("loca"), Tag("glyf"), Tag("CFF ")};
  std::array<Table, kCount> t{};
  for (std::uint32_t i = 0; i < numTables; ++i) {
    const std::uint64_t rec = start + 12 + std::uint64_t{i} * 16;
    const Table table{r.U32(rec + 8), r.U32(rec + 12), true};
    // This covers tables of every tag, not just the known ones. Later reads need only compare a
    // position with the table's length. If a tag is repeated, the last record wins.
    if (!r.Has(table.offset, table.length)) return Fail(error, "a table lies outside the file");
    for (int k = 0; k < kCount; ++k)
      if (r.U32(rec) == tags[static_cast<std::size_t>(k)]) t[static_cast<std::size_t>(k)] = table;
  }
  for (int k : {kCmap, kHead, kHhea, kHmtx, kMaxp})
    if (!t[static_cast<std::size_t>(k)].present) return Fail(error, "a required table is missing");
  const Table& head = t[kHead];
  const Table& hhea = t[kHhea];
  const Table& hmtx = t[kHmtx];
  const Table& maxp = t[kMaxp];
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6) return Fail(error, "a header table is too short");
  const std::uint32_t unitsPerEm = r.U16(head.offset + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return Fail(error, "implausible units per em");
  const std::uint32_t numGlyphs = r.U16(maxp.offset + 4);
  const std::uint32_t numHMetrics = r.U16(hhea.offset + 34);
  if (numGlyphs == 0 || numHMetrics == 0 || numHMetrics > numGlyphs) return Fail(error, "inconsistent glyph counts");
  // Glyphs past numHMetrics store 2 bytes instead of 4: with 5 glyphs and 3 full metrics the table
  // needs 3 * 4 + 2 * 2 = 16 bytes. The subtraction cannot wrap because numHMetrics was limited
  // above.
  if (hmtx.length < std::uint64_t{numHMetrics} * 4 + std::uint64_t{numGlyphs - numHMetrics} * 2)
    return Fail(error, "horizontal metrics table too short");

  if (t[kCff].present) return true;  // outlines in CFF: the rasteriser bounds-checks those itself
  const Table& loca = t[kLoca];
  const Table& glyf = t[kGlyf];
  if (!loca.present || !glyf.present) return Fail(error, "no glyph outlines");
  const bool longOffsets = r.U16(head.offset + 50) != 0;
  const std::uint64_t entry = longOffsets ? 4 : 2;
  // There is one more entry than glyphs, since a glyph ends where the next begins: 5 glyphs with
  // short offsets need 6 * 2 = 12 bytes.
  if (loca.length < (std::uint64_t{numGlyphs} + 1) * entry) return Fail(error, "glyph location table too short");
  std::uint64_t previous = 0;
  for (std::uint32_t g = 0; g <= numGlyphs; ++g) {
    const std::uint64_t at = loca.offset + g * entry;
    // Short entries hold half the byte offset, so a stored 16 means 32. Requiring offsets that
    // never fall keeps each glyph's length from being negative.
    const std::uint64_t offset = longOffsets ? r.U32(at) : std::uint64_t{r.U16(at)} * 2;
    if (offset < previous || offset > glyf.length) return Fail(error, "glyph location outside the outline table");
    previous = offset;
  }
  return true;
}

}  // namespace engine::text
