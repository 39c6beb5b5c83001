#pragma once

#include "link/link_transport.h"

#include <string>

// A way of reaching the panel that this build does not have: every open and
// every frame fails at once, saying why.
class UnavailableTransport final : public LinkTransport {
  public:
    UnavailableTransport(const TransportRules& rules, std::string reason)
        : LinkTransport(rules), error_{LinkErrorKind::Unavailable, std::move(reason)} {}

    int open(int) override { return 1; }
    void close() override {}
    bool recover(RecoveryFor) override { return false; }
    ByteStream* stream() override { return nullptr; }
    const LinkError& openError() const override { return error_; }
    LinkTarget target(int) const override { return {}; }
    LinkError lastError() const override { return error_; }

  private:
    LinkError error_;
};
