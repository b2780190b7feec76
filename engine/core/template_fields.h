#pragma once
// Internal: the two field visitors behind Instantiate. One writes template data into fresh
// components, the other points references inside a copied tree at the copy.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/data.h"
#include "engine/core/reflect.h"

namespace engine {

class Log;

// Object and component references inside a copied tree move to their copies; references that
// lead out of the tree stay as they are.
class ReferenceRemapper final : public Reflector {
 public:
  using Map = std::vector<std::pair<SlotId, SlotId>>;  // original -> copy, sorted by original
  ReferenceRemapper(const Engine& engine, const Map& objects, const Map& components)
      : engine_(engine), objects_(objects), components_(components) {}

  using Reflector::Field;
  void Field(std::string_view, bool&) override {}
  void Field(std::string_view, int&) override {}
  void Field(std::string_view, float&) override {}
  void Field(std::string_view, double&) override {}
  void Field(std::string_view, std::string&) override {}
  void Field(std::string_view, Vec2&) override {}
  void Field(std::string_view, Vec3&) override {}
  void Field(std::string_view, Vec4&) override {}
  void Field(std::string_view, Quat&) override {}
  void Field(std::string_view, Color&) override {}
  void Field(std::string_view, Rect&) override {}
  void Field(std::string_view name, ObjectRef& v) override;
  bool Field(std::string_view name, ComponentRefField& v) override;
  bool BeginList(std::string_view, std::size_t&) override { return true; }
  void BeginElement(std::size_t) override {}
  void EndElement() override {}
  void EndList() override {}
  bool BeginRecord(std::string_view) override { return true; }
  void EndRecord() override {}

 private:
  const Engine& engine_;
  const Map& objects_;
  const Map& components_;
};

// Reads a component's fields from a template's data table. Missing fields keep the component's
// own defaults; a value of the wrong kind is reported and skipped. Object and component
// references are paths from the template root ("" is the root itself).
class TemplateFieldReader final : public Reflector {
 public:
  TemplateFieldReader(Log& log, std::string context, const Data& fields, GameObject& root);
  // Reports the top-level fields that no Field call asked for (misspelt names, usually).
  void ReportUnused();

  using Reflector::Field;
  void Field(std::string_view name, bool& v) override;
  void Field(std::string_view name, int& v) override;
  void Field(std::string_view name, float& v) override;
  void Field(std::string_view name, double& v) override;
  void Field(std::string_view name, std::string& v) override;
  void Field(std::string_view name, Vec2& v) override;
  void Field(std::string_view name, Vec3& v) override;
  void Field(std::string_view name, Vec4& v) override;
  void Field(std::string_view name, Quat& v) override;
  void Field(std::string_view name, Color& v) override;
  void Field(std::string_view name, Rect& v) override;
  void Field(std::string_view name, ObjectRef& v) override;
  bool Field(std::string_view name, ComponentRefField& v) override;
  bool BeginList(std::string_view name, std::size_t& count) override;
  void BeginElement(std::size_t index) override;
  void EndElement() override;
  void EndList() override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;

 private:
  const Data* Lookup(std::string_view name);
  void Mismatch(std::string_view name, const char* expected);
  // Reads `count` numbers from a list into `out`; false (and a report) otherwise.
  bool Numbers(std::string_view name, const Data& d, float* out, std::size_t count, const char* expected);
  GameObject* ResolvePath(std::string_view name, const Data& d);

  Log& log_;
  std::string context_;
  GameObject& root_;
  std::vector<const Data*> scopes_;
  std::vector<std::string> used_;
};

}  // namespace engine
