#pragma once

#include <stdexcept>

namespace sim {

// A scenario file that cannot be used; the message says where and why.
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace sim
