#pragma once

class QWidget;

// The question whether to review or print a record, asked by the data-entry
// windows after a successful save.
enum class ReviewVariant {
    AddHunter,
    AddWeapon,
    AddKill,
    UpdateHunter,
    UpdateWeapon,
    UpdateKill,
    AddLicence,
    UpdateLicence
};

void ReviewOrPrint(QWidget *window, ReviewVariant variant);
