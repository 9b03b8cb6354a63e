#pragma once

#include <QIcon>

// Kerbo's own pictures: the street postbox (the program, and no new mail) and the open
// envelope (new mail).
enum class BuiltInIcon { Postbox, Envelope };

// The picture as it was rendered when the program was built, at each size the program shows it;
// Qt scales another size from the nearest one.
QIcon LoadBuiltInIcon(BuiltInIcon icon);
