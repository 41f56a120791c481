#pragma once

// Files that hold a user's details or a tenant's sales are for the signed-in user alone: on Linux and
// macOS their folders are made 0700 and the files 0600 (elsewhere these only make what is missing).

#include <QFileDevice>
#include <QString>

namespace kelvora {

// Makes `folder` and any missing parents, the new ones 0700, and sets `folder` itself to 0700 (a folder
// left by an older version may be 0755). False when it cannot be made.
bool makePrivateFolder(const QString& folder);

// Makes the folder of `file` as makePrivateFolder does and `file` itself, empty, when missing, both private;
// a file already there is set to 0600. False when either cannot be made.
bool makePrivateFile(const QString& file);

// Sets a file that exists to 0600; a missing one is left missing.
void keepFilePrivate(const QString& file);

// Sets an open file to 0600; for a QSaveFile, its temporary, so the file is never readable by others
// once renamed into place (and one it replaces, even if it was 0644, is not either). False when refused.
bool keepOpenFilePrivate(QFileDevice& file);

} // namespace kelvora
