#include "net/ftp_job_thread.h"

#include <system_error>

FtpJobThread::FtpJobThread(FtpJob job, WindowPoster post)
    : job_(std::move(job)), post_(std::move(post)), delivery_(std::make_shared<Delivery>()),
      cancelled_(std::make_shared<std::atomic<bool>>(false)) {}

FtpJobThread::~FtpJobThread() {
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void FtpJobThread::start() {
    if (worker_.joinable() || delivery_->delivered)
        return;
    // The worker owns copies of what it uses: its job, the cancel flag and a
    // handle on the delivery, which the posted call fills on the window's thread.
    try {
        worker_ = std::thread([job = job_, post = post_, delivery = delivery_, cancelled = cancelled_] {
            FtpJobResult result = runFtpJob(job, *cancelled);
            post([delivery, result = std::move(result)]() mutable {
                delivery->result = std::move(result);
                delivery->delivered = true;
            });
        });
    } catch (const std::system_error& error) {
        delivery_->result.failure = std::string("Cannot start the job: ") + error.what();
        delivery_->delivered = true;
    }
}

bool FtpJobThread::running() const {
    return worker_.joinable() && !delivery_->delivered;
}

const FtpJobResult& FtpJobThread::result() const {
    return delivery_->result;
}

void FtpJobThread::cancel() {
    *cancelled_ = true;
}
