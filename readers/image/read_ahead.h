#pragma once
// Pages decoded and read ahead on worker threads, handed over in the source's order. As many
// workers as cores (or `workers`), started once and kept for the batch, so the memory a
// worker's allocations hold stays the same whatever the folder holds; twice as many pages are
// in hand as there are workers, so a slow page does not leave the others idle.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "image/folder_source.h"
#include "image/page_reading.h"

namespace varnel::image {

class ReadAhead {
  public:
    // `next` gives the source's next page (none while it has no more), asked on the thread
    // that takes the readings; `workers` pages are read at once, the machine's cores by
    // default. Without `takeAhead`, a page is taken from the source only when asked for.
    ReadAhead(std::function<std::optional<SourcePage>()> next, PageExpect expect, int workers = 0,
              bool takeAhead = true);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next page's reading, in order; none when the source has no page now (ask again
    // later: the source is looked at anew).
    std::optional<PageReading> take();
    // A reading handed back, to be taken again first.
    void giveBack(PageReading reading);

  private:
    struct Job {
        PageRef ref;
        std::promise<PageReading> done;
    };

    void topUp();
    void work();

    std::function<std::optional<SourcePage>()> next_;
    PageExpect expect_;
    int workers_;
    bool takeAhead_;
    std::deque<std::future<PageReading>> inHand_;
    std::optional<PageReading> back_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // started with the first page
};

}  // namespace varnel::image
