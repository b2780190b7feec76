/*
 * Carries out two kinds of field visit: one swaps references inside a copied tree for their
 * copies, the other fills a component's fields from template data. The reader keeps a stack of
 * data scopes with the component's table at the bottom; Begin calls push a list, element or
 * record, End calls pop it, and Field calls look names up in the top one. A field that is absent
 * or reported keeps its old value. ReportUnused compares the bottom table with the names asked
 * for, so it belongs after the visit.
 */
#include "engine/core/template_fields.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {
// Binary search, so the map must be sorted by index and then generation. With keys (3,1) and
// (5,1), a search for (4,1) stops at (5,1), which is not equal, and the empty id comes back.
SlotId Lookup(const ReferenceRemapper::Map& map, SlotId original) {
  auto it = std::lower_bound(map.begin(), map.end(), original, [](const auto& entry, SlotId id) {
    return entry.first.index != id.index ? entry.first.index < id.index : entry.first.generation < id.generation;
  });
  return it != map.end() && it->first == original ? it->second : SlotId{};
}
}  // namespace

void ReferenceRemapper::Field(std::string_view, ObjectRef& v) {
  // Ids count per engine: one from another engine could equal an id in the map by chance.
  if (v.Owner() != &engine_) return;
  if (const SlotId copy = Lookup(objects_, v.Id())) v = ObjectRef(engine_.ResolveObject(copy));
}

bool ReferenceRemapper::Field(std::string_view, ComponentRefField& v) {
  if (v.component == nullptr || &v.component->GetEngine() != &engine_) return false;
  const SlotId copy = Lookup(components_, v.component->Id());
  if (!copy) return false;
  v.component = engine_.ResolveComponent(copy);
  return true;
}

// --- template data ---

TemplateFieldReader::TemplateFieldReader(Log& log, std::string context, const Data& fields, GameObject& root)
    : log_(log), context_(std::move(context)), root_(root) {
  // Only the pointer is kept, so the data must outlive the reader.
  scopes_.push_back(&fields);
}

const Data* TemplateFieldReader::Lookup(std::string_view name) {
  const Data* scope = scopes_.back();
  if (name.empty()) return scope;  // a list element
  // Names are noted at the top level only, even when the table lacks them. A name met inside a
  // record is left out, so it cannot pass for a top-level field of the same name.
  if (scopes_.size() == 1) used_.emplace_back(name);
  return scope->Find(name);
}

namespace {
// A number that stays finite as a float: 1e300 is valid data but no float field's value.
bool FitsFloat(const Data& d) { return d.IsNumber() && std::isfinite(static_cast<float>(d.AsNumber())); }
}  // namespace

void TemplateFieldReader::Mismatch(std::string_view name, const char* expected) {
  log_.Error(context_ + ": field \"" + std::string(name) + "\" should be " + expected);
}

void TemplateFieldReader::ReportUnused() {
  for (const auto& [key, value] : scopes_.front()->AsTable())
    if (std::find(used_.begin(), used_.end(), key) == used_.end())
      log_.Warning(context_ + ": no field named \"" + key + "\"");
}

void TemplateFieldReader::Field(std::string_view name, bool& v) {
  const Data* d = Lookup(name);
  if (d == nullptr) return;
  if (d->IsBool()) v = d->AsBool();
  else Mismatch(name, "true or false");
}

void TemplateFieldReader::Field(std::string_view name, int& v) {
  const Data* d = Lookup(name);
  if (d == nullptr) return;
  const double n = d->AsNumber();
  if (d->IsNumber() && n == static_cast<double>(static_cast<long long>(n)) && n >= -2147483648.0 && n <= 2147483647.0)
    v = static_cast<int>(n);
  else Mismatch(name, "a whole number");
}

void TemplateFieldReader::Field(std::string_view name, float& v) {
  const Data* d = Lookup(name);
  if (d == nullptr) return;
  if (FitsFloat(*d)) v = static_cast<float>(d->AsNumber());
  else Mismatch(name, "a number");
}

void TemplateFieldReader::Field(std::string_view name, double& v) {
  const Data* d = Lookup(name);
  if (d == nullptr) return;
  if (d->IsNumber()) v = d->AsNumber();
  else Mismatch(name, "a number");
}

void TemplateFieldReader::Field(std::string_view name, std::string& v) {
  const Data* d = Lookup(name);
  if (d == nullptr) return;
  if (d->IsString()) v = d->AsString();
  else Mismatch(name, "a text");
}

