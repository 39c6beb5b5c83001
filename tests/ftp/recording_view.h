#pragma once

#include "net/ftp_upgrade_view.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The upgrade dialog's part in the tests: records what the upgrade shows and
// stands in for the window's event queue (posts from the workers wait until
// pumpEvents runs them on the test's thread).
class RecordingView : public FtpUpgradeView {
  public:
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void setJobGauge(int value) override { jobGauge.push_back(value); }
    void setOverallGauge(int value) override { overallGauge.push_back(value); }
    void showInfo(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
    void pumpEvents() override {
        std::deque<std::function<void()>> due;
        {
            std::lock_guard lock(mutex_);
            due.swap(posted_);
        }
        for (auto& call : due)
            call();
    }
    WindowPoster poster() override {
        return [this](std::function<void()> call) {
            std::lock_guard lock(mutex_);
            posted_.push_back(std::move(call));
        };
    }

    bool showed(const std::string& status) const {
        for (const std::string& s : statuses)
            if (s == status)
                return true;
        return false;
    }

    std::vector<std::string> statuses;
    std::vector<int> jobGauge;
    std::vector<int> overallGauge;
    std::vector<std::string> boxes;

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};
