#pragma once
// Every reader the program drives, in one table: each kind of reader the settings can choose,
// its backend, its name in Label12 and its place in the settings panel. The one place that maps
// a reader kind to a reader: the batch and the window go by this table and never ask which
// reader they have.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "backend/reader_backend.h"

namespace varnel {

// Where the settings panel offers a reader.
struct ReaderPanel {
    int familyOption;          // Option2(n) of the frame "Optik Okuyucu Seçimi"
    const char16_t* family;    // that option's caption, and the window's text for the family
    std::uint32_t theme;       // the window's colour for the family, &H00BBGGRR
    std::uint8_t connections;  // the Option1 members it is reached over: bit n for Option1(n)
    const char16_t* frame;     // the object name of the panel frame only it uses, or nullptr
};

struct ReaderEntry {
    ReaderKind kind;
    std::unique_ptr<ReaderBackend> (*make)(const ReaderContext&);
    // Label12 once the panel is closed; empty for a reader whose set-up names the machine.
    const char16_t* name;
    ReaderPanel panel;
};

// The program's readers, in the order of the panel's options.
std::span<const ReaderEntry> readerTable();

// A family of the panel's reader frame: its option, and its readers' connections and frames.
struct ReaderFamily {
    int option = 0;
    QString caption;
    std::uint32_t theme = 0;
    std::uint8_t connections = 0;
    QStringList frames;
    bool reachedOver(Connection c) const { return connections & (1u << static_cast<int>(c)); }
};

// The families in the table's order; every frame any reader of the table owns.
std::vector<ReaderFamily> readerFamilies(std::span<const ReaderEntry> table = readerTable());
QStringList readerFrames(std::span<const ReaderEntry> table = readerTable());
// The entry of `kind`; the table's first when it has none.
const ReaderEntry& readerEntry(ReaderKind kind, std::span<const ReaderEntry> table = readerTable());
// The reader that the panel's family and connection choose: the family's reader reached over
// the connection, else the family's first.
ReaderKind panelReader(int familyOption, Connection connection,
                       std::span<const ReaderEntry> table = readerTable());

// Each reader of a table, built once for the program's life (it keeps its connection from
// batch to batch), and the one the settings choose.
class Readers {
  public:
    explicit Readers(const ReaderContext& ctx, std::span<const ReaderEntry> table = readerTable());

    // The reader that the settings choose.
    ReaderBackend& chosen(const Settings& settings) const;

    // "Besle": the first reader of the table that has the operation does it.
    void serviceFeed() const;

    // The reader of type R, for tests that work one reader whatever the settings choose.
    template <class R>
    R& get() const {
        for (const Entry& e : readers_)
            if (auto* reader = dynamic_cast<R*>(e.backend.get())) return *reader;
        throw std::logic_error("reader not registered");
    }

  private:
    struct Entry {
        ReaderKind kind;
        std::unique_ptr<ReaderBackend> backend;
    };
    std::vector<Entry> readers_;
};

}  // namespace varnel
