#pragma once
// Which templates peers may create networked objects from, given by the game. A template the
// list does not name is refused; so is a creation by the wrong kind of peer, or one beyond the
// live objects an owner may have. Without any rule every template is taken (a bare package).
#include <string>
#include <string_view>
#include <vector>

namespace net {

enum class Creator {
  Player,  // any player, for itself
  MasterClient,  // only the master client
  Scene,  // nobody: every peer's scene makes its own, so a networked one is always extra
};

struct CreationRule {
  std::string templateName;
  Creator createdBy = Creator::Player;
  int perOwner = 0;  // live objects of the template one owner may have; 0 for no limit
};

class CreationRules {
 public:
  // A rule for a template that already has one replaces it.
  void Add(CreationRule rule);
  bool Empty() const { return rules_.empty(); }
  const CreationRule* Find(std::string_view templateName) const;
  std::vector<std::string> TemplateNames() const;
  // Why a creation from `templateName` is refused, or empty when it is allowed; `byMaster` says
  // whether the creator is the master client, `ownerLive` how many live objects of the template
  // the creator already owns.
  std::string Refusal(std::string_view templateName, bool byMaster, int ownerLive) const;

 private:
  std::vector<CreationRule> rules_;
};

}  // namespace net
