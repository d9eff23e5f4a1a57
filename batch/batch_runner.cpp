/*
 * Runs one batch without a window and turns command-line arguments into the options for it.
 * runBatch wires a scripted operator and the program state together, takes the folder lock, then
 * goes through program start, one or two Clicks and the exit, and maps the outcome to an exit
 * code. Events raised on the way become transcript lines through the operator's notes.
 * parseRunnerArguments touches no program state; it returns either complete options or the reason
 * for refusing them.
 */
#include "batch/batch_runner.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>

#include "batch/batch_start.h"
#include "batch/folder_lock.h"
#include "batch/left_rows.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "settings/settings_file.h"

namespace varnel {

namespace {

QString resultName(SheetResult result) {
    switch (result) {
        case SheetResult::Accepted:
            return QStringLiteral("accepted");
        case SheetResult::Error:
            return QStringLiteral("error");
        case SheetResult::Rejected:
            return QStringLiteral("rejected");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new result is not named here.
    return {};
}

}  // namespace

int runBatch(const RunnerOptions& options, const std::function<void(const QString&)>& line,
             const std::function<void(const QString&)>& progress) {
    ScriptedOperator op(options.answers);
    op.setSink(line);
    op.setOpenFileAnswer(options.dataFile);
    op.setOpenFileAnswer(kOtherFileTitle, options.leftoverFile);
    if (!options.leftoverFile.isEmpty()) op.answerAlways(kOtherFileQuestion, Answer::Yes);
    // The state is built on the operator, so the operator comes first; its tick counter and the
    // callbacks that need the state are connected afterwards.
    ProgramState state(op);
    op.setTicks(&state.ticks);
    // The interval is looked up when the callback runs, so it follows settings changed after this
    // point.
    if (!options.simulatedTime)
        op.useRealTime([&state] { return state.settings.timer2IntervalMs(); });
    op.setStopAfter(options.stopAfter, [&state] { requestStop(state); });

    QElapsedTimer clock;
    clock.start();
    state.events.turnStarted = [&op] { op.turnStarted(); };
    state.events.sheetDone = [&](SheetResult result) {
        op.note(QStringLiteral("sheet %1 ").arg(state.sheetsHandled) + resultName(result));
        if (progress) {
            // At least 1 ms, so the rate never divides by zero. The clock also covers start-up and
            // set-up: 30 sheets after 90000 ms are 1.5 minutes, shown as 20 a minute.
            const double minutes =
                static_cast<double>(std::max<qint64>(clock.elapsed(), 1)) / 60000.0;
            // SheetCount can start at the line count of a data file being appended to, so the rate
            // is taken from sheetsHandled instead.
            progress(QStringLiteral("kağıt %1, hatalı %2, %3 kağıt/dakika")
                         .arg(state.batch.SheetCount)
                         .arg(state.batch.ErrorSheetCount)
                         .arg(qRound64(static_cast<double>(state.sheetsHandled) / minutes)));
        }
    };
    state.events.batchEnded = [&op] { op.note(QStringLiteral("batch end")); };
    state.events.centerDone = [&op](const QString& text) {
        op.note(QStringLiteral("center ") + text);
    };

    // Declared outside the try block, so the folder stays locked through the exit, until this
    // function returns.
    FolderLock lock;
    if (!lockProgramFolder(lock, op, options.programDir)) {
        op.note(QStringLiteral("program end"));
        return kRunFolderInUse;
    }
    bool exported = true;
    try {
        programStart(state, options.programDir);
        // After programStart, so that the command line has the last word over the settings in use.
        if (options.reader) selectReader(state.settings, *options.reader);
        if (!options.pagesDir.isEmpty()) {
            state.settings.imageSource = ImageSource::Folder;
            state.settings.imageFolder = options.pagesDir;
        }
        startOrContinueBatch(state, options.formName);
        // Without the continuesBatch test, a batch that was refused or ran to its end would be set
        // up a second time.
        if (options.continueAfterStop && continuesBatch(state))
            startOrContinueBatch(state, options.formName);
        exported = programExit(state, options.formName);
    } catch (const ProgramEnd&) {
        // ProgramEnd, thrown for instance when the append question is answered with Cancel, skips
        // programExit, so no export is tried here.
        op.note(QStringLiteral("program end"));
        return kRunProgramEnded;
    }
    op.note(QStringLiteral("exit"));
    // A failed export outranks a refused batch. refusedForFiles is cleared at each Click, so it
    // speaks for the last one.
    if (!exported) return kRunExportFailed;
    return state.refusedForFiles ? kRunFilesUnusable : kRunExited;
}

ParsedArguments parseRunnerArguments(const QStringList& arguments) {
    RunnerOptions options;
    QString answersFile;
    bool haveDir = false, haveForm = false, haveData = false;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& a = arguments[k];
        // Moves k onto the value, and the loop's own ++k then steps past it: with "--form A --data
        // B", k goes from 0 to 1 here and the next turn starts at 2.
        const auto value = [&]() -> std::optional<QString> {
            if (k + 1 >= arguments.size()) return std::nullopt;
            return arguments[++k];
        };
        if (a == u"--continue") {
            options.continueAfterStop = true;
            continue;
        }
        if (a == u"--simulated-time") {
            options.simulatedTime = true;
            continue;
        }
        // Unknown names are refused before a value is taken, so the final else below can only be
        // --stop-after.
        if (a != u"--dir" && a != u"--form" && a != u"--data" && a != u"--answers" &&
            a != u"--stop-after" && a != u"--leftover-data" && a != u"--reader" && a != u"--pages")
            return {std::nullopt, QStringLiteral("bilinmeyen seçenek: ") + a};
        const std::optional<QString> v = value();
        if (!v) return {std::nullopt, a + QStringLiteral(" bir değer ister")};
        if (a == u"--dir")
            options.programDir = *v, haveDir = true;
        else if (a == u"--form")
            options.formName = *v, haveForm = true;
        else if (a == u"--data")
            options.dataFile = *v, haveData = true;
        else if (a == u"--answers")
            answersFile = *v;
        else if (a == u"--leftover-data")
            options.leftoverFile = *v;
        else if (a == u"--pages")
            options.pagesDir = *v;
        else if (a == u"--reader") {
            static const std::pair<const char16_t*, ReaderKind> kNames[] = {
                {u"usb", ReaderKind::SekonicUsb},
                {u"serial", ReaderKind::SekonicSerial},
                {u"nanhao", ReaderKind::Nanhao},
                {u"image", ReaderKind::Image}};
            // The match is exact and case-sensitive: "usb" is found, "USB" is refused.
            const auto* found = std::find_if(std::begin(kNames), std::end(kNames),
                                             [&](const auto& n) { return *v == n.first; });
            if (found == std::end(kNames))
                return {std::nullopt, QStringLiteral("--reader is usb, serial, nanhao or image")};
            options.reader = found->second;
        } else {
            bool ok = false;
            options.stopAfter = v->toInt(&ok);
            // 0 is refused although it is the field's default, where it means no stop; text that
            // is not a number fails through ok.
            if (!ok || options.stopAfter < 1)
                return {std::nullopt,
                        QStringLiteral("--stop-after 1 ya da daha büyük bir tur numarası ister")};
        }
    }
    // Checked after the loop, so the order of the options does not matter: --pages alone implies
    // the image reader, while --pages with another reader is refused.
    if (!options.pagesDir.isEmpty() && !options.reader) options.reader = ReaderKind::Image;
    if (options.reader && options.reader != ReaderKind::Image && !options.pagesDir.isEmpty())
        return {std::nullopt,
                QStringLiteral("--pages yalnız görüntü okuyucusu (--reader image) içindir")};
    if (!haveDir || !haveForm || !haveData)
        return {std::nullopt, QStringLiteral("--dir, --form ve --data verilmeli")};
    // haveData only shows that the option was given; an empty name would later pass for a
    // cancelled file dialog.
    if (options.dataFile.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("--data bir dosya adı ister")};
    if (!answersFile.isEmpty()) {
        QFile file(answersFile);
        if (!file.open(QIODevice::ReadOnly))
            return {std::nullopt, QStringLiteral("cevaplar dosyası okunamadı: ") + answersFile};
        const QString text = QString::fromUtf8(file.readAll());
        QStringList lines = text.split(u'\n');
        // A closing line break leaves one empty piece, which is no answer: "a\nb\n" splits into
        // three and keeps two. Empty lines before it stay, each as an answer of its own.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        // The file is opened without text mode, so lines ending in CR LF still carry their CR
        // here.
        for (QString& l : lines)
            if (l.endsWith(u'\r')) l.chop(1);
        options.answers = lines;
    }
    return {options, {}};
}

}  // namespace varnel
