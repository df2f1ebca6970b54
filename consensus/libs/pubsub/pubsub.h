// consensus/libs/pubsub/pubsub.h — what the event bus asks of a query, and the events it hands over.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/result.h"

namespace consensus::libs::pubsub {

// Events flattened: the event type, ".", the attribute key, mapped to the values that attributes
// with that key carried in events of that type.
using Events = std::map<std::string, std::vector<std::string>, std::less<>>;

class Query {
 public:
  virtual ~Query() = default;
  virtual platform::Result<bool> Matches(const Events& events) const = 0;
  virtual std::string String() const = 0;
};

}  // namespace consensus::libs::pubsub
