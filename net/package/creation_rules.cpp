/*
 * Keeps one creation rule per template name in a plain list and judges creations against it. Add
 * overwrites a rule of the same name, so the linear search in Find has at most one match. Refusal
 * builds on Find and returns the reason as text.
 */
#include "net/package/creation_rules.h"

#include <algorithm>

namespace net {

void CreationRules::Add(CreationRule rule) {
  auto same = std::find_if(rules_.begin(), rules_.end(),
                           [&](const CreationRule& r) { return r.templateName == rule.templateName; });
  if (same != rules_.end()) *same = std::move(rule);
  else rules_.push_back(std::move(rule));
}

const CreationRule* CreationRules::Find(std::string_view templateName) const {
  for (const CreationRule& r : rules_)
    if (r.templateName == templateName) return &r;
  return nullptr;
}

std::vector<std::string> CreationRules::TemplateNames() const {
  std::vector<std::string> names;
  for (const CreationRule& r : rules_) names.push_back(r.templateName);
  return names;
}

std::string CreationRules::Refusal(std::string_view templateName, bool byMaster, int ownerLive) const {
  if (rules_.empty()) return {};
  const std::string quoted = "\"" + std::string(templateName) + "\"";
  const CreationRule* rule = Find(templateName);
  if (rule == nullptr) return quoted + " is not a template peers create";
  switch (rule->createdBy) {
    case Creator::Scene: return quoted + " is made by the scene, never over the network";
    case Creator::MasterClient:
      if (!byMaster) return quoted + " is created by the master client only";
      break;
    case Creator::Player: break;
  }
  // With perOwner 2, an owner with one live object may create another, while one with two is
  // refused. Zero skips the check.
  if (rule->perOwner > 0 && ownerLive >= rule->perOwner)
    return quoted + ": its owner already has " + std::to_string(ownerLive) + " of at most " +
           std::to_string(rule->perOwner);
  return {};
}

}  // namespace net
