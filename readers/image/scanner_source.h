#pragma once
// Pages from a document scanner through SANE: the scanner's sheet feeder at 200 dpi grey, both
// sides when the form has back-side windows. Every page is written as a PNG file into a folder
// of the program folder's "goruntuler/" (the evidence of the sheet) and read from there like a
// folder's page. An empty feeder or a fault stops the pages until the operator has been asked:
// the source says the same until resume(), so nothing is fed behind the question.

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "image/folder_source.h"
#include "image/scanner_calls.h"

namespace varnel::image {

// The scanners SANE finds, for the settings panel: the name "goruntu.ini" keeps ("test:0",
// "fujitsu:fi-7160:1234"), the maker and model ("Noname frontend-tester") and the kind
// ("virtual device", "sheetfed scanner"). Empty when there is none or SANE cannot start.
// Listing may take seconds (network scanners).
struct ScannerDevice {
    QString name;
    QString description;
    QString type;
};
std::vector<ScannerDevice> scannerDevices(const SaneCalls& calls = libsane());

struct ScanStep {
    std::optional<SourcePage> page;
    bool feederEmpty = false;
    QString fault;  // Turkish: a jam, an open cover, a lost scanner
};

class ScannerSource {
  public:
    ScannerSource(QString device, QString saveDir, bool duplex, const SaneCalls& calls = libsane());
    ~ScannerSource();
    ScannerSource(const ScannerSource&) = delete;
    ScannerSource& operator=(const ScannerSource&) = delete;

    // Opens the scanner and sets it up; the Turkish reason when it cannot.
    QString open();
    // Both sides or one from now on; the Turkish reason when the scanner cannot.
    QString setDuplex(bool duplex);
    // The next page, or why there is none: the empty feeder or a fault, said again on every
    // call until resume().
    ScanStep next();
    // The operator has been asked: the next call feeds again (opening a lost scanner anew).
    void resume() { held_.reset(); }
    // The fault held, if any.
    QString fault() const { return held_ ? held_->fault : QString(); }
    const QString& saveDir() const { return saveDir_; }
    // How long the scanner may send nothing before the scan is given up (two minutes).
    void setStallLimit(std::chrono::milliseconds limit) { stallLimit_ = limit; }

  private:
    QString setUp();
    QString chooseFeed();
    ScanStep scan();
    ScanStep failed(SANE_Status status, bool midPage, bool stalled);
    QString writePage(const std::vector<unsigned char>& bytes, const SANE_Parameters& p,
                      QString& file);
    void close();

    const SaneCalls& calls_;
    QString device_, saveDir_;
    bool duplex_;
    std::unique_ptr<SaneSession> session_;
    SANE_Handle handle_ = nullptr;
    int pages_ = 0;
    std::optional<ScanStep> held_;
    std::chrono::milliseconds stallLimit_{120000};
};

}  // namespace varnel::image
