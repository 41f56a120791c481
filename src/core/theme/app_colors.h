#pragma once

#include <QColor>

namespace kelvora::AppColors {

// The one fixed palette the views paint with.
inline const QColor primary{0x0D, 0x94, 0x88};        // selection, active tab, links, primary buttons, focus
inline const QColor secondary{0x08, 0x91, 0xB2};
inline const QColor highlight{0xCC, 0xFB, 0xF1};      // highlighted row or list entry
inline const QColor primaryTint{0xF0, 0xFD, 0xFA};    // behind small call-outs
inline const QColor primaryDark{0x0F, 0x76, 0x6E};    // dark primary text on a tint
inline const QColor text{0x11, 0x18, 0x27};           // main text
inline const QColor textSecondary{0x37, 0x41, 0x51};
inline const QColor textGrey{0x6B, 0x72, 0x80};       // captions, labels
inline const QColor hint{0x9C, 0xA3, 0xAF};           // hints, placeholders, faint lines
inline const QColor border{0xE5, 0xE7, 0xEB};         // borders and dividers
inline const QColor greyBar{0xF3, 0xF4, 0xF6};        // light grey bars and backgrounds
inline const QColor pageBackground{0xF5, 0xF7, 0xFA};
inline const QColor error{0xEF, 0x44, 0x44};          // errors, destructive actions, unread badges
inline const QColor success{0x10, 0xB9, 0x81};        // positive figures and states
inline const QColor warning{0xF5, 0x9E, 0x0B};
inline const QColor white{0xFF, 0xFF, 0xFF};

} // namespace kelvora::AppColors
