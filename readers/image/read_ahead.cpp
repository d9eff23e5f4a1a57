/*
 * Reads pages on worker threads yet hands them back in the order the source gave them. Each page
 * gets a promise and a future: the future joins inHand_ in source order, while the promise goes
 * with its job through queue_ to whichever worker is free. mutex_ guards only queue_ and
 * stopping_; next_, inHand_ and back_ are touched without it, so take() and giveBack() must not
 * run at the same time.
 */
#include "image/read_ahead.h"

namespace varnel::image {

ReadAhead::ReadAhead(std::function<std::optional<SourcePage>()> next, PageExpect expect,
                     int workers, bool takeAhead)
    : next_(std::move(next)),
      expect_(expect),
      workers_(workers > 0 ? workers : std::max(1, int(std::thread::hardware_concurrency()))),
      takeAhead_(takeAhead) {}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // Jobs not yet begun are dropped, but the joins below still wait for pages being read.
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void ReadAhead::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        PageReading reading;
        // An exception leaving a thread's function would end the whole program.
        try {
            reading = readPageFile(job.ref, expect_);
        } catch (...) {
            // Out of memory on a huge image, or a library's own failure.
            reading = PageReading{};
            reading.ref = job.ref;
            reading.reason = QStringLiteral("Sayfa okunamadı");
        }
        job.done.set_value(std::move(reading));
    }
}

void ReadAhead::topUp() {
    // Four workers keep eight futures in hand.
    while (int(inHand_.size()) < (takeAhead_ ? 2 * workers_ : 1)) {
        std::optional<SourcePage> page = next_();
        if (!page) return;
        Job job{page->ref, {}};
        inHand_.push_back(job.done.get_future());
        // A page the source failed on still keeps its place in the order, answered here without a
        // worker.
        if (!page->error.isEmpty()) {
            PageReading failed;
            failed.ref = page->ref;
            failed.reason = page->error;
            job.done.set_value(std::move(failed));
            continue;
        }
        if (threads_.empty())
            for (int k = 0; k < workers_; ++k) threads_.emplace_back([this] { work(); });
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
}

std::optional<PageReading> ReadAhead::take() {
    if (back_) {
        std::optional<PageReading> r = std::move(back_);
        // Moving from an optional leaves it engaged: without the reset, the next take would return
        // an emptied reading.
        back_.reset();
        return r;
    }
    topUp();
    if (inHand_.empty()) return std::nullopt;
    PageReading r = inHand_.front().get();
    inHand_.pop_front();
    // A scanner feeds a sheet for every page taken: none is taken before it is asked for.
    if (takeAhead_) topUp();
    return r;
}

void ReadAhead::giveBack(PageReading reading) {
    back_ = std::move(reading);
}

}  // namespace varnel::image