bool TemplateFieldReader::Numbers(std::string_view name, const Data& d, float* out, std::size_t count,
                                  const char* expected) {
  const Data::List& list = d.AsList();
  // Everything is checked before out is written, so a bad element leaves it untouched: [1, 2, "x"]
  // has the right length for a Vec3 but fails at index 2. The length test comes first and keeps
  // list[i] in range.
  bool ok = d.IsList() && list.size() == count;
  for (std::size_t i = 0; ok && i < count; ++i) ok = FitsFloat(list[i]);
  if (!ok) {
    Mismatch(name, expected);
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(list[i].AsNumber());
  return true;
}

void TemplateFieldReader::Field(std::string_view name, Vec2& v) {
  float n[2];
  if (const Data* d = Lookup(name); d != nullptr && Numbers(name, *d, n, 2, "[x, y]")) v = {n[0], n[1]};
}

void TemplateFieldReader::Field(std::string_view name, Vec3& v) {
  float n[3];
  if (const Data* d = Lookup(name); d != nullptr && Numbers(name, *d, n, 3, "[x, y, z]")) v = {n[0], n[1], n[2]};
}

void TemplateFieldReader::Field(std::string_view name, Vec4& v) {
  float n[4];
  if (const Data* d = Lookup(name); d != nullptr && Numbers(name, *d, n, 4, "[x, y, z, w]"))
    v = {n[0], n[1], n[2], n[3]};
}

void TemplateFieldReader::Field(std::string_view name, Quat& v) {
  // Written as Euler angles in degrees: [pitch x, yaw y, roll z].
  float n[3];
  if (const Data* d = Lookup(name); d != nullptr && Numbers(name, *d, n, 3, "Euler angles [x, y, z]"))
    v = math::Euler(n[0], n[1], n[2]);
}

void TemplateFieldReader::Field(std::string_view name, Color& v) {
  const Data* d = Lookup(name);
  if (d == nullptr) return;
  float n[4] = {0, 0, 0, 1};
  // Three numbers take alpha 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1). Anything else goes to the
  // four-number branch, where Numbers reports a non-list or a wrong length.
  if (d->IsList() && d->AsList().size() == 3) {
    if (Numbers(name, *d, n, 3, "[r, g, b] or [r, g, b, a]")) v = {n[0], n[1], n[2], 1};
  } else if (Numbers(name, *d, n, 4, "[r, g, b] or [r, g, b, a]")) {
    v = {n[0], n[1], n[2], n[3]};
  }
}

void TemplateFieldReader::Field(std::string_view name, Rect& v) {
  float n[4];
  if (const Data* d = Lookup(name); d != nullptr && Numbers(name, *d, n, 4, "[x, y, width, height]"))
    v = {n[0], n[1], n[2], n[3]};
}

// Returns null only after logging the reason, so callers add no message of their own.
GameObject* TemplateFieldReader::ResolvePath(std::string_view name, const Data& d) {
  if (!d.IsString()) {
    Mismatch(name, "a path from the template root");
    return nullptr;
  }
  const std::string& path = d.AsString();
  if (path.empty()) return &root_;
  Transform* t = root_.GetTransform().Find(path);
  if (t == nullptr) log_.Error(context_ + ": field \"" + std::string(name) + "\": no object at \"" + path + "\"");
  return t != nullptr ? &t->Object() : nullptr;
}

void TemplateFieldReader::Field(std::string_view name, ObjectRef& v) {
  const Data* d = Lookup(name);
  if (d == nullptr) return;
  // Null in the data clears the reference, whereas a missing field or a path that leads nowhere
  // leaves it as it was.
  if (d->IsNull()) {
    v = nullptr;
  } else if (GameObject* o = ResolvePath(name, *d)) {
    v = ObjectRef(o);
  }
}

bool TemplateFieldReader::Field(std::string_view name, ComponentRefField& v) {
  const Data* d = Lookup(name);
  if (d == nullptr) return false;
  if (d->IsNull()) {
    v.component = nullptr;
    return true;
  }
  GameObject* o = ResolvePath(name, *d);
  if (o == nullptr) return false;
  Component* c = v.find != nullptr ? v.find(*o) : nullptr;
  if (c == nullptr) {
    log_.Error(context_ + ": field \"" + std::string(name) + "\": \"" + o->Name() + "\" has no component of that type");
    return false;
  }
  v.component = c;
  return true;
}

// True means a scope was pushed and EndList is owed; after false nothing was pushed, so nothing
// may be popped. An empty list still returns true, with count 0.
bool TemplateFieldReader::BeginList(std::string_view name, std::size_t& count) {
  const Data* d = Lookup(name);
  if (d == nullptr) return false;
  if (!d->IsList()) {
    Mismatch(name, "a list");
    return false;
  }
  count = d->AsList().size();
  scopes_.push_back(d);
  return true;
}

void TemplateFieldReader::BeginElement(std::size_t index) {
  const Data::List& list = scopes_.back()->AsList();
  // An index past the end pushes the list again, so that EndElement has a scope of its own to pop.
  scopes_.push_back(index < list.size() ? &list[index] : scopes_.back());
}

void TemplateFieldReader::EndElement() { scopes_.pop_back(); }
void TemplateFieldReader::EndList() { scopes_.pop_back(); }

bool TemplateFieldReader::BeginRecord(std::string_view name) {
  const Data* d = Lookup(name);
  if (d == nullptr) return false;
  if (!d->IsTable()) {
    Mismatch(name, "a table");
    return false;
  }
  // With an empty name inside a list element, Lookup returns the element itself, so its table goes
  // on the stack twice, and EndRecord and EndElement each take one off.
  scopes_.push_back(d);
  return true;
}

void TemplateFieldReader::EndRecord() { scopes_.pop_back(); }

}  // namespace engine
