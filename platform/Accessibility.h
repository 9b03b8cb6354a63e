#pragma once

class QLabel;
class QWidget;

// Makes combo boxes speak to screen readers by their label, as every other control does: Qt's
// own description names a combo box by its current entry on Linux. Call once, after the
// application object is made.
void InstallAccessibility();

// Makes the label the control's label for the keyboard (its mnemonic) and for screen readers;
// an editable combo box's edit field is named after the label too.
void SetLabel(QLabel* label, QWidget* control);
