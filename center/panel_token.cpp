/*
 * Creates, stores, reads back and compares the token that guards the coordinator's page.
 * makePanelToken() writes a random token to a side file and swaps it in at the path;
 * readPanelToken() returns it only if the file's permissions and length pass. Both report failure
 * as an empty token with `error` set, and sameToken() never accepts an empty one.
 */
#include "center/panel_token.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "center/center_config.h"
#include "text/folder.h"

namespace varnel::center {

namespace {
const QString kTokenFile = QStringLiteral("merkez-panel.token");
constexpr int kTokenBytes = 32;
}  // namespace

QString panelTokenPath(const QString& dir) {
    if (folderHasFile(dir, kCenterFileName)) return QDir(dir).filePath(kTokenFile);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("varnel/") + kTokenFile);
}

QByteArray makePanelToken(const QString& path, QString& error) {
    QByteArray raw(kTokenBytes, Qt::Uninitialized);
    // The generator fills whole 32-bit words between the two pointers, so kTokenBytes must stay a
    // multiple of 4: 32 bytes are 8 words and become 64 hex characters.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + raw.size()));
    const QByteArray token = raw.toHex();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Made new, owner-only from its first byte, then put in place of the old one.
    const QString fresh = path + QStringLiteral(".new");
    // NewOnly refuses an existing file, so a leftover from an interrupted run has to go first.
    QFile::remove(fresh);
    QFile file(fresh);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(token + '\n') != token.size() + 1 || !file.flush()) {
        error = fresh + QStringLiteral(": ") + file.errorString();
        file.close();
        QFile::remove(fresh);
        return {};
    }
    file.close();
    // QFile::rename does not overwrite, so the old token is removed before the new one takes its
    // name.
    QFile::remove(path);
    if (!QFile::rename(fresh, path)) {
        error = path + QStringLiteral(": cannot be replaced");
        QFile::remove(fresh);
        return {};
    }
    return token;
}

QByteArray readPanelToken(const QString& path, QString& error) {
    QFile file(path);
    if (!file.exists()) {
        error = QStringLiteral("no token (") + path +
                QStringLiteral("); make one with varnel-center serve --new-token");
        return {};
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    // One group or other bit for reading or writing is enough to refuse: 0640 fails, 0600 passes.
    if (file.permissions() & others) {
        error = path + QStringLiteral(
                           " may be read by others than its owner (chmod 600 it, or "
                           "make a new one with varnel-center serve --new-token)");
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    const QByteArray token = file.readAll().trimmed();
    // Counted in characters after the newline is trimmed; a token made here has 64.
    if (token.size() < 32) {
        error = path + QStringLiteral(
                           " holds no token; make one with varnel-center serve "
                           "--new-token");
        return {};
    }
    return token;
}

bool sameToken(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size() || a.isEmpty()) return false;
    unsigned char differ = 0;
    // Differences are gathered with OR over the full length instead of leaving at the first one,
    // so only unequal lengths or empty input return early.
    for (qsizetype i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

}  // namespace varnel::center
