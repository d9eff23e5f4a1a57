#include "image/read_ahead.h"

#include <thread>

namespace varnel::image {

ReadAhead::ReadAhead(std::function<std::optional<SourcePage>()> next, PageExpect expect, int depth)
    : next_(std::move(next)),
      expect_(expect),
      depth_(depth > 0 ? depth : std::max(1, int(std::thread::hardware_concurrency()))) {}

ReadAhead::~ReadAhead() {
    for (auto& f : running_) f.wait();
}

void ReadAhead::topUp() {
    while (int(running_.size()) < depth_) {
        std::optional<SourcePage> page = next_();
        if (!page) return;
        if (!page->error.isEmpty()) {
            PageReading failed;
            failed.ref = page->ref;
            failed.reason = page->error;
            std::promise<PageReading> done;
            done.set_value(std::move(failed));
            running_.push_back(done.get_future());
            continue;
        }
        running_.push_back(std::async(std::launch::async, [ref = page->ref, e = expect_] {
            try {
                return readPageFile(ref, e);
            } catch (...) {
                // Out of memory on a huge image, or a library's own failure.
                PageReading failed;
                failed.ref = ref;
                failed.reason = QStringLiteral("Sayfa okunamadı");
                return failed;
            }
        }));
    }
}

std::optional<PageReading> ReadAhead::take() {
    if (back_) {
        std::optional<PageReading> r = std::move(back_);
        back_.reset();
        return r;
    }
    topUp();
    if (running_.empty()) return std::nullopt;
    PageReading r = running_.front().get();
    running_.pop_front();
    // One at a time: nothing is taken from the source before it is asked for (a scanner would
    // feed a sheet that the batch may never read).
    if (depth_ > 1) topUp();
    return r;
}

void ReadAhead::giveBack(PageReading reading) {
    back_ = std::move(reading);
}

}  // namespace varnel::image
