#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"
#include "link/byte_stream.h"
#include "link/lan_link.h"
#include "link/link_transport.h"
#include "link/panel_link.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What the fuzz targets share: no real waits, a device side made of the
// fuzzer's bytes, and a user who answers boxes without end.

// Installs a clock whose pauses cost nothing; harmless to repeat.
void useInstantClock();

// The far side of a link: hands out the input's bytes in order, as many as
// each read asks while they last, or over and over again.
class ReplyBytes {
  public:
    enum class Repeat { No, Yes };
    explicit ReplyBytes(std::span<const std::uint8_t> bytes, Repeat repeat = Repeat::No)
        : all_(bytes), left_(bytes), repeat_(repeat) {}
    // Copies up to count bytes; the count copied.
    std::size_t take(std::uint8_t* destination, std::size_t count);
    bool exhausted() const { return left_.empty() && (repeat_ == Repeat::No || all_.empty()); }

  private:
    std::span<const std::uint8_t> all_;
    std::span<const std::uint8_t> left_;
    Repeat repeat_;
};

// A byte stream whose device answers with the input; it hangs up once the input is used up.
class FuzzByteStream : public ByteStream {
  public:
    explicit FuzzByteStream(std::span<const std::uint8_t> replies) : replies_(replies) {}
    bool isOpen() const override { return true; }
    void close() override {}
    void discardInput() override {}
    long writeAll(const std::uint8_t*, std::size_t count) override { return static_cast<long>(count); }
    long readFor(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) override;
    bool hungUp() const override { return replies_.exhausted(); }
    std::string failureText() const override { return "input used up"; }

  private:
    ReplyBytes replies_;
};

// The panel behind the network board, as the link's byte stream: it reads
// each request frame the link writes and answers a read with the input's
// next bytes as the frame's data, keyed and summed as the panel would, so
// that the parsers behind the link get the fuzzer's bytes rather than sum
// failures; a write with its acknowledgement. A read the input cannot fill
// gets no answer: the link's time-out, instant on the fuzz clock.
class FuzzPanelStream : public ByteStream {
  public:
    FuzzPanelStream(std::span<const std::uint8_t> replies, ReplyBytes::Repeat repeat)
        : replies_(replies, repeat) {}
    bool isOpen() const override { return true; }
    void close() override {}
    void discardInput() override { answer_.clear(); }
    long writeAll(const std::uint8_t* data, std::size_t count) override;
    long readFor(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) override;
    bool hungUp() const override { return false; }
    std::string failureText() const override { return "no answer"; }

  private:
    void answerFrame(std::span<const std::uint8_t> request);
    // The input's next dataLength bytes behind `preamble` zero bytes, then their sum; nothing when the input
    // runs short.
    void answerRead(std::size_t dataLength, std::size_t preamble, bool keyed);

    ReplyBytes replies_;
    std::vector<std::uint8_t> answer_;
};

// A LAN transport on loopback (as the simulator is, so the placeholder
// guard lets firmware through) whose stream is a FuzzPanelStream.
class FuzzLanTransport : public LinkTransport {
  public:
    FuzzLanTransport(std::span<const std::uint8_t> replies, ReplyBytes::Repeat repeat)
        : LinkTransport(lanTransportRules), panel_(replies, repeat) {}
    int open(int) override { return 0; }
    void close() override {}
    bool recover(RecoveryFor) override { return true; }
    ByteStream* stream() override { return &panel_; }
    const LinkError& openError() const override { return openError_; }
    LinkTarget target(int) const override { return {LinkTarget::Kind::NetworkHost, "127.0.0.1"}; }

  private:
    FuzzPanelStream panel_;
    LinkError openError_;
};

// The process-wide panel link for one input: in LAN mode over a
// FuzzLanTransport, open. Restores the program's own link when done.
class FuzzedPanel {
  public:
    explicit FuzzedPanel(std::span<const std::uint8_t> replies,
                         ReplyBytes::Repeat repeat = ReplyBytes::Repeat::No);
    ~FuzzedPanel();
    FuzzedPanel(const FuzzedPanel&) = delete;
    FuzzedPanel& operator=(const FuzzedPanel&) = delete;

    PanelLink& link() { return link_; }

  private:
    FuzzLanTransport transport_;
    PanelLink link_;
};

// A window that shows nothing and answers Yes (or Ok) to the first
// `yesAnswers` boxes, No (or Cancel) after that, so that no retry loop runs forever.
class FuzzSink : public ProgressSink {
  public:
    explicit FuzzSink(int yesAnswers = 8) : yesAnswers_(yesAnswers) {}
    void clearLog() override { logged_ = 0; }
    void log(const std::string& text) override { logged_ += text.size(); }
    void showGauge(int) override {}
    void setGauge(int) override {}
    void setRange(int) override {}
    void attachGauge() override { gaugeAttached_ = true; }
    bool gaugeAttached() const override { return gaugeAttached_; }
    void detachGauge() override { gaugeAttached_ = false; }
    void beginProcedure() override {}
    void endProcedure() override {}
    Answer ask(const std::string& text, const std::string& caption, AskButtons buttons) override;
    void pumpEvents() override {}

  private:
    int yesAnswers_;
    std::size_t logged_ = 0;
    bool gaugeAttached_ = false;
};
