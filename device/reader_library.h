#pragma once
// Run-time loading of a closed reader library into its routine table. A library is looked up
// in the program folder first, then on the system's library path; every routine is resolved
// by its own name. Nothing half-loaded is ever handed out: a missing library or routine gives
// no table, only the message for the operator.

#include <QString>
#include <QtGlobal>
#include <optional>

class QLibrary;

namespace varnel {

template <typename Table>
struct LibraryLoad {
    std::optional<Table> table;  // set only when the library and every routine were found
    QString message;             // the operator's message when table is empty
    QString path;                // the file that was loaded (or tried)

    explicit operator bool() const { return table.has_value(); }
    const Table& operator*() const { return *table; }
    const Table* operator->() const { return &*table; }
};

// Resolves the routines of one opened library; the first routine that is missing is kept
// for the message.
class RoutineResolver {
  public:
    explicit RoutineResolver(QLibrary* library) : library_(library) {}

    template <typename Fn>
    void operator()(Fn& slot, const char* name) {
        if (const QFunctionPointer fn = resolve(name)) slot = reinterpret_cast<Fn>(fn);
    }
    const QString& missing() const { return missing_; }

  private:
    QFunctionPointer resolve(const char* name);

    QLibrary* library_;
    QString missing_;
};

// Fills one routine of table t under its own name.
#define VARNEL_RESOLVE(resolver, t, name) resolver(t.name, #name)

namespace detail {
struct OpenedLibrary {
    QLibrary* library = nullptr;  // never unloaded: the routines stay valid for the program's life
    QString path;
    QString message;
};
OpenedLibrary openLibrary(const QString& programFolder, const QString& baseName,
                          const QString& fileName);
QString missingRoutineMessage(const QString& baseName, const QString& routine, const QString& path);
}  // namespace detail

// Loads the library baseName (file fileName of this platform) and hands the resolver and a
// table to fill(resolver, table), which names every routine with VARNEL_RESOLVE.
template <typename Table, typename Fill>
LibraryLoad<Table> loadLibrary(const QString& programFolder, const QString& baseName,
                               const QString& fileName, Fill fill) {
    LibraryLoad<Table> load;
    const detail::OpenedLibrary opened = detail::openLibrary(programFolder, baseName, fileName);
    load.path = opened.path;
    if (!opened.library) {
        load.message = opened.message;
        return load;
    }
    RoutineResolver resolver(opened.library);
    Table table;
    fill(resolver, table);
    if (resolver.missing().isEmpty())
        load.table = table;
    else
        load.message = detail::missingRoutineMessage(baseName, resolver.missing(), load.path);
    return load;
}

}  // namespace varnel
