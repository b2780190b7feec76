/*
 * Reads the rules that say who may create which template and how many per owner, and can hand them
 * to a network client. ReadCreationRules gathers them from parsed data, and AddCreationRulesFile
 * wraps it with reading and parsing a file.
 */
#include "content/creation_rules_reader.h"

#include "content/content_loader.h"
#include "content/data_reader.h"
#include "engine/core/data.h"
#include "net/package/network_client.h"

namespace content {

std::optional<net::CreationRules> ReadCreationRules(const engine::Data& data, std::string_view what,
                                                    std::string* error) {
  DataReader r{std::string(what)};
  net::CreationRules rules;
  r.ExpectTable(data, {}, {"templates"});
  const engine::Data::List& list = r.List(data, {}, "templates", true);
  // The reader's state is part of the condition, so a fault in the header or in an entry ends the
  // loop and is reported once after it.
  for (std::size_t i = 0; i < list.size() && r.Ok(); ++i) {
    const std::string path = DataReader::Index("templates", i);
    if (!r.ExpectTable(list[i], path, {"template", "createdBy", "perOwner"})) break;
    net::CreationRule rule;
    rule.templateName = r.String(list[i], path, "template", true);
    const std::string by = r.String(list[i], path, "createdBy", true);
    rule.perOwner = r.Int(list[i], path, "perOwner", false, 0);
    if (!r.Ok()) break;
    if (by == "player") rule.createdBy = net::Creator::Player;
    else if (by == "master") rule.createdBy = net::Creator::MasterClient;
    else if (by == "scene") rule.createdBy = net::Creator::Scene;
    else r.Fail(DataReader::Join(path, "createdBy"), "expected \"player\", \"master\" or \"scene\"");
    if (rule.perOwner < 0) r.Fail(DataReader::Join(path, "perOwner"), "expected 0 or more");
    // The search must come before Add, or each rule would find itself. After a fault the rule is
    // still added, but the whole set is then discarded below.
    if (rules.Find(rule.templateName) != nullptr)
      r.Fail(DataReader::Join(path, "template"), "\"" + rule.templateName + "\" has a rule already");
    rules.Add(std::move(rule));
  }
  if (!r.Ok()) {
    if (error != nullptr) *error = r.Error();
    return std::nullopt;
  }
  return rules;
}

bool AddCreationRulesFile(net::NetworkClient& client, const std::string& path, std::string* error) {
  std::string text, reason;
  if (!ReadTextFile(path, text, error)) return false;
  const std::optional<engine::Data> data = engine::Data::Parse(text, &reason);
  if (!data) {
    if (error != nullptr) *error = path + ": " + reason;
    return false;
  }
  std::optional<net::CreationRules> rules = ReadCreationRules(*data, path, error);
  if (!rules) return false;
  // The client is touched only once every rule has been read, so a bad file leaves its rules as
  // they were.
  client.SetCreationRules(std::move(*rules));
  return true;
}

}  // namespace content
