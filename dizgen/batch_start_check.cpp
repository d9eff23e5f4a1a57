/*
 * Builds a backend for the reader chosen in the settings and one for each other reader in the
 * registry, all in the constructor; the later methods only put questions to them. The chosen
 * reader sits at index 0 of probes_, and those methods rely on it. The settings are read once, so
 * a changed settings file needs a new object.
 */
#include "dizgen/batch_start_check.h"

#include "backend/reader_backend.h"
#include "batch/batch_limits.h"
#include "batch/scripted_operator.h"
#include "registry/readers.h"
#include "settings/settings_file.h"

namespace varnel::dizgen {
namespace {

// The enum's value is the index, so the captions must keep Connection's order; value 2 gives
// "USB".
QString connectionCaption(Connection c) {
    static const char16_t* const captions[] = {u"Com1", u"Com2", u"USB", u"USB 731"};
    return QString::fromUtf16(captions[static_cast<int>(c)]);
}

}  // namespace

// One reader built as the program builds it, with settings of its own; only its form limits
// are ever asked, so nothing reaches the operator or a device.
struct BatchStartCheck::Probe {
    Settings settings;
    ScriptedOperator op;
    QString dir;
    FormDefinition form;
    int idlePollLimit = 0;
    bool showRawReply = false;
    // ctx is built from members above it and backend from ctx, so this declaration order must
    // stay. It also means that backend is destroyed before ctx and what ctx was given.
    ReaderContext ctx{
        op, settings, dir, form, idlePollLimit, showRawReply, [](const ReaderCondition&) {
            return ErrorAnswer::Stop;
        }};
    std::unique_ptr<ReaderBackend> backend;
    QString name;

    Probe(const Settings& s, const QString& programDir) : settings(s), dir(programDir) {
        const ReaderEntry& entry = readerEntry(settings.reader);
        backend = entry.make(ctx);
        name = QStringLiteral("%1 (%2)").arg(QString::fromUtf16(entry.panel.family),
                                             connectionCaption(settings.connection));
    }
};

BatchStartCheck::BatchStartCheck(const QString& programDir) {
    const Settings chosen = readSettingsFile(programDir);
    probes_.push_back(std::make_unique<Probe>(chosen, programDir));
    for (const ReaderEntry& e : readerTable()) {
        if (e.kind == chosen.reader) continue;
        // A fresh copy each time, so one reader's selection does not carry over into the next.
        Settings other = chosen;
        selectReader(other, e.kind);
        probes_.push_back(std::make_unique<Probe>(other, programDir));
    }
}

// Defined here, where Probe is complete, because unique_ptr needs the full type to delete it.
BatchStartCheck::~BatchStartCheck() = default;

QString BatchStartCheck::readerName() const {
    return probes_.front()->name;
}

QStringList BatchStartCheck::refusals(const FormDefinition& form) const {
    const Probe& p = *probes_.front();
    return batchLimitProblems(form, p.settings, *p.backend);
}

// Gives one entry per limit: a reader with two limits appears twice, one with none not at all.
std::vector<ReaderLimit> BatchStartCheck::otherReaders(const FormDefinition& form) const {
    std::vector<ReaderLimit> out;
    for (std::size_t k = 1; k < probes_.size(); ++k)
        for (const QString& text : probes_[k]->backend->formLimits(form))
            out.push_back({probes_[k]->name, text});
    return out;
}

}  // namespace varnel::dizgen
