// Copies of object trees, and objects built from templates.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/template_fields.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {
// Orders by the first id only, index before generation; the second id of the pair plays no part.
bool ById(const std::pair<SlotId, SlotId>& a, const std::pair<SlotId, SlotId>& b) {
  return a.first.index != b.first.index ? a.first.index < b.first.index : a.first.generation < b.first.generation;
}
}  // namespace

// Notifies the components of a finished tree, parents before children. The list grows while it is
// walked by index, which gathers the tree level by level. Object ids are all gathered before the
// first callback, and each is resolved again because a callback may destroy objects or components.
void Engine::ActivateTree(GameObject& root) {
  std::vector<SlotId> objects{root.Id()};
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (GameObject* o = ResolveObject(objects[i]))
      for (SlotId child : o->GetTransform().ChildIds()) objects.push_back(child);
  for (SlotId id : objects) {
    GameObject* o = ResolveObject(id);
    if (o == nullptr) continue;
    for (SlotId cid : o->ComponentIds())
      if (Component* c = ResolveComponent(cid)) OnComponentActivityChanged(*c);
  }
}

// Copies one object with its components, then its children, and records original and copy ids in
// the two maps. References inside the clones are not adjusted here; Instantiate does that once the
// maps are complete.
GameObject* Engine::CopyTree(const GameObject& original, Transform* parent,
                             std::vector<std::pair<SlotId, SlotId>>& objectMap,
                             std::vector<std::pair<SlotId, SlotId>>& componentMap) {
  // Taken before the copy exists: the copy may be going under the original itself.
  const std::vector<SlotId> children = original.GetTransform().ChildIds();
  GameObject* copy = NewObject(original.Name(), parent);
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  // Set directly, with no notification; the parent's flag is already set because parents are
  // copied before their children.
  copy->activeInHierarchy_ = copy->activeSelf_ && copy->ParentActive();
  const Transform& from = original.GetTransform();
  Transform& to = copy->GetTransform();
  to.localPosition_ = from.localPosition_;
  to.localRotation_ = from.localRotation_;
  to.localScale_ = from.localScale_;
  objectMap.emplace_back(original.Id(), copy->Id());
  for (const auto& c : original.components_) {
    if (c->destroying_) continue;
    Component* clone = copy->AddComponentInstance(c->CloneComponent(), c->phases_);
    if (clone != nullptr) componentMap.emplace_back(c->Id(), clone->Id());
  }
  for (SlotId id : children)
    if (const GameObject* child = ResolveObject(id); child != nullptr && !child->dying_)
      CopyTree(*child, &to, objectMap, componentMap);
  return copy;
}

GameObject* Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  if (&original.GetEngine() != this) {
    log_.Error("Instantiate: \"" + original.Name() + "\" belongs to another engine instance");
    return nullptr;
  }
  if (original.dying_) return nullptr;
  std::vector<std::pair<SlotId, SlotId>> objectMap, componentMap;
  // Stays raised until the tree is complete and placed, and is lowered before ActivateTree runs
  // callbacks. Being a counter, it allows nested calls.
  ++building_;
  GameObject* copy = CopyTree(original, parent, objectMap, componentMap);
  std::sort(objectMap.begin(), objectMap.end(), ById);
  std::sort(componentMap.begin(), componentMap.end(), ById);
  ReferenceRemapper remap(*this, objectMap, componentMap);
  // Waits for the whole copy, since a component may refer to an object copied after it.
  for (const auto& [from, to] : componentMap)
    if (Component* c = ResolveComponent(to)) c->Reflect(remap);
  // Replaces the position and rotation that CopyTree took from the original.
  copy->GetTransform().SetPositionAndRotation(position, rotation);
  --building_;
  ActivateTree(*copy);
  return copy;
}

// Builds a node and its subtree, parents first. The built list holds pointers into tmpl, so the
// template must stay unchanged until the caller has set the fields.
GameObject* Engine::BuildTemplateNode(const ObjectTemplate& tmpl, const ObjectSpec& node, Transform* parent,
                                      std::vector<std::pair<const ComponentSpec*, Component*>>& built) {
  GameObject* object = NewObject(node.name, parent);
  object->tag_ = node.tag;
  // The layer is still applied after the warning, clamped by SetLayer: 40 becomes 31 and -3
  // becomes 0.
  if (node.layer < 0 || node.layer > 31)
    log_.Warning("template \"" + tmpl.name + "\": layer " + std::to_string(node.layer) + " of \"" + node.name +
                 "\" is outside 0..31");
  object->SetLayer(node.layer);
  object->activeSelf_ = node.active;
  object->activeInHierarchy_ = node.active && object->ParentActive();
  Transform& t = object->GetTransform();
  t.localPosition_ = node.position;
  t.localRotation_ = math::Euler(node.eulerAngles);
  t.localScale_ = node.scale;
  for (const ComponentSpec& cs : node.components) {
    const ComponentTypes::Entry* type = types_.Find(cs.type);
    if (type == nullptr) {
      log_.Error("template \"" + tmpl.name + "\": unknown component type \"" + cs.type + "\" on \"" + node.name + "\"");
      // Only this component is left out; the rest of the node and its children are still built.
      continue;
    }
    std::unique_ptr<Component> c = type->create();
    if (c == nullptr) continue;
    // Set before the component is added, so it is already in place at registration.
    c->enabled_ = cs.enabled;
    if (Component* added = object->AddComponentInstance(std::move(c), type->phases)) built.emplace_back(&cs, added);
  }
  for (const ObjectSpec& child : node.children) BuildTemplateNode(tmpl, child, &t, built);
  return object;
}

GameObject* Engine::Instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation, Transform* parent) {
  std::vector<std::pair<const ComponentSpec*, Component*>> built;
  ++building_;
  GameObject* root = BuildTemplateNode(tmpl, tmpl.root, parent, built);
  // Fields are set once the whole tree exists, so that references can find any object in it.
  for (const auto& [described, component] : built) {
    TemplateFieldReader reader(log_, "template \"" + tmpl.name + "\", " + described->type, described->fields, *root);
    component->Reflect(reader);
    reader.ReportUnused();
  }
  root->GetTransform().SetPositionAndRotation(position, rotation);
  --building_;
  ActivateTree(*root);
  return root;
}

// An unknown name is logged and gives nullptr; otherwise the template overload does the work.
GameObject* Engine::Instantiate(std::string_view templateName, Vec3 position, Quat rotation, Transform* parent) {
  const ObjectTemplate* tmpl = templates_.Find(templateName);
  if (tmpl == nullptr) {
    log_.Error("Instantiate: no template named \"" + std::string(templateName) + "\"");
    return nullptr;
  }
  return Instantiate(*tmpl, position, rotation, parent);
}

}  // namespace engine
