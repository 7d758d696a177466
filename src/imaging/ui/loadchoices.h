#pragma once
// What a folder load asks the photographer, in the application's dialogs:
// the loader (imaging/thumbnailcreator.h) is handed these by its owner.

#include <QString>

// The folder chooser of the Open command, starting at startFolder; empty
// when cancelled.
QString ChooseLoadFolder(const QString& startFolder);
