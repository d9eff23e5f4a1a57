#pragma once
// Every reader the program drives, each built once for the program's life (it keeps its
// connection from batch to batch), and the one the settings choose.

#include <memory>
#include <stdexcept>
#include <vector>

#include "backend/reader_backend.h"

namespace varnel {

class Readers {
  public:
    explicit Readers(const ReaderContext& ctx);

    // The reader that the settings choose.
    ReaderBackend& chosen(const Settings& settings) const;

    // The reader of type R: for a button that works one reader whatever the settings choose,
    // and for tests.
    template <class R>
    R& get() const {
        for (const Entry& e : readers_)
            if (auto* reader = dynamic_cast<R*>(e.backend.get())) return *reader;
        throw std::logic_error("reader not registered");
    }

    struct Entry {
        bool (*chosenBy)(const Settings&);
        std::unique_ptr<ReaderBackend> backend;
    };

  private:
    std::vector<Entry> readers_;
};

}  // namespace varnel
