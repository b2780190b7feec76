#pragma once
// Remote calls bound to component methods by name, with typed arguments. A method may take, as
// its last parameter, the MessageInfo of the call: who sent it (as the relay vouches) and when.
//
//   void RegisterRpcs(net::RpcTable& t) override { t.Add("KillPlayer", this, &PlayerNetwork::KillPlayer); }
//   void KillPlayer(int killerId, const net::MessageInfo& info);
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/package/value_convert.h"

namespace net {

struct Player;

struct MessageInfo {
  std::int32_t senderActor = 0;  // 0 for the room itself
  const Player* sender = nullptr;  // null once the sender has left
  double serverTime = 0;  // the relay's clock when the message passed through it
};

class RpcTable {
 public:
  // Returns false (and leaves `error`) when the arguments do not fit the method.
  using Handler = std::function<bool(const ValueList&, const MessageInfo&, std::string& error)>;

  template <class C, class... Params>
  void Add(std::string name, C* self, void (C::*method)(Params...)) {
    entries_.push_back({std::move(name), MakeHandler(self, method, std::index_sequence_for<Params...>{})});
  }
  const Handler* Find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e.handler;
    return nullptr;
  }

 private:
  template <class T>
  static constexpr bool kIsInfo = std::is_same_v<std::decay_t<T>, MessageInfo>;
  template <class... P>
  struct LastIsInfo : std::false_type {};
  template <class P0, class... P>
  struct LastIsInfo<P0, P...> : std::bool_constant<kIsInfo<std::tuple_element_t<sizeof...(P), std::tuple<P0, P...>>>> {
  };

  template <class C, class... Params, std::size_t... I>
  static Handler MakeHandler(C* self, void (C::*method)(Params...), std::index_sequence<I...>) {
    constexpr std::size_t n = sizeof...(Params);
    constexpr bool takesInfo = LastIsInfo<Params...>::value;
    constexpr std::size_t values = takesInfo ? n - 1 : n;
    return [self, method](const ValueList& args, const MessageInfo& info, std::string& error) -> bool {
      if (args.size() != values) {
        error = "expects " + std::to_string(values) + " arguments, got " + std::to_string(args.size());
        return false;
      }
      std::tuple<std::decay_t<Params>...> converted;
      bool ok = true;
      (
          [&] {
            using P = std::decay_t<Params>;
            if constexpr (kIsInfo<P>) {
              std::get<I>(converted) = info;
            } else if (ok && !FromValue(args[I], std::get<I>(converted))) {
              ok = false;
              error = "argument " + std::to_string(I + 1) + " is a " + std::string(ValueTypeName(args[I].Type()));
            }
          }(),
          ...);
      if (!ok) return false;
      (self->*method)(std::get<I>(converted)...);
      return true;
    };
  }

  struct Entry {
    std::string name;
    Handler handler;
  };
  std::vector<Entry> entries_;
};

}  // namespace net
