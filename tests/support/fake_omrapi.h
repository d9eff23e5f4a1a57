#pragma once
// An OMRAPI routine table over a queue of sheets, for engine tests that need exact control
// of statuses and line counts. Only one reader exists at a time (the routines are plain
// functions, as the library's are).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "device/omrapi.h"

namespace varnel::testing {

struct FakeSheet {
    QString name;
    std::vector<std::pair<int, int>> front;  // marked (position, line), both from 1
    std::vector<std::pair<int, int>> back;
    std::optional<int> linesRead;  // empty: the count asked for
    std::int32_t feedStatus = 0;   // reported after the feed
    std::int32_t marksStatus = 0;  // reported after the front side's marks
};

class FakeOmr {
  public:
    static constexpr std::int32_t kTrayEmpty = 0x40110000;

    std::deque<FakeSheet> tray;
    QStringList log;  // "<sheet> tray <n>", "<sheet> print <line> <text>"
    int feeds = 0;

    FakeOmr() { current_ = this; }
    ~FakeOmr() { current_ = nullptr; }
    FakeOmr(const FakeOmr&) = delete;
    FakeOmr& operator=(const FakeOmr&) = delete;

    OmrApi table() const {
        OmrApi api;
        api.OMR_OpenDeviceUSB = [] { return std::int32_t{0}; };
        api.OMR_Reset = [] { return std::int32_t{1}; };
        api.OMR_SetReadingMethod = [](std::int16_t, std::int16_t) { return std::int16_t{0}; };
        api.OMR_SetNumberOfColumnsToRead = [](std::int16_t) { return std::int32_t{1}; };
        api.OMR_SetBackSensorUnit = [](std::int16_t*) { return std::int16_t{0}; };
        api.OMR_SetPrintPosition = [](std::int16_t) { return std::int32_t{0}; };
        api.OMR_SetPrintAngle = [](std::int32_t) { return std::int32_t{0}; };
        api.OMR_SetPrintFontSize = [](std::int16_t) { return std::int32_t{0}; };
        api.OMR_SetPrintFontPitch = [](std::int16_t) { return std::int32_t{0}; };
        api.OMR_SetPrinterMode = [](std::int16_t) { return std::int32_t{0}; };
        api.OMR_GetMachineName = [](char* buffer) {
            const char name[] = "FAKE-OMR";
            for (std::size_t k = 0; k < sizeof name - 1; ++k) buffer[k] = name[k];
            return std::int16_t{0};
        };
        api.OMR_GetDeviceInfo = [] { return std::int32_t{0x120}; };
        api.OMR_FeedSheet = [] { return current_->feed(); };
        api.OMR_GetStatus = [] { return current_->status(); };
        api.OMR_GetMarks = [](std::int16_t side, MarkReadInfo* info, std::uint8_t* cells) {
            return current_->marks(side, info, cells);
        };
        api.OMR_EjectSheet = [](std::int16_t t) { return current_->eject(t); };
        api.OMR_SetPrintString = [](std::int16_t line, const char* text) {
            current_->log.append(current_->name() + QStringLiteral(" print %1 ").arg(line) +
                                 QString::fromLatin1(text));
            return std::int32_t{0};
        };
        api.OMR_SetPrintOrder = [](std::int16_t, std::int16_t, std::int16_t) {
            return std::int32_t{0};
        };
        return api;
    }

  private:
    QString name() const { return sheet_ ? sheet_->name : QStringLiteral("-"); }

    // Every feed takes the next sheet: one the program never ejected is logged as left.
    std::int32_t feed() {
        ++feeds;
        if (sheet_) log.append(sheet_->name + QStringLiteral(" left"));
        sheet_.reset();
        if (tray.empty()) {
            pending_ = kTrayEmpty;
            return 0;
        }
        sheet_ = tray.front();
        tray.pop_front();
        pending_ = sheet_->feedStatus;
        return 0;
    }
    std::int32_t status() {
        const std::int32_t s = pending_;
        pending_ = 0;
        return s;
    }
    std::int16_t marks(std::int16_t side, MarkReadInfo* info, std::uint8_t* cells) {
        for (int k = 0; k < 48 * 155; ++k) cells[k] = 0;
        if (!sheet_) return 0;
        for (auto [p, l] : side == 0 ? sheet_->front : sheet_->back)
            cells[(l - 1) * 48 + (p - 1)] = 15;
        if (side == 0) {
            if (sheet_->linesRead) info->LinesRead = *sheet_->linesRead;
            pending_ = sheet_->marksStatus;
        }
        return 0;
    }
    std::int16_t eject(std::int16_t to) {
        log.append(name() + QStringLiteral(" tray %1").arg(to));
        sheet_.reset();
        return 0;
    }

    std::optional<FakeSheet> sheet_;
    std::int32_t pending_ = 0;
    static inline FakeOmr* current_ = nullptr;
};

}  // namespace varnel::testing
