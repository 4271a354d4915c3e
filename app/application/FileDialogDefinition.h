// SPDX-License-Identifier: MIT
#ifndef FILEDIALOGDEFINITION_H
#define FILEDIALOGDEFINITION_H

#include <QFileDialog>
#include <QString>
#include <QStringList>

// How one of the window's file dialogs is set up; the handlers build a dialog from it when they
// show one. None asks before overwriting, none insists that the chosen file exists.
struct FileDialogDefinition {
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QString title;
    QStringList nameFilters; // "Desc (*.ext)"
    int selectedFilter = 0;
    QString defaultSuffix; // empty: none
    // Chooses a folder instead of a file.
    bool folder = false;

    void apply(QFileDialog& dialog) const;
};

#endif
