#pragma once
// Pages from a document scanner through SANE: the scanner's sheet feeder at 200 dpi grey, both
// sides when the form has back-side windows. Every page is written as a PNG file into a folder
// of the program folder's "goruntuler/" (the evidence of the sheet) and read from there like a
// folder's page.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "image/folder_source.h"

namespace varnel::image {

// The scanners SANE finds: their names for "goruntu.ini", with a description for the panel.
struct ScannerDevice {
    QString name;
    QString description;
};
std::vector<ScannerDevice> scannerDevices();

struct ScanStep {
    std::optional<SourcePage> page;
    bool feederEmpty = false;
    QString fault;  // Turkish: a jam, an open cover, a lost scanner
};

class ScannerSource {
  public:
    ScannerSource(QString device, QString saveDir, bool duplex);
    ~ScannerSource();
    ScannerSource(const ScannerSource&) = delete;
    ScannerSource& operator=(const ScannerSource&) = delete;

    // Opens the scanner and sets it up; the Turkish reason when it cannot.
    QString open();
    ScanStep next();
    void setDuplex(bool duplex) { duplex_ = duplex; }
    const QString& saveDir() const { return saveDir_; }

  private:
    void close();

    QString device_, saveDir_;
    bool duplex_;
    void* handle_ = nullptr;
    int pages_ = 0;
    bool started_ = false;
};

}  // namespace varnel::image
