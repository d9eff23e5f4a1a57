#pragma once
// Pages decoded and read ahead on worker threads, handed over in the source's order. At most
// `depth` pages are in hand at once, so the memory stays the same whatever the folder holds.

#include <deque>
#include <functional>
#include <future>
#include <optional>

#include "image/folder_source.h"
#include "image/page_reading.h"

namespace varnel::image {

class ReadAhead {
  public:
    // `next` gives the source's next page (none while it has no more); `depth` pages are read
    // at once, the machine's cores by default; with one, a page is taken only when asked for.
    ReadAhead(std::function<std::optional<SourcePage>()> next, PageExpect expect, int depth = 0);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next page's reading, in order; none when the source has no page now (ask again
    // later: the source is looked at anew).
    std::optional<PageReading> take();
    // A reading handed back, to be taken again first.
    void giveBack(PageReading reading);

  private:
    void topUp();

    std::function<std::optional<SourcePage>()> next_;
    PageExpect expect_;
    int depth_;
    std::deque<std::future<PageReading>> running_;
    std::optional<PageReading> back_;
};

}  // namespace varnel::image
