#pragma once
// "merkez.ini": where a station sends its accepted sheets. Without the file no center is
// used and nothing of it runs.

#include <QString>
#include <optional>

namespace varnel::center {

struct CenterConfig {
    QString conninfo;  // a libpq connection string, never with a password
    QString station;   // the station's name, also its role at the center
    QString exam;      // empty: the name of the batch's form
};

struct CenterConfigRead {
    bool present = false;                // the file exists
    std::optional<CenterConfig> config;  // set when it can be used
    QString error;                       // for the operator, when present and unusable
};

inline const QString kCenterFileName = QStringLiteral("merkez.ini");

// Reads "merkez.ini" of `dir` (its name found whatever its case): UTF-8 lines key=value,
// keys "conninfo", "station" and "exam" in any case; empty lines and lines starting with "#"
// or ";" are skipped. The station defaults to the machine's host name.
CenterConfigRead readCenterConfig(const QString& dir);
// The same from the file's bytes (`name` is what the messages call it).
CenterConfigRead parseCenterConfig(const QByteArray& bytes, const QString& name);

// The exam a batch of `formName` sends its sheets under.
inline QString examName(const CenterConfig& config, const QString& formName) {
    return config.exam.isEmpty() ? formName : config.exam;
}

}  // namespace varnel::center
