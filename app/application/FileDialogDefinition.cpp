// SPDX-License-Identifier: MIT
#include "FileDialogDefinition.h"

// Copies the definition onto a dialog the caller owns. The name filters go in before one is
// selected by index, and an index outside the list selects none.
void FileDialogDefinition::apply(QFileDialog& dialog) const
{
    dialog.setAcceptMode(acceptMode);
    dialog.setFileMode(folder ? QFileDialog::Directory : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ShowDirsOnly, folder);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setWindowTitle(title);
    dialog.setNameFilters(nameFilters);
    if (selectedFilter >= 0 && selectedFilter < nameFilters.size())
        dialog.selectNameFilter(nameFilters.at(selectedFilter));
    dialog.setDefaultSuffix(defaultSuffix);
}
