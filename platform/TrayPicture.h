#pragma once

#include <QColor>
#include <QIcon>

// The tray icon's picture as Kerbo draws it over the picture chosen for the mail state: the
// count of unread messages in a badge at the top right ("99+" past 99; none for 0), and a mark
// at the bottom left while Kerbo is muted. Every size a tray asks for is drawn at that size in
// device pixels, so that the badge's text stays sharp from 16 to 64 pixels and on HiDPI
// screens; the badge is opaque, with a light rim, so that it reads on light and dark panels.
namespace TrayPicture {

// Colours of the badge and its count, and of the mute mark.
inline const QColor BadgeColor{0xc6, 0x28, 0x28};
inline const QColor CountColor{Qt::white};
inline const QColor MuteColor{0x37, 0x47, 0x4f};

// The text the badge shows for the count: "" for none, the number, or "99+".
QString CountText(int count);
// The base picture with the decorations; the base itself where there are none.
QIcon Decorated(const QIcon& base, int unreadCount, bool muted);

} // namespace TrayPicture
