#pragma once

// The ten weapon types that the weapon and kill windows offer, in their
// sorted order: positions 0 to 3 are bows, 4 to 9 firearms.

#include <QStringList>

namespace WeaponTypes {

inline const QStringList &all() {
    static const QStringList types = {
        QStringLiteral("Bow - Compound"), QStringLiteral("Bow - Cross Bow"),
        QStringLiteral("Bow - Long Bow"), QStringLiteral("Bow - Recurve"),
        QStringLiteral("Pistol"),         QStringLiteral("Pistol - Black Powder"),
        QStringLiteral("Rifle"),          QStringLiteral("Rifle - Black Powder"),
        QStringLiteral("Shotgun"),        QStringLiteral("Shotgun - Black Powder"),
    };
    return types;
}

// Positions 0 to 3.
inline bool isBow(int position) {
    return position >= 0 && position <= 3;
}

} // namespace WeaponTypes
