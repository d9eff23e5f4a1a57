#pragma once
// The coordinator's page beyond this machine asks for a token: made by `varnel-center serve
// --new-token`, kept in a file only its owner can read (beside merkez.ini, or in the user's
// config folder), given once in the page's address and then held in a cookie.

#include <QByteArray>
#include <QString>

namespace varnel::center {

// Where the token is kept: "merkez-panel.token" beside merkez.ini of `dir` when there is one,
// else in the user's config folder (~/.config/varnel/).
QString panelTokenPath(const QString& dir);

// A new token replaces the file's (created 0600 before anything is written to it); the token,
// or empty with `error`.
QByteArray makePanelToken(const QString& path, QString& error);
// The token in the file; empty with `error` when there is none, or when others than its owner
// may read it.
QByteArray readPanelToken(const QString& path, QString& error);

// Compares in time that does not depend on where the texts differ.
bool sameToken(const QByteArray& a, const QByteArray& b);

}  // namespace varnel::center
